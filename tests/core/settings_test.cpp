// mova.ini and the timer test prompt.
#include "core/settings.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fcntl.h>

#include <cstdio>
#include <cstring>

#include "tests/support/blackbox.h"
#include "tests/support/transcripts.h"

namespace mova::test {
namespace {

// A simulated port without a chip is enough here, as these runs end at the timer test.
const std::map<std::string, std::string> sim_port = {{"MOVA_PORT", "sim:chip=none"}};

struct IniCase {
  const char* name;
  std::string content;
  std::string printed;  // what the run prints between the banner and the timer test
  int status;           // with the timer test declined
};

// The run reads mova.ini, then (with /t answered 0) shows the timer prompt.
TEST(Settings, FirstLineOfMovaIni) {
  // 251 letters and three digits make 254 characters, the longest line accepted. The number stands
  // at the very end, so 350 is found only if the whole line was kept; one more character gives the
  // error.
  const std::string long_254 = std::string(251, 'a') + "350";
  // The number starts at the first digit and takes at most five, so 123456 is read as 12345, while
  // 70000 is read whole and then limited to 65535. Where nothing is printed, no usable number was
  // found and the run goes on.
  const IniCase cases[] = {
      {"plain", "350\r\n", timer_line(350), 1},
      {"leading_zero", "0350\r\n", timer_line(350), 1},
      {"nine", "9\r\n", timer_line(9), 1},
      {"decimal_point_ends_the_number", "1.5\r\n", timer_line(1), 1},
      {"five_digits_at_most", "123456\r\n", timer_line(12345), 1},
      {"signs_and_letters_skipped", "base = -350 us\r\n", timer_line(350), 1},
      {"above_32767_unsigned", "40000\r\n", timer_line(40000), 1},
      {"above_65535_limited", "70000\r\n", timer_line(65535), 1},
      {"only_zeros", "000\r\n", "", 1},
      {"empty_line", "\r\n350\r\n", "", 1},
      {"empty_file", "", "", 1},
      {"no_line_end", "350", timer_line(350), 1},
      {"lf_line_end", "350\n", timer_line(350), 1},
      {"second_line_never_read", "350\r\n\r", timer_line(350), 1},
      {"254_characters", long_254 + "\r\n", timer_line(350), 1},
      {"254_characters_at_end", long_254, timer_line(350), 1},
      {"255_characters", long_254 + "0", "１行のデータが長すぎます！\n", 2},
      {"cr_without_lf", "350\r9\r\n", "ＬＦコードが有りません！\n", 2},
      {"cr_at_end_of_file", "350\r", "ＬＦコードが有りません！\n", 2},
  };
  for (const IniCase& c : cases) {
    Scratch dir;
    dir.write("mova.ini", c.content);
    const RunResult r = dir.run(movaf84({"/t"}, sim_port, "0\n"));
    // Status 1 is the declined timer test, so its prompt must be there. Status 2 means the file
    // was refused and the run ended before the prompt.
    const std::string rest = c.status == 1 ? timer_test_intro : "";
    EXPECT_EQ(r.out, f84_banner + c.printed + rest) << c.name;
    EXPECT_EQ(r.status, c.status) << c.name;
  }
}

TEST(Settings, DelayCountsFollowTimerBase) {
  struct Case {
    const char* text;
    std::uint16_t unit;
    std::int16_t bit;
    int result;
  };
  // The bit count is a tenth of the unit count, rounded down but at least 1: 19 gives 1, 20 gives
  // 2, 65535 gives 6553. Zero and an empty file return 1 and leave the defaults of 200 and 20.
  const Case cases[] = {{"350", 350, 35, 0}, {"9", 9, 1, 0},     {"10", 10, 1, 0},
                        {"19", 19, 1, 0},    {"20", 20, 2, 0},   {"70000", 65535, 6553, 0},
                        {"0", 200, 20, 1},   {"", 200, 20, 1}};
  for (const Case& c : cases) {
    std::FILE* file = fmemopen(const_cast<char*>(c.text), std::strlen(c.text) + 0, "r");
    // fmemopen may refuse a length of zero, so the empty file is played by /dev/null, which is at
    // its end from the first read.
    if (std::strlen(c.text) == 0) file = std::fopen("/dev/null", "r");
    ASSERT_NE(file, nullptr);
    Console console(open("/dev/null", O_WRONLY), STDIN_FILENO, Console::Encoding::utf8);
    LineBuffer buffer;
    // A new record for each case, so that the defaults seen after a failed read are not left over
    // from the case before.
    LineRecord line_record;
    bool abort_flag = false;
    EXPECT_EQ(read_calibration(file, buffer, console, line_record, abort_flag), c.result) << c.text;
    EXPECT_EQ(line_record.unit_delay_count, c.unit) << c.text;
    EXPECT_EQ(line_record.bit_delay_count, c.bit) << c.text;
    // Finding no number is reported by the result alone; the abort flag stays clear for it.
    EXPECT_FALSE(abort_flag);
    std::fclose(file);
  }
}

TEST(Settings, TimerTestRunsOnlyOnAnswerOne) {
  struct Case {
    const char* name;
    std::string input;
    bool runs;
  };
  // The first line decides: after x the 1 on the next line is not taken as a second answer. End of
  // input counts as declining, with the same status 1.
  const Case cases[] = {{"one", "1\n", true},
                        {"one_with_blanks", "  1 \n", true},
                        {"zero", "0\n", false},
                        {"not_a_number", "x\n1\n", false},
                        {"end_of_input", "", false}};
  for (const Case& c : cases) {
    Scratch dir;
    dir.write("mova.ini", "100\r\n");
    const RunResult r = dir.run(movaf84({"/t"}, sim_port, c.input));
    EXPECT_EQ(r.out, f84_banner + timer_line(100) + timer_test_intro +
                         (c.runs ? timer_test_counter() : ""))
        << c.name;
    EXPECT_EQ(r.status, c.runs ? 0 : 1) << c.name;
    EXPECT_EQ(r.err, "") << c.name;
  }
}

}  // namespace
}  // namespace mova::test
