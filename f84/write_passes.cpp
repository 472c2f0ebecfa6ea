#include "f84/write_passes.h"

#include "core/frames.h"
#include "core/messages.h"
#include "core/write_and_verify.h"
#include "f84/address_walk.h"
#include "f84/commands.h"
#include "f84/config_area.h"
#include "f84/mismatch_report.h"

namespace mova::f84 {

namespace {

// Marks a cell the image leaves unset. It lies above 0x3FFF, so an explicit all-ones word is still
// programmed rather than skipped.
constexpr std::uint16_t no_data = 0xFFFF;

std::uint16_t write_word(F84Run& run, const AreaWrite& write, std::uint8_t load_command,
                         std::uint8_t read_command, std::uint16_t cell) {
  load_word(run.session.hw, load_command, cell);
  return program_latch(run, write, read_command);
}

int program_pass(F84Run& run) {
  Console& console = run.session.console;
  Hardware& hw = run.session.hw;
  const ProgramImage& image = run.image;
  console.put_line(tr("プログラムコード書き込み"));
  erase_program_and_config(run);
  // The code-protect disable sequence takes the data EEPROM with it; a
  // bulk erase of program memory keeps it, so the chip is erased whole.
  if (run.chip.erase.data == DataErase::bulk_erase) bulk_erase_data(run);
  restart_program_mode(hw);
  return area_pass(run, 0, image.program_end, [&](int address) {
    const std::uint16_t cell = image.program_cells[address];
    if (cell == no_data) return 0;
    const std::uint16_t read_back = write_word(run, run.chip.program_write, run.chip.commands.load_program_data,
                                               run.chip.commands.read_program_data, cell);
    return check_word(console, hw, Stage::write, address, cell, read_back,
                      program_masks(Stage::write), word_digits);
  });
}

// After a fresh entry the counter is at 0, which is data byte 0.
int data_pass(F84Run& run) {
  Console& console = run.session.console;
  Hardware& hw = run.session.hw;
  const ProgramImage& image = run.image;
  const int base = run.chip.data().base;
  console.put_line(tr("ＥＥ-ＰＲＯＭデータ書き込み"));
  restart_program_mode(hw);
  return area_pass(run, base, image.data_end, [&](int address) {
    const std::uint16_t cell = image.data_cells[address - base];
    if (cell == no_data) return 0;
    const std::uint16_t read_back = write_word(run, run.chip.data_write, run.chip.commands.load_data_memory,
                                               run.chip.commands.read_data_memory, cell);
    return check_word(console, hw, Stage::write, address, cell, read_back, data_masks(Stage::write),
                      byte_digits);
  });
}

// Load Configuration both moves the counter into the ID/configuration area
// and loads the latch, so the first ID word is programmed from its data;
// every later word is loaded with Load Data for Program Memory.
int config_pass(F84Run& run) {
  Console& console = run.session.console;
  Hardware& hw = run.session.hw;
  const ChipRow& chip = run.chip;
  console.put_line(tr("ＩＤ，コンフィグワード書き込み"));
  restart_program_mode(hw);
  return area_pass(run, chip.config().base, run.image.config_end, [&](int address) {
    const std::uint16_t cell = config_cell(run.image, run.chip, address);
    const bool first = address == chip.config().base;
    if (first) load_word(hw, run.chip.commands.load_configuration, cell);
    const ConfigLocation location = config_location(run.chip, address);
    if (cell == no_data || location == ConfigLocation::untouched) return 0;
    if (!first) load_word(hw, run.chip.commands.load_program_data, cell);
    const std::uint16_t read_back = program_latch(run, run.chip.config_write, run.chip.commands.read_program_data);
    const CompareMasks masks = location == ConfigLocation::config_word
                                   ? run.chip.config_word_written
                                   : id_masks();
    return check_word(console, hw, Stage::write, address, cell, read_back, masks, word_digits);
  });
}

}  // namespace

std::uint16_t program_latch(F84Run& run, const AreaWrite& write, std::uint8_t read_command) {
  Hardware& hw = run.session.hw;
  send_command(hw, cycle_command(run.chip, write.cycle));
  wait_units(hw, write.wait_units);
  return read_word(hw, read_command);
}

void wait_units(Hardware& hw, int units) {
  for (int i = 0; i < units; ++i) unit_delay(hw);
}

void erase_program_and_config(F84Run& run) {
  Hardware& hw = run.session.hw;
  const Commands& commands = run.chip.commands;
  load_word(hw, commands.load_configuration, 0x3FFF);
  switch (run.chip.erase.program) {
    case ProgramErase::protect_disable_sequence:
      for (int address = run.chip.config().base; address < run.chip.config_word_address;
           ++address) {
        increment_address(hw);
      }
      load_word(hw, commands.load_program_data, 0x3FFF);
      send_command(hw, commands.bulk_erase_setup_1.value());
      send_command(hw, commands.bulk_erase_setup_2.value());
      send_command(hw, commands.begin_erase_programming.value());
      wait_units(hw, run.chip.erase.wait_units);
      send_command(hw, commands.bulk_erase_setup_1.value());
      send_command(hw, commands.bulk_erase_setup_2.value());
      return;
    case ProgramErase::bulk_erase:
      send_command(hw, commands.bulk_erase_program.value());
      wait_units(hw, run.chip.erase.wait_units);
      return;
  }
}

void bulk_erase_data(F84Run& run) {
  send_command(run.session.hw, run.chip.commands.bulk_erase_data.value());
  wait_units(run.session.hw, run.chip.erase.wait_units);
}

int write_passes(F84Run& run) {
  Hardware& hw = run.session.hw;
  const ProgramImage& image = run.image;
  enter_program_mode(hw);
  if (image.has_program && program_pass(run) != 0) return 1;
  if (image.has_data && data_pass(run) != 0) return 1;
  // Runs last, because a configuration word that turns code protection on would hide program
  // memory and data from the other passes' read-backs. Without has_program no erase has run, so
  // these words are left alone.
  if (image.has_program && image.has_config && config_pass(run) != 0) return 1;
  pause_after_writing(hw);
  return 0;
}

}  // namespace mova::f84
