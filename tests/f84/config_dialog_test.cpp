// movaf84's configuration word dialog: the word it stores, and whole run
// transcripts from the loaded file to the write prompt, declined there so
// that nothing reaches the (empty) socket.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "f84/config_dialog.h"
#include "f84/memory_map.h"
#include "tests/support/blackbox.h"
#include "tests/support/case_name.h"
#include "tests/support/console_capture.h"
#include "tests/support/socket_notes.h"

namespace mova {
namespace {

using test::PrintTo;

// The dialog is tested at two levels. First it is called directly with scripted answers and an
// image in memory, which shows the stored word and the image's bookkeeping; then the whole program
// runs on a hex file and its output is compared with a stored transcript. A pass takes four
// answers and then a confirmation, and the image changes only once a pass is confirmed. The chip
// row decides how the answers become bits and how a word is shown.
struct StoredCase {
  const char* name;
  bool opt_c84;
  std::string answers;
  std::uint16_t word;
};

class DialogStores : public testing::TestWithParam<StoredCase> {};

TEST_P(DialogStores, WordAtConfigurationAddress) {
  const StoredCase& c = GetParam();
  test::ConsoleCapture capture(c.answers);
  const DeviceLimits limits = f84::limits_of(f84::pic16f84_row);
  ProgramImage image;
  init_image(image, limits);
  image.config_cells[0] = 0x0005;  // an ID word the file gave
  ASSERT_EQ(f84::config_dialog(capture.console(), image, limits,
                               c.opt_c84 ? f84::pic16c84_row : f84::pic16f84_row),
            0);
  EXPECT_EQ(image.config_cells[7], c.word);
  EXPECT_EQ(image.config_cells[0], 0x0005);
  EXPECT_EQ(image.config_cells[1], 0xFFFF);
  EXPECT_EQ(image.config_end, 0x2007);
  EXPECT_TRUE(image.has_config_word);
  EXPECT_TRUE(image.has_config);
}

// The first answer gives bits 1-0, the second bit 3, the third bit 2 and the fourth code
// protection, so 2, 0, 1, 0 makes 0x0006. Protection off sets bits 13-4 on the 16F84 but bit 4
// alone on the 16C84, hence 0x3FFF against 0x001F for the same answers. A bad answer does not cut
// its pass short: all four are read, then the questions start again without a confirmation. In 3,
// 1, 1, 2 the 2 spoils the pass, and 0, 0, 0, 1 with the final 1 stores 0x0010.
const StoredCase stored_cases[] = {
    {"xt_code_protected", false, "1\n0\n0\n0\n1\n", 0x0001},
    {"xt_protection_off", false, "1\n0\n0\n1\n1\n", 0x3FF1},
    {"all_ones_16f84", false, "3\n1\n1\n1\n1\n", 0x3FFF},
    {"all_ones_16c84", true, "3\n1\n1\n1\n1\n", 0x001F},
    {"minus_one_counts_as_0", false, "-1\n-1\n-1\n-1\n1\n", 0x0000},
    {"hs_watchdog", false, "2\n0\n1\n0\n1\n", 0x0006},
    {"refused_pass_leaves_no_trace", false, "3\n1\n1\n1\n0\n0\n0\n0\n0\n1\n", 0x0000},
    {"out_of_range_pass_leaves_no_trace", true, "3\n1\n1\n2\n0\n0\n0\n1\n1\n", 0x0010},
    {"not_a_number_pass_leaves_no_trace", false, "3\n1\nx\n1\n1\n0\n0\n0\n1\n", 0x0001},
};

INSTANTIATE_TEST_SUITE_P(Answers, DialogStores, testing::ValuesIn(stored_cases),
                         test::CaseName());

TEST(ConfigDialog, EndOfInputLeavesTheImageAlone) {
  for (const std::string answers : {"", "1\n0\n0\n", "1\n0\n0\n0\n", "4\n0\n0\n0\n"}) {
    test::ConsoleCapture capture(answers);
    const DeviceLimits limits = f84::limits_of(f84::pic16f84_row);
    ProgramImage image;
    init_image(image, limits);
    EXPECT_EQ(f84::config_dialog(capture.console(), image, limits, f84::pic16f84_row), 1)
        << answers;
    EXPECT_EQ(image.config_cells[7], 0xFFFF);
    EXPECT_EQ(image.config_end, 0x2000);
    EXPECT_FALSE(image.has_config_word || image.has_config);
  }
}

// In 0xF00A bits 13 and 12 are set while 11-4 are clear, which is not enough to protect a 16F84.
// Bit 3 is set in the first word and clear in the second, yet both show PWRT Disabled, because the
// two chips give that bit opposite senses.
TEST(PrintConfigWord, PartlyClearedCodeProtectionShowsOff) {
  test::ConsoleCapture capture;
  f84::print_config_word(capture.console(), 0xF00A, f84::pic16f84_row);  // bits 15-14 not shown
  f84::print_config_word(capture.console(), 0x0010, f84::pic16c84_row);
  EXPECT_EQ(capture.output(),
            "    Cnfiguration word\n      [ HS_OSC ]\n      [ PWRT Disabled ]\n"
            "      [ WDT Disabled ]\n      [ Code Protect off ]\n\n"
            "    Cnfiguration word\n      [ LP_OSC ]\n      [ PWRT Disabled ]\n"
            "      [ WDT Disabled ]\n      [ Code Protect off ]\n\n");
}

// The input holds the dialog's answers, where the dialog runs, followed by the answer to the write
// prompt.
struct TranscriptCase {
  const char* name;  // also the transcript file under f84/transcripts
  std::vector<std::string> args;
  const char* hex_file;  // a gpasm fixture, copied as prog.hex
  std::string input;
  int status;
  std::string err = "";
};

class DialogTranscripts : public testing::TestWithParam<TranscriptCase> {};

TEST_P(DialogTranscripts, WholeOutput) {
  const TranscriptCase& c = GetParam();
  test::Scratch scratch;
  scratch.write("mova.ini", "100\r\n");
  // The fixture is renamed because every case passes "prog" on the command line.
  scratch.write("prog.hex", test::test_file(std::string("core/fixtures/gpasm/") + c.hex_file));
  const test::RunResult result =
      scratch.run(test::movaf84(c.args, {{"MOVA_PORT", "sim:chip=none"}}, c.input));
  EXPECT_EQ(result.out, test::test_file(std::string("f84/transcripts/") + c.name + ".txt"));
  EXPECT_EQ(result.err, c.err);
  EXPECT_EQ(result.status, c.status);
}

// Where the dialog finishes, the last 0 declines the write: "4 0 0 0" is a spoiled pass, "2 0 1 1"
// with 1 is confirmed, then 0 refuses. A hex file with its own configuration word needs only that
// last answer. A declined write and an early end of input both give status 1.
const TranscriptCase transcript_cases[] = {
    {"xt_code_protected", {"prog"}, "no_config.hex", "1\n0\n0\n0\n1\n0\n", 1},
    {"xt_protection_off", {"prog"}, "no_config.hex", "1\n0\n0\n1\n1\n0\n", 1},
    {"all_ones_16f84", {"prog"}, "no_config.hex", "3\n1\n1\n1\n1\n0\n", 1},
    {"all_ones_16c84", {"/c", "prog"}, "no_config.hex", "3\n1\n1\n1\n1\n0\n", 1},
    {"oscillator_4_asks_again", {"prog"}, "no_config.hex", "4\n0\n0\n0\n2\n0\n1\n1\n1\n0\n", 1},
    {"minus_one_counts_as_0", {"prog"}, "no_config.hex", "-1\n-1\n-1\n-1\n1\n0\n", 1},
    {"refused_confirmation_asks_again",
     {"prog"},
     "no_config.hex",
     "1\n0\n0\n1\n0\n2\n1\n0\n1\n1\n0\n",
     1},
    {"not_a_number_asks_again", {"prog"}, "no_config.hex", "1\n0\nyes\n1\n1\n0\n0\n1\n1\n0\n", 1},
    {"end_of_input_in_questions", {"prog"}, "no_config.hex", "1\n0\n", 1},
    {"end_of_input_at_confirmation", {"prog"}, "no_config.hex", "1\n0\n0\n0\n", 1},
    {"write_refused", {"prog"}, "no_config.hex", "1\n0\n0\n1\n1\n0\n", 1},
    {"file_word_skips_dialog", {"prog"}, "blink.hex", "0\n", 1},
    {"file_word_16c84", {"/c", "prog"}, "counter.hex", "0\n", 1},
    // The empty socket reads erased at the first word, which fails.
    {"verify_skips_dialog", {"/v", "prog"}, "no_config.hex", "", 1,
     test::all_erased_note("movaf84")},
    {"end_of_input_at_write_prompt", {"prog"}, "blink.hex", "", 1},
};

INSTANTIATE_TEST_SUITE_P(Runs, DialogTranscripts, testing::ValuesIn(transcript_cases),
                         test::CaseName());

}  // namespace
}  // namespace mova
