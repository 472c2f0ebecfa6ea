#include "f84/config_dialog.h"

#include <string_view>

#include "core/config_questions.h"

namespace mova::f84 {

namespace {

constexpr std::uint16_t osc_bits = 0x0003;
constexpr std::uint16_t wdte_bit = 0x0004;
constexpr std::uint16_t pwrte_bit = 0x0008;
constexpr std::uint16_t cp_bits_16f84 = 0x3FF0;
constexpr std::uint16_t cp_bit_16c84 = 0x0010;

}  // namespace

int config_dialog(Console& console, ProgramImage& image, const DeviceLimits& limits,
                  bool opt_c84) {
  const std::uint16_t cp_bits = opt_c84 ? cp_bit_16c84 : cp_bits_16f84;
  const ConfigQuestion questions[] = {
      {"", "　１．オシレター設定　( LP = 0, XT = 1, HS = 2, RC = 3 ) -- ", {0, 1, 2, 3}, 4},
      {"",
       opt_c84 ? "　２．パワーアップタイマー設定( Disabled = 0, Enabled = 1 ) -- "
               : "　２．パワーアップタイマー設定( Enabled = 0, Disabled = 1 ) -- ",
       {0, pwrte_bit},
       2},
      {"", "　３．ウォッチドックタイマー設定( Disabled = 0, Enabled = 1 ) -- ", {0, wdte_bit}, 2},
      {"", "　４．コードプロテクト設定( protected = 0, protection off = 1 ) -- ", {0, cp_bits}, 2},
  };
  const auto word = ask_config_word(console, questions, [opt_c84](Console& out, std::uint16_t w) {
    print_config_word(out, w, opt_c84);
  });
  if (!word) return 1;
  image.config_cells[limits.config_word_address - limits.config_base] = *word;
  if (image.config_end < limits.config_word_address) image.config_end = limits.config_word_address;
  image.has_config_word = true;
  image.has_config = true;
  return 0;
}

void print_config_word(Console& console, std::uint16_t word, bool opt_c84) {
  static constexpr std::string_view oscillators[] = {
      "      [ LP_OSC ]", "      [ XT_OSC ]", "      [ HS_OSC ]", "      [ RC_OSC ]"};
  const bool pwrt_bit_set = (word & pwrte_bit) != 0;
  // The 16F84's PWRTE is active low, the 16C84's active high.
  const bool pwrt_enabled = opt_c84 ? pwrt_bit_set : !pwrt_bit_set;
  console.put_line("    Cnfiguration word");
  console.put_line(oscillators[word & osc_bits]);
  console.put_line(pwrt_enabled ? "      [ PWRT Enabled ]" : "      [ PWRT Disabled ]");
  console.put_line((word & wdte_bit) != 0 ? "      [ WDT Enabled ]" : "      [ WDT Disabled ]");
  console.put_line((word & cp_bits_16f84) == 0 ? "      [ Code Protected ]\n"
                                               : "      [ Code Protect off ]\n");
}

}  // namespace mova::f84
