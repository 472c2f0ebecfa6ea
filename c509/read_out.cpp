// Reading a chip into a new HEX file: the configuration word first (the
// counter starts there), then every program word, then the ID words.
#include "c509/address_walk.h"
#include "c509/c509_run.h"
#include "c509/commands.h"
#include "c509/socket_check.h"
#include "core/chip_report.h"
#include "core/frames.h"
#include "core/hex_writer.h"
#include "core/messages.h"

namespace mova::c509 {

int read_out(C509Run& run) {
  Console& console = run.session.console;
  Hardware& hw = run.session.hw;
  ProgramImage& image = run.image;
  check_socket(run, SocketUse::read_only);
  console.put_line(tr("プログラムリード\n"));
  enter_program_mode(hw);
  image.config_word = read_word(hw, run.chip.commands.read_data);
  console.put_line(tr("[configuration word]"));
  increment_address(hw);
  walk_program(run, 0, run.chip.program().last, [&](int address) {
    image.program_cells[address] = read_word(hw, run.chip.commands.read_data);
    return 0;
  });
  console.print("\n");
  // The ID words hold four bits; the rest of what the chip sends is not kept.
  const HexArea& ids = run.chip.ids();
  walk_ids(run, ids.base, ids.last, 1, [&](int address) {
    image.config_cells[address - ids.base] = static_cast<std::uint16_t>(
        read_word(hw, run.chip.commands.read_data) & run.chip.id_word_bits);
    return 0;
  });
  console.print("\n");
  return write_hex_file(run.session.files.hex_stream, image, run.limits, console);
}

}  // namespace mova::c509
