/*
 * Builds a configuration word from the user's answers and prints such a word in decoded form. The
 * dialog hands its questions and the printer to ask_config_word and touches the image only once a
 * word comes back. The printer also serves words from a HEX file, so both paths decode by the same
 * chip row.
 */
#include "f84/config_dialog.h"

#include <string_view>

#include "core/config_questions.h"
#include "core/messages.h"

namespace mova::f84 {

namespace {

constexpr std::uint16_t osc_bits = 0x0003;
constexpr std::uint16_t wdte_bit = 0x0004;
constexpr std::uint16_t pwrte_bit = 0x0008;

}  // namespace

int config_dialog(Console& console, ProgramImage& image, const DeviceLimits& limits,
                  const ChipRow& chip) {
  // The chip row changes only the wording of the power-up timer question. Answer 1 stands for the
  // set bit either way, which means Disabled where PWRTE is active low.
  const ConfigQuestion questions[] = {
      {"",
       tr_noop("　１．オシレター設定　( LP = 0, XT = 1, HS = 2, RC = 3 ) -- "),
       {0, 1, 2, 3},
       4},
      {"",
       chip.pwrte_active_high
           ? tr_noop("　２．パワーアップタイマー設定( Disabled = 0, Enabled = 1 ) -- ")
           : tr_noop("　２．パワーアップタイマー設定( Enabled = 0, Disabled = 1 ) -- "),
       {0, pwrte_bit},
       2},
      {"",
       tr_noop("　３．ウォッチドックタイマー設定( Disabled = 0, Enabled = 1 ) -- "),
       {0, wdte_bit},
       2},
      {"",
       tr_noop("　４．コードプロテクト設定( protected = 0, protection off = 1 ) -- "),
       {0, chip.code_protect_bits},
       2},
  };
  const auto word = ask_config_word(console, questions, [&chip](Console& out, std::uint16_t w) {
    print_config_word(out, w, chip);
  });
  if (!word) return 1;
  // The cells are indexed from the area's base, so with base 0x2000 the word at 0x2007 lands in
  // cell 7.
  image.config_cells[limits.config_word_address - chip.config().base] = *word;
  // The end is only ever raised, because the verify pass walks up to config_end and would
  // otherwise stop short of the word. It also runs only when has_config is set.
  if (image.config_end < limits.config_word_address) image.config_end = limits.config_word_address;
  image.has_config_word = true;
  image.has_config = true;
  return 0;
}

void print_config_word(Console& console, std::uint16_t word, const ChipRow& chip) {
  static constexpr std::string_view oscillators[] = {"      [ LP_OSC ]", "      [ XT_OSC ]",
                                                     "      [ HS_OSC ]", "      [ RC_OSC ]"};
  // With an active-low PWRTE, a word with bit 3 set gives true == false, hence Disabled; with bit
  // 3 clear it gives false == false, hence Enabled.
  const bool pwrt_enabled = ((word & pwrte_bit) != 0) == chip.pwrte_active_high;
  console.put_line(tr("    Cnfiguration word"));
  console.put_line(oscillators[word & osc_bits]);
  console.put_line(pwrt_enabled ? "      [ PWRT Enabled ]" : "      [ PWRT Disabled ]");
  console.put_line((word & wdte_bit) != 0 ? "      [ WDT Enabled ]" : "      [ WDT Disabled ]");
  console.put_line(enables_code_protection(word, chip) ? "      [ Code Protected ]\n"
                                                       : "      [ Code Protect off ]\n");
}

}  // namespace mova::f84
