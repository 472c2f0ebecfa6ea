#include "f84/device_id_check.h"

#include <string>

#include "core/frames.h"
#include "core/messages.h"
#include "core/read_tally.h"
#include "core/stderr_notice.h"

namespace mova::f84 {

namespace {

constexpr std::uint16_t no_device_id = 0x3FFF;

// Load Configuration moves the counter to 0x2000 and programs nothing.
std::uint16_t read_device_id(F84Run& run) {
  Hardware& hw = run.session.hw;
  ReadsTo uncounted(hw, nullptr);
  enter_program_mode(hw);
  load_word(hw, run.chip.commands.load_configuration, 0);
  for (int address = run.chip.config().base; address < run.chip.device_id_address; ++address) {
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

// "PIC16F84 と PIC16C84": the chips without a device ID.
std::string chips_without_id() {
  std::string names;
  for (const ChipRow* row : chip_rows) {
    if (row->device_id) continue;
    if (!names.empty()) names += tr(" と ");
    names += row->display_name;
  }
  return names;
}

// A chip that answers with another row's ID can be written with the chosen
// row's method only when both rows erase alike: the chosen method's erase
// would leave it unerased otherwise.
bool takes_method_of(const ChipRow& answered, const ChipRow& chosen) {
  return answered.erase.program == chosen.erase.program;
}

void tell_other_chip(Console& console, const ChipRow& answered, std::uint16_t id) {
  stderr_note(console,
              tr("チップは %s です（デバイスＩＤ 0x%04X）：%s で選んでください。何もせずに"
                 "終了します"),
              std::string(answered.display_name).c_str(), static_cast<unsigned>(id),
              std::string(answered.choosing_option).c_str());
}

}  // namespace

bool check_device_id(F84Run& run) {
  const std::uint16_t id = read_device_id(run);
  Console& console = run.session.console;
  const ChipRow& chip = run.chip;
  const std::optional<DeviceId>& expected = chip.device_id;
  const ChipRow* answered = row_answering(id);
  if (answered != nullptr && answered != &chip && !takes_method_of(*answered, chip)) {
    tell_other_chip(console, *answered, id);
    return false;
  }
  if (!expected) {
    if (answered != nullptr) {
      stderr_note(console,
                  tr("チップは %s のデバイスＩＤ 0x%04X を返しました：%s ならその専用の速い"
                     "書き込みサイクルで書き込みます"),
                  std::string(answered->display_name).c_str(), static_cast<unsigned>(id),
                  std::string(answered->choosing_option).c_str());
    }
    return true;
  }
  if (expected->matches(id)) return true;
  const std::string option(chip.choosing_option);
  if (id == no_device_id) {
    stderr_note(console,
                tr("%s：デバイスＩＤが読めません（0x3FFF）：ソケットが空か、ＩＤのないチップです"
                   "（%s にはＩＤがなく、%s なしのモードで書き込みます）。何もせずに終了します"),
                option.c_str(), chips_without_id().c_str(), option.c_str());
  } else if (answered != nullptr) {
    tell_other_chip(console, *answered, id);
  } else {
    stderr_note(console,
                tr("%s：デバイスＩＤ 0x%04X は %s のもの（0x%04X～0x%04X）ではありません。"
                   "何もせずに終了します"),
                option.c_str(), static_cast<unsigned>(id),
                std::string(chip.display_name).c_str(), static_cast<unsigned>(expected->value),
                static_cast<unsigned>(expected->value | expected->revision_bits));
  }
  return false;
}

}  // namespace mova::f84
