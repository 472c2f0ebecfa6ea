/*
 * Reads the word at the device ID address and decides from it whether the run may go on. The check
 * reads first and looks at the mode afterwards, because a mode without an expected ID still
 * compares the answer with the other chip rows. The read brackets itself with program mode entry
 * and lines off, so callers must enter program mode again before their own work.
 */
#include "f84/device_id_check.h"

#include "core/frames.h"
#include "core/messages.h"
#include "core/read_tally.h"
#include "core/stderr_notice.h"
#include "f84/commands.h"

namespace mova::f84 {

namespace {

constexpr std::uint16_t no_device_id = 0x3FFF;

// Load Configuration moves the counter to 0x2000 and programs nothing.
std::uint16_t read_device_id(F84Run& run) {
  Hardware& hw = run.session.hw;
  ReadsTo uncounted(hw, nullptr);
  enter_program_mode(hw);
  load_word(hw, run.chip.commands.load_configuration, 0);
  // The counter can only be stepped, not set: from base 0x2000 to 0x2006 takes six increments.
  for (int address = run.chip.config().base; address < device_id_address; ++address) {
    increment_address(hw);
  }
  const std::uint16_t id = read_word(hw, run.chip.commands.read_program_data);
  lines_off(hw);
  return id;
}

// The row whose device ID this is, if any.
const ChipRow* row_answering(std::uint16_t id) {
  for (const ChipRow* row : chip_rows) {
    // Rows without a device ID are skipped, so a null result means that no row claims the value.
    if (row->device_id && row->device_id->matches(id)) return row;
  }
  return nullptr;
}

}  // namespace

bool check_device_id(F84Run& run) {
  const std::uint16_t id = read_device_id(run);
  Console& console = run.session.console;
  const std::optional<DeviceId>& expected = run.chip.device_id;
  if (!expected) {
    // Only the PIC16F84A has an ID, and a mode of its own.
    if (row_answering(id) != nullptr) {
      stderr_note(console,
                  tr("チップは PIC16F84A のデバイスＩＤ 0x%04X を返しました：/a ならその専用の速い"
                     "書き込みサイクルで書き込みます"),
                  static_cast<unsigned>(id));
    }
    return true;
  }
  if (expected->matches(id)) return true;
  // This value gets its own message, since an empty socket and a chip without an ID look the same
  // here. Any other wrong value is shown beside the accepted range, whose upper end is the ID with
  // all revision bits set: 0x0560 | 0x1F = 0x057F.
  if (id == no_device_id) {
    stderr_note(console, "%s",
                tr("/a：デバイスＩＤが読めません（0x3FFF）：ソケットが空か、ＩＤのないチップです"
                   "（PIC16F84 と PIC16C84 にはＩＤがなく、/a なしのモードで書き込みます）。何もせずに"
                   "終了します"));
  } else {
    stderr_note(console,
                tr("/a：デバイスＩＤ 0x%04X は PIC16F84A のもの（0x%04X～0x%04X）ではありません。"
                   "何もせずに終了します"),
                static_cast<unsigned>(id), static_cast<unsigned>(expected->value),
                static_cast<unsigned>(expected->value | expected->revision_bits));
  }
  return false;
}

}  // namespace mova::f84
