/*
 * Counts the words read and those with an erased bit cleared; one such word silences the notice.
 */
#include "core/read_tally.h"

#include "core/messages.h"
#include "core/stderr_notice.h"

namespace mova {

void ReadTally::note(std::uint8_t command, std::uint16_t word) {
  for (const ErasedRead& row : rows) {
    // Reads by a command without a row change neither count.
    if (row.command != command) continue;
    ++words;
    if ((word & row.erased_bits) != row.erased_bits) ++not_erased;
    return;
  }
}

void note_if_all_erased(Console& console, const ReadTally& tally) {
  if (!tally.all_erased()) return;
  stderr_note(console,
              "%s", tr("読み出したワードはすべて消去状態でした：空のソケットも消去済みのチップと同じに読めます"));
}

}  // namespace mova
