// The /cXXX value: one to three hexadecimal digits of either case, directly
// after the letter.
#include <gtest/gtest.h>

#include "c509/run_options.h"
#include "tests/support/console_capture.h"

namespace mova::c509 {
namespace {

using test::ConsoleCapture;

TEST(Mova509CalValue, ValuesAndTheirMessages) {
  struct Case {
    const char* argument;
    int value;  // -1: refused
    const char* message;
  };
  const Case cases[] = {
      {"/cC25", 0xC25, ""},
      {"/Cc25", 0xC25, ""},
      {"/c5", 0x005, ""},
      {"/c000", 0x000, ""},
      {"/cfFf", 0xFFF, ""},
      {"/c", -1, "Ｃオプションに値が有りません\n"},
      {"/c1234", -1, "Ｃオプションの値の桁が多すぎます\n"},
      {"/c12x", -1, "Ｃオプションに１６進数値以外が有ります\n"},
      {"/c123G", -1, "Ｃオプションに１６進数値以外が有ります\n"},
      {"/cG", -1, "Ｃオプションに１６進数値以外が有ります\n"},
      {"/c-1", -1, "Ｃオプションに１６進数値以外が有ります\n"},
  };
  for (const Case& c : cases) {
    ConsoleCapture parse_out;
    EXPECT_EQ(parse_cal_value(c.argument, parse_out.console()), c.value) << c.argument;
    EXPECT_EQ(parse_out.output(), c.message) << c.argument;

    // Through the option: the flag is set before the value is parsed.
    ConsoleCapture option_out;
    RunOptions options;
    EXPECT_EQ(take_option(c.argument, options, option_out.console()), c.value >= 0);
    EXPECT_TRUE(options.opt_cal_value);
    if (c.value >= 0) {
      EXPECT_EQ(options.cal_value, c.value) << c.argument;
    }
  }
}

}  // namespace
}  // namespace mova::c509
