// What is in the socket, told by the configuration word and the factory
// calibration word at the mode's last program address, read before
// anything else reaches the chip.
//
// Every PIC12C508 and PIC12C509 leaves the factory with its oscillator
// calibration there as MOVLW k (0x0Ckk); a code-protected chip reads it as 0.
// 0xFFF is what an empty socket reads (the data line gives back the
// programmer's own output), and also the family's other size read in the
// wrong mode (a 508 read in 509 mode: its last word is 0x1FF, not 0x3FF; a
// 509 read with /8: its 0x1FF is an ordinary, erased word) and a windowed
// part whose calibration was erased with the rest of it. A 1024-word burn
// onto a 508 puts program words where it keeps its ID words: that chip is
// spoiled for good.
//
// On a part whose cells only go from 1 to 0 (EPROM), two more burns would
// spoil the chip and stop before the write prompt: a calibration value with
// a 1 where the chip's word holds a 0 (it would end as neither value), and
// any burn onto a code-protected chip, which takes no more words.
#pragma once

#include <cstdint>
#include <optional>

#include "c509/c509_run.h"

namespace mova::c509 {

enum class SocketUse {
  read_only,  // verify, read-out, blank check, calibration display: told only
  burn,       // stops before the write prompt where the burn would spoil the chip
  erase,      // a flash part's /b: told only, nothing is left to lose
};

struct SocketReading {
  std::uint16_t config_word;  // the configuration word's bits
  std::uint16_t calibration;  // the calibration word's bits
  bool code_protected;        // on a part whose protection is for good
};

// Reads both words, says on stderr what they show, and switches the lines
// off again (a prompt may follow). For a burn, also checks the image's
// calibration value (from the file or /c) against the chip's. Returns what
// was read, or nothing when the run must stop: a burn onto a chip whose
// calibration reads erased (unless the user answers 1 to the prompt that
// asks), whose calibration cannot take the image's value, or that is
// code-protected.
//
// A flash part's erase takes the calibration word, so there the backup is
// read too and the factory value kept in the run; a burn with neither word
// holding a MOVLW stops unless /c gives the value.
std::optional<SocketReading> check_socket(C509Run& run, SocketUse use);

// After a verify that failed: one line on stderr when the chip read as
// code-protected, which hides the words the file holds.
void note_protected_verify(C509Run& run, const SocketReading& reading);

}  // namespace mova::c509
