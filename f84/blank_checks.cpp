#include "f84/blank_checks.h"

#include "core/chip_report.h"
#include "core/frames.h"
#include "core/messages.h"
#include "f84/address_walk.h"
#include "f84/config_area.h"
#include "f84/mismatch_report.h"

namespace mova::f84 {

namespace {

// The ID/configuration check spells the header with ズ.
constexpr std::string_view config_erase_error_header = tr_noop("イレーズ Ｅｒｒ発生！\n");

// A word counts as erased when its bits under mask equal value, so value may have no bits outside
// mask.
struct ErasedValue {
  std::uint16_t mask;
  std::uint16_t value;
};

constexpr ErasedValue erased_program_word{0x3FFF, 0x3FFF};

// The data erase of the row: zeros written, or a bulk erase.
ErasedValue erased_data_byte(const ChipRow& chip) {
  return {0x00FF, chip.erase.data == DataErase::zero_each_byte ? std::uint16_t{0x00}
                                                               : std::uint16_t{0xFF}};
}

// The ID words are checked on 8 bits here, not only the user's 4.
ErasedValue config_erased_value(ConfigLocation location, const ChipRow& chip) {
  if (location == ConfigLocation::id_word) return ErasedValue{0x00FF, 0x00FF};
  // The mask doubles as the expected value: on the 16C84 a reading of 0x3FFF becomes 0x1F and
  // passes, while 0x3FEF becomes 0x0F and fails.
  return ErasedValue{chip.config_word_verified.rom, chip.config_word_verified.rom};
}

int check_erased(F84Run& run, std::string_view header, int address, std::uint16_t word,
                 ErasedValue erased) {
  // The report shows this masked word, not the raw reading.
  const std::uint16_t masked = word & erased.mask;
  if (masked == erased.value) return 0;
  report_not_blank(run.session.console, header, address, masked, word_digits);
  return 1;
}

int blank_check_area(F84Run& run, std::string_view heading, int first, int last,
                     std::uint8_t read_command, ErasedValue erased) {
  run.session.console.print(tr(heading));
  return area_pass(run, first, last, [&](int address) {
    return check_erased(run, erase_error_header, address, read_word(run.session.hw, read_command),
                        erased);
  });
}

}  // namespace

int blank_check_program(F84Run& run) {
  return blank_check_area(run, tr_noop("プログラムイレーズチェック\n"), 0, run.limits.program_last,
                          run.chip.commands.read_program_data, erased_program_word);
}

int blank_check_data(F84Run& run) {
  return blank_check_area(run, tr_noop("データイレーズチェック\n"), run.chip.data().base,
                          run.chip.data().last, run.chip.commands.read_data_memory,
                          erased_data_byte(run.chip));
}

int blank_check_config(F84Run& run) {
  Hardware& hw = run.session.hw;
  const ChipRow& chip = run.chip;
  run.session.console.print(tr("ＩＤコンフィグイレーズチェック\n"));
  // Must come before the walk, which reads wherever the counter stands and takes that as 0x2000.
  load_word(hw, run.chip.commands.load_configuration, 0);
  return area_pass(run, chip.config().base, chip.config().last, [&](int address) {
    const ConfigLocation location = config_location(run.chip, address);
    // Returning 0 without a read still lets the walk advance the counter, so it passes 0x2004 to
    // 0x2006 and reaches the configuration word at 0x2007.
    if (location == ConfigLocation::untouched) return 0;
    return check_erased(run, config_erase_error_header, address,
                        read_word(hw, run.chip.commands.read_program_data),
                        config_erased_value(location, run.chip));
  });
}

}  // namespace mova::f84
