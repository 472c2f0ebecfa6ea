// load_hex_file: whole files in, the whole console output and the result out.
#include <gtest/gtest.h>

#include <string>

#include "core/hex_reader.h"
#include "tests/support/case_name.h"
#include "tests/support/console_capture.h"
#include "tests/support/hex_cases.h"

namespace mova {
namespace {

using test::PrintTo;

using test::Chip;
using test::limits_for;

// Stands in for the running program's decoder, so that the summary shows
// whether, and with which word, it was called.
void show_word(Console& console, std::uint16_t word) {
  // The angle brackets mark where the decoder ran, and the four digits show the word after its
  // bytes are swapped: F13F in a record comes out as 3FF1.
  console.format("<configuration word %04X>\n", word);
}

// Holds what is checked after a load. The console text and the abort flag are copied into it
// because the session they come from is local to load() and ends when load() returns.
struct Loaded {
  int result;
  std::string output;
  bool abort_flag;
  ProgramImage image;
};

// Runs one whole file through load_hex_file for the given chip. The options come by value, so the
// file name and the decoder set here override the caller's without touching them.
Loaded load(Chip chip, const std::string& file, HexLoadOptions options = {}) {
  test::HexInputSession run(file);
  const DeviceLimits limits = limits_for(chip);
  Loaded loaded{};
  init_image(loaded.image, limits);
  options.file_name = "prog.hex";
  options.print_config_word = show_word;
  // The load comes before the two lines below it, since the output and the abort flag are its
  // results. Read earlier, they would describe a session in which nothing had happened yet.
  loaded.result = load_hex_file(hex_source(run.session), loaded.image, limits, options);
  loaded.output = run.capture.output();
  loaded.abort_flag = run.session.abort_flag;
  return loaded;
}

// Belongs to successful loads only: a failing load must print its message with no heading before
// it. The name in it has to match the file_name that load() sets.
const std::string heading = "データファイル ------ [ prog.hex ]\n\n";

// The count is half the record's length field, because a word takes two bytes: length 0A goes with
// zeros(5), length 10 (hex) with zeros(8).
std::string zeros(int n) { return test::zero_words(n); }

// One file that must be refused. The chip is part of the case because the memory areas differ: a
// record of five words at byte address 0800 is an overrun of the ID words only on a chip that has
// them there.
struct ErrorCase {
  const char* name;
  Chip chip;
  std::string file;
  std::string message;  // printed alone, with its line end
};

class LoadErrors : public testing::TestWithParam<ErrorCase> {};

// Compares the whole output, so a heading or a summary printed before the failure is found would
// break the test. This also holds for error_after_good_records, where two records are stored
// before the third goes back to word 1.
TEST_P(LoadErrors, PrintMessageAloneAndFail) {
  const ErrorCase& c = GetParam();
  const Loaded loaded = load(c.chip, c.file);
  EXPECT_EQ(loaded.output, c.message + "\n");
  EXPECT_EQ(loaded.result, 1);
  EXPECT_TRUE(loaded.abort_flag);
}

// Every line that reaches the parser has more than 11 characters; a field
// can only end early through a NUL byte in the line, or in a data word.
const ErrorCase error_cases[] = {
    {"no_colon", Chip::f84, " :02000000FF3F\r\n", "’：’が有りません！"},
    {"e01", Chip::f84, std::string(":0\0FFFFFFFFFFFF\r\n", 17), "ファイル異常：０１；"},
    {"no_data", Chip::f84, ":00000001FF \r\n:02000000FF3F\r\n", "書き込みデータが有りません！"},
    {"e02", Chip::f84, std::string(":02000\0FF3FFF\r\n", 15), "ファイル異常：０２；"},
    {"e03", Chip::f84, ":02000400FF3F\r\n:02000000FF3F\r\n", "ファイル異常：０３；"},
    {"e04", Chip::f84, ":02401000FF3F\r\n", "ファイル異常：０４；"},
    {"e05A", Chip::c509, ":02080000FF0F\r\n:0A080200" + zeros(5) + "\r\n",
     "ファイル異常：０５Ａ；"},
    {"e05", Chip::f84, ":02400000FF3F\r\n:02401000FF3F\r\n", "ファイル異常：０５；"},
    {"e06A", Chip::c509, ":021FFE00FF0F\r\n:04200000FF0FFF0F\r\n", "ファイル異常：０６Ａ；"},
    {"e06", Chip::f84, ":02420000FF00\r\n:02428000FF00\r\n", "ファイル異常：０６；"},
    {"e07", Chip::f84, ":04000000FF3F\r\n", "ファイル異常：０７；"},
    {"e08", Chip::f84, ":04000000FF3FF\r\n", "ファイル異常：０８；"},
    {"e09", Chip::f84, ":04000000FF3FFF\r\n", "ファイル異常：０９；"},
    {"e10", Chip::f84, ":04000000FF3FFF3\r\n", "ファイル異常：１０；"},
    {"e11", Chip::f84, ":1007F800" + zeros(8) + "\r\n", "ファイル異常：１１；"},
    {"e11_c508", Chip::c508, ":1003F800" + zeros(8) + "\r\n", "ファイル異常：１１；"},
    {"e12", Chip::f84, ":04400E00FF3FFF3F\r\n", "ファイル異常：１２；"},
    {"e12_c509", Chip::c509, ":0A080000" + zeros(5) + "\r\n", "ファイル異常：１２；"},
    {"e13", Chip::f84, ":08427C00" + zeros(4) + "\r\n", "ファイル異常：１３；"},
    {"e13_c509", Chip::c509, ":041FFE00FF0FFF0F\r\n", "ファイル異常：１３；"},
    {"cr_without_lf", Chip::f84, ":02000000FF3F\r:00000001FF\r\n", "ＬＦコードが有りません！"},
    {"cr_at_end_of_file", Chip::f84, ":02000000FF3F\r", "ＬＦコードが有りません！"},
    {"line_too_long", Chip::f84, ":" + std::string(300, '0') + "\r\n",
     "１行のデータが長すぎます！"},
    // A file that gives no word at all is no program to write or verify.
    {"end_record_only", Chip::f84, ":00000001FF\r\n", "書き込みデータが有りません！"},
    {"empty_file", Chip::f84, "", "書き込みデータが有りません！"},
    {"short_comment_first", Chip::c509, "; blink\r\n:02000000FF0F\r\n", "書き込みデータが有りません！"},
    {"blank_first_line", Chip::f84, "\r\n:02000000FF3F\r\n", "書き込みデータが有りません！"},
    {"binary_file", Chip::f84, std::string("\x7f" "ELF\x02\x01\x01\0\0\n\xff\xfe", 12),
     "書き込みデータが有りません！"},
    {"error_after_good_records", Chip::f84,
     ":02000000FF3F\r\n:02400000FF3F\r\n:02000200FF3F\r\n", "ファイル異常：０３；"},
};

// The case names become part of the test names, so they must stay unique within the table and keep
// to letters, digits and underscores, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(FailureTable, LoadErrors, testing::ValuesIn(error_cases),
                         test::CaseName());

// One file that must load, with the figures it must print. Several files carry a record after the
// point where loading stops, to show that it is not read.
struct LoadCase {
  const char* name;
  Chip chip;
  std::string file;
  std::string summary;  // after the heading line
};

class LoadSummaries : public testing::TestWithParam<LoadCase> {};

// Success needs all three: the heading followed by exactly this summary, result 0, and the abort
// flag still clear.
TEST_P(LoadSummaries, PrintSummaryAndSucceed) {
  const LoadCase& c = GetParam();
  const Loaded loaded = load(c.chip, c.file);
  EXPECT_EQ(loaded.output, heading + c.summary);
  EXPECT_EQ(loaded.result, 0);
  EXPECT_FALSE(loaded.abort_flag);
}

// The code figure is the highest word address plus one, gaps included: words 0-1 and then byte
// address 0010, which is word 8, give 9. Data counts from 2100H, so byte address 427E, word 213FH,
// gives 64. In blank_line_ends_loading the record at 4010 would be refused if it were read, so
// success proves that loading ended at the blank line. A program of one word at address 0 leaves
// the configuration word unprinted, while two words let it through.
const LoadCase summary_cases[] = {
    {"program_words", Chip::f84, ":0400000001000200\r\n:02001000FF3F\r\n:00000001FF\r\n",
     "    code --- [    9] step\n"},
    {"blank_line_ends_loading", Chip::f84,
     ":02000000FF3F\r\n\r\n:02401000FF3F\r\n:00000001FF\r\n", "    code --- [    1] step\n"},
    {"short_line_ends_loading", Chip::f84, ":02000000FF3F\r\nEND\r\n:02401000FF3F\r\n",
     "    code --- [    1] step\n"},
    {"end_record_and_blank_after_data", Chip::f84,
     ":02000000FF3F\r\n:00000001FF \r\n:02401000FF3F\r\n", "    code --- [    1] step\n"},
    {"no_end_record_no_line_end", Chip::f84, ":02000000FF3F\r\n:02000200FF3F",
     "    code --- [    2] step\n"},
    {"bare_lf_line_ends", Chip::f84, ":02000000FF3F\n:02000200FF3F\n:00000001FF\n",
     "    code --- [    2] step\n"},
    {"program_and_configuration_word", Chip::f84,
     ":0400000001000200\r\n:02400E00F13F80\r\n:00000001FF\r\n",
     "    code --- [    2] step\n<configuration word 3FF1>\n"},
    {"one_word_at_0_hides_configuration_word", Chip::f84,
     ":02000000FF3F\r\n:02400E00F13F80\r\n:00000001FF\r\n", "    code --- [    1] step\n"},
    {"id_config_and_data_without_program", Chip::f84,
     ":0840000001000200030004000\r\n:02400E00F13F80\r\n:08420000010002000300040000\r\n"
     ":00000001FF\r\n",
     "    data --- [    4] Byt\n"},
    {"code_figure_is_highest_address_plus_one", Chip::f84,
     ":02007E00FF3F\r\n:02420000FF00\r\n:02427E00FF00\r\n",
     "    code --- [   64] step\n    data --- [   64] Byt\n"},
    {"c509_program_ids_and_configuration_word", Chip::c509,
     ":040000000A0C0B0C\r\n:080800000100020003000400\r\n:021FFE00EE0F\r\n:00000001FF\r\n",
     "    code ----- [    2] step\n    ID data -- [    4] Byt\n<configuration word 0FEE>\n"},
    {"c508_two_ids", Chip::c508, ":02000000FF0F\r\n:04040000010002000\r\n",
     "    code ----- [    1] step\n    ID data -- [    2] Byt\n"},
};

INSTANTIATE_TEST_SUITE_P(Summaries, LoadSummaries, testing::ValuesIn(summary_cases),
                         test::CaseName());

TEST(LoadHexFile, PresetsEveryCellButTheC509ConfigurationWord) {
  test::HexInputSession run(":02000000FF0F\r\n");
  const DeviceLimits limits = c509::limits_of(c509::pic12c509_row);
  ProgramImage image;
  init_image(image, limits);
  image.program_cells[5] = image.config_cells[3] = image.data_cells[9] = 0x1234;
  image.config_word = 0x0ABC;
  HexLoadOptions options;
  ASSERT_EQ(load_hex_file(hex_source(run.session), image, limits, options), 0);
  EXPECT_EQ(image.program_cells[5], 0xFFFF);
  EXPECT_EQ(image.config_cells[3], 0xFFFF);
  EXPECT_EQ(image.data_cells[9], 0xFFFF);
  EXPECT_EQ(image.config_word, 0x0ABC);
}

}  // namespace
}  // namespace mova
