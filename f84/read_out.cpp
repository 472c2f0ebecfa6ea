#include "core/frames.h"
#include "core/hex_writer.h"
#include "core/messages.h"
#include "f84/address_walk.h"
#include "f84/compare_masks.h"
#include "f84/config_area.h"
#include "f84/device_id_check.h"
#include "f84/f84_run.h"

namespace mova::f84 {

namespace {

// The whole chip into the image, every area in full whatever it held
// before. The ID words keep only their user bits, the configuration word
// the bits the row gives it.
void read_chip(F84Run& run) {
  Console& console = run.session.console;
  Hardware& hw = run.session.hw;
  const DeviceLimits& limits = run.limits;
  const ChipRow& chip = run.chip;
  ProgramImage& image = run.image;

  console.put_line(tr("プログラムリード"));
  enter_program_mode(hw);
  area_pass(run, 0, limits.program_last, [&](int address) {
    image.program_cells[address] = read_word(hw, run.chip.commands.read_program_data);
    return 0;
  });

  // After a fresh entry the counter is at 0, which is data byte 0.
  console.put_line(tr("データメモリーリード"));
  restart_program_mode(hw);
  area_pass(run, chip.data().base, chip.data().last, [&](int address) {
    const std::uint16_t byte = read_word(hw, run.chip.commands.read_data_memory) & 0xFF;
    image.data_cells[address - chip.data().base] = byte;
    return 0;
  });

  console.print(tr("ＩＤコンフィグリード\n"));
  restart_program_mode(hw);
  load_word(hw, run.chip.commands.load_configuration, 0);
  area_pass(run, chip.config().base, chip.config().last, [&](int address) {
    const ConfigLocation location = config_location(run.chip, address);
    if (location == ConfigLocation::untouched) return 0;
    const std::uint16_t word = read_word(hw, run.chip.commands.read_program_data);
    const std::uint16_t mask = location == ConfigLocation::id_word
                                   ? id_masks().rom
                                   : run.chip.config_word_bits;
    image.config_cells[address - chip.config().base] = word & mask;
    return 0;
  });
}

}  // namespace

int read_out(F84Run& run) {
  if (!check_device_id(run)) return 1;
  read_chip(run);
  return write_hex_file(run.session.files.hex_stream, run.image, run.limits, run.session.console);
}

}  // namespace mova::f84
