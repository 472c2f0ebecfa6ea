// What an operation read from the chip, as far as it tells an empty socket:
// with no chip the data line reads back the programmer's own data output, all
// ones, so every word reads like an erased location.
#pragma once

#include <cstdint>
#include <span>

#include "core/console.h"
#include "core/line_port.h"

namespace mova {

// A read command and the bits that an erased location returns all set.
struct ErasedRead {
  std::uint8_t command;
  std::uint16_t erased_bits;
};

struct ReadTally {
  explicit ReadTally(std::span<const ErasedRead> table) : rows(table) {}
  void note(std::uint8_t command, std::uint16_t word);
  bool all_erased() const { return words > 0 && not_erased == 0 && !explained; }

  std::span<const ErasedRead> rows;
  int words = 0;
  int not_erased = 0;
  // The operation stopped for a reason of the file's own (a value wider
  // than the chip's cell), which an empty socket does not explain.
  bool explained = false;
};

// Marks the result of the operation that hw's reads count for as explained
// by the file: no line about an empty socket follows.
inline void explain_result(Hardware& hw) {
  if (hw.read_tally != nullptr) hw.read_tally->explained = true;
}

// While it lives, the words read through hw go to the tally, or to none:
// the reads of a check made before the operation proper are not its own.
class ReadsTo {
 public:
  ReadsTo(Hardware& hw, ReadTally* tally) : hw_(hw), saved_(hw.read_tally) {
    hw.read_tally = tally;
  }
  ~ReadsTo() { hw_.read_tally = saved_; }
  ReadsTo(const ReadsTo&) = delete;
  ReadsTo& operator=(const ReadsTo&) = delete;

 private:
  Hardware& hw_;
  ReadTally* saved_;
};

// One line on stderr when every word the operation read was erased: the
// status stays as it is, since a blank chip reads the same.
void note_if_all_erased(Console& console, const ReadTally& tally);

}  // namespace mova
