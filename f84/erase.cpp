#include "core/chip_report.h"
#include "core/confirm.h"
#include "core/frames.h"
#include "core/messages.h"
#include "f84/address_walk.h"
#include "f84/blank_checks.h"
#include "f84/device_id_check.h"
#include "f84/f84_run.h"
#include "f84/mismatch_report.h"
#include "f84/write_passes.h"

namespace mova::f84 {

namespace {

constexpr std::string_view erase_prompt = tr_noop("実行は １，中止は ０ ---- ");

int erase_program_half(F84Run& run) {
  Hardware& hw = run.session.hw;
  enter_program_mode(hw);
  erase_program_and_config(run);
  restart_program_mode(hw);
  if (blank_check_program(run) != 0) return 1;
  restart_program_mode(hw);
  if (blank_check_config(run) != 0) return 1;
  run.session.console.put_line(tr("プログラム＆ＩＤコンフィグイレーズ 完了"));
  return 0;
}

// Every byte written 0 and read back at once: the erased EEPROM reads 0x00.
int zero_each_byte(F84Run& run) {
  Console& console = run.session.console;
  Hardware& hw = run.session.hw;
  const ChipRow& chip = run.chip;
  return walk_addresses(run, chip.data().base, chip.data().last, [&](int address) {
    load_word(hw, chip.commands.load_data_memory, 0);
    send_command(hw, cycle_command(chip, chip.data_write.cycle));
    wait_units(hw, chip.data_write.wait_units);
    const std::uint16_t byte = read_word(hw, chip.commands.read_data_memory) & 0xFF;
    if (byte == 0) return 0;
    report_not_blank(console, erase_error_header, address, byte, word_digits);
    return 1;
  });
}

int erase_data_half(F84Run& run) {
  Hardware& hw = run.session.hw;
  enter_program_mode(hw);
  switch (run.chip.erase.data) {
    case DataErase::zero_each_byte:
      // No line end here: the check's heading overwrites the last progress line.
      if (zero_each_byte(run) != 0) return 1;
      break;
    case DataErase::bulk_erase:
      bulk_erase_data(run);
      break;
  }
  restart_program_mode(hw);
  if (blank_check_data(run) != 0) return 1;
  run.session.console.put_line(tr("データメモリーイレーズ完了"));
  return 0;
}

}  // namespace

// Two halves, each confirmed on its own. The run counts as completed only
// when both were confirmed and both ended blank.
int erase_chip(F84Run& run) {
  Console& console = run.session.console;
  if (!check_device_id(run)) return 1;
  console.print(tr("\nプログラム＆ＩＤコンフィグイレーズ \n"));
  const bool program_half = confirm(console, tr(erase_prompt));
  if (program_half && erase_program_half(run) != 0) return 1;
  console.print(tr("\nデータメモリーイレーズ \n"));
  if (!confirm(console, tr(erase_prompt))) return 1;
  if (erase_data_half(run) != 0) return 1;
  return program_half ? 0 : 1;
}

}  // namespace mova::f84
