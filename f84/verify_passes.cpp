#include "f84/verify_passes.h"

#include "core/frames.h"
#include "core/messages.h"
#include "core/read_tally.h"
#include "core/stderr_notice.h"
#include "core/write_and_verify.h"
#include "f84/address_walk.h"
#include "f84/commands.h"
#include "f84/config_area.h"
#include "f84/mismatch_report.h"

namespace mova::f84 {

namespace {

// Every address up to program_end is compared, also those the file left
// empty: after the erase they must read 0x3FFF.
int program_verify(F84Run& run) {
  Console& console = run.session.console;
  Hardware& hw = run.session.hw;
  restart_program_mode(hw);
  console.print(tr("\nプログラムコードヴェリファイ\n"));
  return area_pass(run, 0, run.image.program_end, [&](int address) {
    const std::uint16_t read_back = read_word(hw, run.chip.commands.read_program_data);
    return check_word(console, hw, Stage::verify, address, run.image.program_cells[address], read_back,
                      program_masks(Stage::verify), word_digits);
  });
}

// An empty data cell must read 0xFF, as the erase left it.
int data_verify(F84Run& run) {
  Console& console = run.session.console;
  Hardware& hw = run.session.hw;
  const int base = run.chip.data().base;
  restart_program_mode(hw);
  console.print(tr("ＥＥＰＲＯＭデータヴェリファイ\n"));
  return area_pass(run, base, run.image.data_end, [&](int address) {
    const std::uint16_t read_back = read_word(hw, run.chip.commands.read_data_memory);
    return check_word(console, hw, Stage::verify, address, run.image.data_cells[address - base],
                      read_back, data_masks(Stage::verify), byte_digits);
  });
}

// Load Configuration with 0 only moves the counter: no programming cycle follows.
int config_verify(F84Run& run) {
  Console& console = run.session.console;
  Hardware& hw = run.session.hw;
  const ChipRow& chip = run.chip;
  restart_program_mode(hw);
  console.print(tr("ＩＤ，コンフィグワードヴェリファイ\n"));
  load_word(hw, run.chip.commands.load_configuration, 0);
  return walk_addresses(run, chip.config().base, run.image.config_end, [&](int address) {
    const ConfigLocation location = config_location(run.chip, address);
    if (location == ConfigLocation::untouched) return 0;
    const std::uint16_t read_back = read_word(hw, run.chip.commands.read_program_data);
    const CompareMasks masks =
        location == ConfigLocation::config_word ? run.chip.config_word_verified : id_masks();
    return check_word(console, hw, Stage::verify, address, config_cell(run.image, run.chip, address),
                      read_back, masks, word_digits);
  });
}

// After a program verify that failed: protection makes program memory read
// 0, which no file explains. The configuration word stays readable; these
// reads are the check's own, not the operation's.
void note_if_protected(F84Run& run) {
  Hardware& hw = run.session.hw;
  const ChipRow& chip = run.chip;
  ReadsTo uncounted(hw, nullptr);
  restart_program_mode(hw);
  load_word(hw, chip.commands.load_configuration, 0);
  for (int address = chip.config().base; address < chip.config_word_address; ++address) {
    increment_address(hw);
  }
  const std::uint16_t word = read_word(hw, chip.commands.read_program_data);
  if (!protects_program(word, chip)) return;
  stderr_note(run.session.console,
              tr("チップはコードプロテクトされています（コンフィグワード 0x%04X）：プログラムメモリは "
                 "0 と読め、ファイルと比べられません"),
              static_cast<unsigned>(word));
}

}  // namespace

std::optional<std::uint16_t> written_config_word(const F84Run& run) {
  const ProgramImage& image = run.image;
  const DeviceLimits& limits = run.limits;
  const bool config_pass_runs = !run.options.opt_verify && image.has_program && image.has_config;
  if (!config_pass_runs || image.config_end < limits.config_word_address) return std::nullopt;
  return config_cell(image, run.chip, limits.config_word_address);
}

int verify_stage(F84Run& run) {
  Console& console = run.session.console;
  const ProgramImage& image = run.image;
  enter_program_mode(run.session.hw);
  // A protected area reads as zeros; each of its words was compared right
  // after it was written, before the configuration word went in.
  const std::optional<std::uint16_t> word = written_config_word(run);
  const bool program_hidden = word && protects_program(*word, run.chip);
  const bool data_hidden = word && protects_data(*word, run.chip);
  if (program_hidden || data_hidden) note_protected_areas_checked(console);
  if (!program_hidden && image.has_program && program_verify(run) != 0) {
    note_if_protected(run);
    return 1;
  }
  if (!data_hidden && image.has_data && data_verify(run) != 0) return 1;
  if (image.has_program && image.has_config && config_verify(run) != 0) return 1;
  print_run_complete(console, run.options.opt_verify);
  return 0;
}

}  // namespace mova::f84
