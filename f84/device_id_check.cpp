#include "f84/device_id_check.h"

#include "core/frames.h"
#include "core/messages.h"
#include "core/read_tally.h"
#include "core/stderr_note.h"
#include "f84/chip_table.h"
#include "f84/commands.h"

namespace mova::f84 {

namespace {

constexpr std::uint16_t no_device_id = 0x3FFF;

bool is_pic16f84a(std::uint16_t id) {
  return (id & static_cast<std::uint16_t>(~device_id_revision_bits & 0x3FFF)) ==
         pic16f84a_row.device_id;
}

// Load Configuration moves the counter to 0x2000 and programs nothing.
std::uint16_t read_device_id(F84Run& run) {
  Hardware& hw = run.session.hw;
  ReadsTo uncounted(hw, nullptr);
  enter_program_mode(hw);
  load_word(hw, command::load_configuration, 0);
  for (int address = run.chip.config().base; address < device_id_address; ++address) {
    increment_address(hw);
  }
  const std::uint16_t id = read_word(hw, command::read_program_data);
  lines_off(hw);
  return id;
}

}  // namespace

bool check_device_id(F84Run& run) {
  const std::uint16_t id = read_device_id(run);
  Console& console = run.session.console;
  if (!run.options.opt_f84a) {
    if (is_pic16f84a(id)) {
      stderr_note(console,
                  tr("チップは PIC16F84A のデバイスＩＤ 0x%04X を返しました：/a ならその専用の速い"
                     "書き込みサイクルで書き込みます"),
                  static_cast<unsigned>(id));
    }
    return true;
  }
  if (is_pic16f84a(id)) return true;
  if (id == no_device_id) {
    stderr_note(console, "%s",
                tr("/a：デバイスＩＤが読めません（0x3FFF）：ソケットが空か、ＩＤのないチップです"
                   "（PIC16F84 と PIC16C84 にはＩＤがなく、/a なしのモードで書き込みます）。何もせずに"
                   "終了します"));
  } else {
    stderr_note(console,
                tr("/a：デバイスＩＤ 0x%04X は PIC16F84A のもの（0x0560～0x057F）ではありません。"
                   "何もせずに終了します"),
                static_cast<unsigned>(id));
  }
  return false;
}

}  // namespace mova::f84
