// What is in the socket, told by the factory calibration word at the mode's
// last program address, read before anything else reaches the chip.
//
// Every PIC12C508 and PIC12C509 leaves the factory with its oscillator
// calibration there as MOVLW k (0x0Ckk); a code-protected chip reads it as 0.
// 0xFFF is what an empty socket reads (the data line gives back the
// programmer's own output), and also a PIC12C508 read in 509 mode (its last
// word is 0x1FF, not 0x3FF) and a windowed part whose calibration was erased
// with the rest of it. A 1024-word burn onto a 508 puts program words where
// it keeps its ID words: that chip is spoiled for good.
#pragma once

#include "c509/c509_run.h"

namespace mova::c509 {

enum class SocketUse {
  read_only,  // verify, read-out, blank check, calibration display: told only
  burn,       // stops before the write prompt unless /c gives the calibration
  erase,      // a flash part's /b: told only, nothing is left to lose
};

// Reads the calibration word, says on stderr when it reads erased, and
// switches the lines off again (a prompt may follow). Returns false when the
// run must stop: a burn without /c onto such a chip.
//
// A flash part's erase takes the word, so there the backup is read too and
// the factory value kept in the run; a burn with neither word holding a
// MOVLW stops unless /c gives the value.
bool check_socket(C509Run& run, SocketUse use);

}  // namespace mova::c509
