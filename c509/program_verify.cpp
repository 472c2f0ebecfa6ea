// Writing a one-time-programmable chip from the image and checking it: the
// program words, the ID words, then the configuration word, each programmed
// with the pulse loop; then the whole image read back after entering
// programming mode afresh. /v runs the check alone.
#include <algorithm>
#include <functional>

#include "c509/address_walk.h"
#include "c509/c509_run.h"
#include "c509/calibration_word.h"
#include "c509/config_dialog.h"
#include "c509/config_word.h"
#include "c509/flash_calibration.h"
#include "c509/program_word.h"
#include "c509/socket_check.h"
#include "core/chip_report.h"
#include "core/frames.h"
#include "core/hex_reader.h"
#include "core/messages.h"
#include "core/write_and_verify.h"

namespace mova::c509 {

namespace {

enum class Area { program, id, config };

struct Compared {
  bool equal;
  std::uint16_t file;
  std::uint16_t rom;
};

// One word's write or check at the chip's current address.
using WordStep = std::function<Compared(std::uint16_t cell, std::uint16_t mask, Pulse pulse)>;

void report(Console& console, const ChipRow& chip, std::string_view header, Area area,
            unsigned index, const Compared& compared) {
  switch (area) {
    case Area::program:
      report_mismatch(console, header, static_cast<int>(index), compared.file, compared.rom, 4);
      break;
    case Area::id:
      console.print(tr(header));
      console.format("address [ ID %02xH ]  ", index);
      console.format("file [ %02xH ]  ", static_cast<unsigned>(compared.file));
      console.format("rom [ %02xH ]\n", static_cast<unsigned>(compared.rom));
      break;
    case Area::config:
      console.print(tr(header));
      console.print("address [ 0fffH ]  ");
      console.format("file [ %04xH ]  ", static_cast<unsigned>(compared.file | chip.config_unused_bits));
      console.format("rom [ %04xH ]\n", static_cast<unsigned>(compared.rom | chip.config_unused_bits));
      break;
  }
}

// The passes over the image's areas, shared by the write and verify stages.
// Keeps the current address in step with the chip's counter.
class Passes {
 public:
  Passes(C509Run& run, std::string_view header, WordStep step)
      : run_(run), console_(run.session.console), hw_(run.session.hw), header_(header),
        step_(std::move(step)) {}

  // Enters programming mode; the first increment takes the counter from the
  // configuration word to address 0.
  void start() {
    enter_program_mode(hw_);
    increment_address(hw_);
    current_ = 0;
  }

  bool program(int last) {
    const int stopped = walk_program(run_, 0, last, [&](int address) {
      const std::uint16_t cell = run_.image.program_cells[address];
      const bool ok = cell == 0xFFFF || word(cell, run_.chip.program_word_bits,
                                             Pulse::program_word, Area::program, address);
      return ok ? 0 : 1;
    });
    if (stopped != 0) return false;
    current_ = last + 1;
    console_.print("\n");
    return true;
  }

  bool ids() {
    const int first_id = run_.chip.ids().base;
    while (current_ < first_id) advance();
    const int stopped = walk_ids(run_, first_id, run_.image.config_end, 2, [&](int address) {
      const int index = address - first_id;
      const std::uint16_t cell = run_.image.config_cells[index];
      const bool ok = cell == 0xFFFF ||
                      word(cell, run_.chip.id_word_bits, Pulse::program_word, Area::id, index);
      return ok ? 0 : 1;
    });
    if (stopped != 0) return false;
    current_ = run_.image.config_end + 1;
    console_.print("\n");
    return true;
  }

  // The counter reaches the configuration word only through a new entry.
  bool config() {
    console_.print("[ 0fffH ]\r");
    restart_program_mode(hw_);
    const std::uint16_t cell = run_.image.config_word;
    return cell == 0xFFFF || word(cell, run_.chip.config_word_bits, Pulse::config_word, Area::config, 0);
  }

 private:
  void advance() {
    increment_address(hw_);
    ++current_;
  }

  bool word(std::uint16_t cell, std::uint16_t mask, Pulse pulse, Area area, int index) {
    const Compared compared = step_(cell, mask, pulse);
    if (!compared.equal) report(console_, run_.chip, header_, area, static_cast<unsigned>(index), compared);
    return compared.equal;
  }

  C509Run& run_;
  Console& console_;
  Hardware& hw_;
  std::string_view header_;
  WordStep step_;
  int current_ = 0;
};

// The headings of one stage's passes, printed exactly.
struct StageTexts {
  std::string_view program;
  std::string_view ids;
  std::string_view config;
};

constexpr StageTexts write_texts = {tr_noop("プログラムコード書き込み\n"),
                                    tr_noop("ＩＤデータ書き込み\n"),
                                    tr_noop("コンフィグワード書き込み\n")};
constexpr StageTexts verify_texts = {tr_noop("\nプログラムコードヴェリファイ\n"),
                                     tr_noop("ＩＤデータヴェリファイチェック\n"),
                                     tr_noop("コンフィグヴェリファイチェック\n")};

// Program words up to program_last, ID words, then the configuration word,
// each pass only when the image holds its area.
int run_stage(C509Run& run, Passes& passes, const StageTexts& texts, int program_last) {
  Console& console = run.session.console;
  const ProgramImage& image = run.image;
  passes.start();
  if (image.has_program) {
    console.print(tr(texts.program));
    if (!passes.program(program_last)) return 1;
  }
  if (image.has_config) {
    console.print(tr(texts.ids));
    if (!passes.ids()) return 1;
  }
  if (image.has_program && image.has_config_word) {
    console.print(tr(texts.config));
    if (!passes.config()) return 1;
  }
  return 0;
}

int write_stage(C509Run& run) {
  Hardware& hw = run.session.hw;
  Passes passes(run, write_error_header,
                [&run](std::uint16_t cell, std::uint16_t mask, Pulse pulse) {
                  const WordResult result = program_word(run.session.hw, run.chip, cell, mask, pulse);
                  return Compared{result.programmed, result.file, result.rom};
                });
  if (run_stage(run, passes, write_texts, run.image.program_end) != 0) return 1;
  pause_after_writing(hw);
  return 0;
}

int verify_stage(C509Run& run, bool code_protected) {
  Hardware& hw = run.session.hw;
  Passes passes(run, verify_error_header,
                [&hw, &run](std::uint16_t cell, std::uint16_t mask, Pulse) {
                  const auto file = static_cast<std::uint16_t>(cell & mask);
                  const auto rom =
                      static_cast<std::uint16_t>(read_word(hw, run.chip.commands.read_data) & mask);
                  return Compared{file == rom, file, rom};
                });
  int program_last = run.image.program_end;
  if (code_protected) {
    // The pulse loop compared these words before protection hid them; the
    // note comes just before the program verify heading.
    note_protected_areas_checked(run.session.console);
    program_last = std::min(program_last, run.chip.first_protected_address - 1);
  }
  return run_stage(run, passes, verify_texts, program_last);
}

// A flash part is erased whole before it is written (a write only clears
// bits), the ID words and protection with it; the factory calibration goes
// back at once, at the reset vector unless the image writes that word itself.
bool erase_before_writing(C509Run& run) {
  const std::uint16_t value = run.factory_calibration.value_or(run.options.cal_value);
  run.session.console.format(tr("一括消去（ＯＳＣ校正値 [ %03xH ] は書き戻します）\n"),
                             static_cast<unsigned>(value));
  erase_flash(run);
  const bool image_writes_it = run.image.program_cells[run.chip.calibration_address] != 0xFFFF;
  return restore_calibration(run, value, !image_writes_it);
}

}  // namespace

int program_and_verify(C509Run& run) {
  Console& console = run.session.console;
  ProgramImage& image = run.image;
  const bool writing = !run.options.opt_verify;
  const std::span<const ConfigField> fields = run.chip.config_fields;
  HexLoadOptions load_options{run.options.file_name,
                              [fields](Console& shown_on, std::uint16_t word) {
                                print_config_word(shown_on, fields, word);
                              }};
  load_options.confirm_unread_records = writing;
  if (load_hex_file(hex_source(run.session), image, run.limits, load_options) != 0) return 1;
  settle_calibration_word(console, image, run.limits, run.options);
  const std::optional<SocketReading> socket =
      check_socket(run, writing ? SocketUse::burn : SocketUse::read_only);
  if (!socket) return 1;
  if (writing && image.has_program && !image.has_config_word) {
    if (config_dialog(run) != 0) return 1;
  }
  if (writing) {
    if (!confirm_write(console)) return 1;
    if (run.chip.erase && !erase_before_writing(run)) return 1;
    if (write_stage(run) != 0) return 1;
  }
  const bool code_protected = writing && image.has_program && image.has_config_word &&
                              image.config_word != 0xFFFF &&
                              (image.config_word & run.chip.code_protect_off_bit) == 0;
  if (verify_stage(run, code_protected) != 0) {
    note_protected_verify(run, *socket);
    return 1;
  }
  print_run_complete(console, !writing);
  return 0;
}

}  // namespace mova::c509
