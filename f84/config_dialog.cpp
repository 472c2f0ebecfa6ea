#include "f84/config_dialog.h"

#include <string_view>

#include "core/confirm.h"

namespace mova::f84 {

namespace {

constexpr std::uint16_t osc_bits = 0x0003;
constexpr std::uint16_t wdte_bit = 0x0004;
constexpr std::uint16_t pwrte_bit = 0x0008;
constexpr std::uint16_t cp_bits_16f84 = 0x3FF0;
constexpr std::uint16_t cp_bit_16c84 = 0x0010;

enum class PassEnd { confirmed, repeat, input_ended };

// One question; bound is the lowest answer that makes the pass invalid.
struct Question {
  std::string_view prompt;
  int bound;
};

// Asks one question. value is the answer for the caller to turn into bits,
// or 0 for any answer that sets nothing (negative numbers included); an
// answer out of range or not a number marks the pass invalid.
PassEnd ask(Console& console, const Question& question, int& value, bool& valid) {
  console.print(question.prompt);
  const Answer answer = console.read_answer();
  value = 0;
  switch (answer.kind) {
    case AnswerKind::end_of_input:
      return PassEnd::input_ended;
    case AnswerKind::not_a_number:
      valid = false;
      break;
    case AnswerKind::number:
      if (answer.value >= question.bound) {
        valid = false;
      } else if (answer.value > 0) {
        value = answer.value;
      }
      break;
  }
  return PassEnd::repeat;
}

PassEnd one_pass(Console& console, bool opt_c84, std::uint16_t& word) {
  const Question oscillator{"　１．オシレター設定　( LP = 0, XT = 1, HS = 2, RC = 3 ) -- ", 4};
  const Question power_up{opt_c84 ? "　２．パワーアップタイマー設定( Disabled = 0, Enabled = 1 ) -- "
                                  : "　２．パワーアップタイマー設定( Enabled = 0, Disabled = 1 ) -- ",
                          2};
  const Question watchdog{"　３．ウォッチドックタイマー設定( Disabled = 0, Enabled = 1 ) -- ", 2};
  const Question protection{"　４．コードプロテクト設定( protected = 0, protection off = 1 ) -- ",
                            2};

  console.put_line("\n＊＊　コンフィグレーション設定　＊＊\n");
  bool valid = true;
  int osc = 0, pwrt = 0, wdt = 0, cp = 0;
  if (ask(console, oscillator, osc, valid) == PassEnd::input_ended) return PassEnd::input_ended;
  if (ask(console, power_up, pwrt, valid) == PassEnd::input_ended) return PassEnd::input_ended;
  if (ask(console, watchdog, wdt, valid) == PassEnd::input_ended) return PassEnd::input_ended;
  if (ask(console, protection, cp, valid) == PassEnd::input_ended) return PassEnd::input_ended;
  if (!valid) return PassEnd::repeat;

  word = static_cast<std::uint16_t>(osc & osc_bits);
  if (pwrt == 1) word |= pwrte_bit;
  if (wdt == 1) word |= wdte_bit;
  if (cp == 1) word |= opt_c84 ? cp_bit_16c84 : cp_bits_16f84;

  console.put_line("\nコンフィグレーションの設定は以下のようになっています\n");
  print_config_word(console, word, opt_c84);
  const Answer answer = confirm_answer(console, "ＯＫならば １，再設定は ０ ---- ");
  if (answer.kind == AnswerKind::end_of_input) return PassEnd::input_ended;
  return answer.is(1) ? PassEnd::confirmed : PassEnd::repeat;
}

}  // namespace

int config_dialog(Console& console, ProgramImage& image, const DeviceLimits& limits,
                  bool opt_c84) {
  std::uint16_t word = 0;
  while (true) {
    const PassEnd end = one_pass(console, opt_c84, word);
    if (end == PassEnd::input_ended) return 1;
    if (end == PassEnd::confirmed) break;
  }
  image.config_cells[limits.config_word_address - limits.config_base] = word;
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
