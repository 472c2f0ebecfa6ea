#include "c509/config_dialog.h"

#include "c509/config_word.h"
#include "core/config_questions.h"
#include "core/messages.h"

namespace mova::c509 {

namespace {

// The bar over "ＭＣＬＲ" marks the active-low pin name: "２．" takes four
// columns on the console and the four letters eight.
constexpr ConfigQuestion questions[] = {
    {"",
     tr_noop("１．ＯＳＣ設定( LP = 0, XT = 1, INTRC = 2, EXTRC = 3 ) -- "),
     {0x0, 0x1, 0x2, 0x3},
     4},
    // TRANSLATORS: the bar over the pin name MCLR of the next prompt (the pin
    // is active low): as many spaces as come before the name, then one
    // underscore for each column of the name.
    {tr_noop("    ________\n"),
     tr_noop("２．ＭＣＬＲ設定( INT Vdd = 0, Enabled = 1 ) -- "),
     {0x0, 0x10},
     2},
    {"",
     tr_noop("３．ウォッチドックタイマー設定( Disabled = 0, Enabled = 1 ) -- "),
     {0x0, 0x04},
     2},
    {"",
     tr_noop("４．コードプロテクト設定( Protected = 0, Protection Off = 1 ) -- "),
     {0x0, 0x08},
     2},
};

}  // namespace

int config_dialog(C509Run& run) {
  const auto word = ask_config_word(run.session.console, questions, print_config_word);
  if (!word) return 1;
  run.image.config_word = static_cast<std::uint16_t>(*word | run.chip.config_unused_bits);
  run.image.has_config_word = true;
  return 0;
}

}  // namespace mova::c509
