// The record parser on its own: line text in, image and outcome out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/hex_reader.h"
#include "tests/support/case_name.h"
#include "tests/support/hex_cases.h"

namespace mova {
namespace {

using test::PrintTo;

using test::Chip;
using test::limits_for;

// Four digits a word, so zeros(8) supplies the 32 characters that a length field of 10 (hex) asks
// for.
std::string zeros(int n) { return test::zero_words(n); }

// Keeps one file's parsing state together. Image and reader live on between calls, so successive
// lines act as successive records of the same file; a new file needs a new Parser.
struct Parser {
  // The limits are set before the body runs, because init_image needs them. The reader keeps its
  // default state, which stands for the start of a file.
  explicit Parser(Chip chip) : limits(limits_for(chip)) { init_image(image, limits); }
  // Passes the line without its line end, and gives back the outcome while the stored words and
  // the new position stay in the members for the tests to look at.
  RecordOutcome operator()(std::string_view line) {
    return parse_hex_record(line, image, limits, reader);
  }
  DeviceLimits limits;
  ProgramImage image;
  // Carries the position from one record to the next: next_address is the first word still free,
  // and area is an index into limits.areas. The order and overlap checks depend on it.
  HexReader reader;
};

// A last line and the outcome it must give. The records before it matter because the same line can
// be judged differently according to the area the reader has reached.
struct FailureCase {
  const char* name;
  Chip chip;
  std::vector<std::string> before;  // records that must be stored first
  std::string line;
  // Not always an error: end_of_data is the normal finish once a record has been stored, whereas
  // the same end record on a fresh reader gives no_data.
  RecordOutcome expected;
};

class RecordOutcomes : public testing::TestWithParam<FailureCase> {};

// The earlier records are asserted, not just expected: if one were not stored, the reader would be
// in another area and the last outcome would prove nothing.
TEST_P(RecordOutcomes, LastLineGivesItsOutcome) {
  const FailureCase& c = GetParam();
  Parser parse(c.chip);
  for (const std::string& line : c.before) ASSERT_EQ(parse(line), RecordOutcome::stored) << line;
  EXPECT_EQ(parse(c.line), c.expected);
}

using R = RecordOutcome;

// Byte addresses are halved to give words. 4010 is word 2008H, which is outside_map when coming
// from program memory but outside_config once a configuration record is stored. For overlaps, a
// record of two words at 0 uses words 0-1, so one at byte address 0002, word 1, is not_ascending.
// For overruns, 07F8 is word 3FCH, and eight words from there reach 403H, past 3FFH. Where a word
// is cut, the outcome names the digit at which the line ended, counted within that word.
const FailureCase failure_cases[] = {
    {"leading_blank", Chip::f84, {}, " :02000000FF3F", R::no_colon},
    {"comment", Chip::f84, {}, "; a comment line", R::no_colon},
    {"colon_alone", Chip::f84, {}, ":", R::cut_in_length},
    {"one_length_digit", Chip::f84, {}, ":0", R::cut_in_length},
    {"end_record_first", Chip::f84, {}, ":00000001FF", R::no_data},
    {"length_01_first", Chip::f84, {}, ":01000000FF", R::no_data},
    {"end_record_after_data", Chip::f84, {":02000000FF3F"}, ":00000001FF", R::end_of_data},
    {"length_01_after_data", Chip::f84, {":02000000FF3F"}, ":01000200FF", R::end_of_data},
    {"no_words_after_id_data", Chip::f84, {":02400000FF3F"}, ":00000001FF", R::end_of_data},
    {"address_missing", Chip::f84, {}, ":02", R::cut_in_address},
    {"address_three_digits", Chip::f84, {}, ":02000", R::cut_in_address},
    {"descending", Chip::f84, {":02001000FF3F"}, ":02000000FF3F", R::not_ascending},
    {"overlapping", Chip::f84, {":04000000FF3FFF3F"}, ":02000200FF3F", R::not_ascending},
    {"byte_address_8000", Chip::f84, {}, ":02800000FF3F", R::not_ascending},
    {"byte_address_FFFE", Chip::f84, {}, ":02FFFE00FF3F", R::not_ascending},
    {"type_ignored_then_address_0", Chip::f84, {":020000040000FA"}, ":02000000FF3F",
     R::not_ascending},
    {"data_eeprom_then_program", Chip::f84, {":02420000FF00"}, ":02000000FF3F", R::not_ascending},
    {"c509_after_config_word_same_address", Chip::c509, {":021FFE00FF0F"}, ":021FFE00FF0F",
     R::not_ascending},
    {"f84_word_2008_from_program", Chip::f84, {}, ":02401000FF3F", R::outside_map},
    {"f84_word_400", Chip::f84, {}, ":02080000FF3F", R::outside_map},
    {"f84_between_config_and_data", Chip::f84, {}, ":02410000FF3F", R::outside_map},
    {"c509_word_404", Chip::c509, {}, ":02080800FF0F", R::outside_map},
    {"c508_word_400", Chip::c508, {}, ":02080000FF0F", R::outside_map},
    {"c509_second_id_record_of_5", Chip::c509, {":02080000FF0F"}, ":0A080200" + zeros(5),
     R::too_many_id_words},
    {"f84_word_2008_from_config", Chip::f84, {":02400000FF3F"}, ":02401000FF3F",
     R::outside_config},
    {"c509_beyond_id_from_config", Chip::c509, {":02080000FF0F"}, ":02100000FF0F",
     R::outside_config},
    {"c509_two_words_after_config_word", Chip::c509, {":021FFE00FF0F"}, ":04200000" + zeros(2),
     R::config_word_count},
    {"f84_beyond_data_eeprom", Chip::f84, {":02420000FF00"}, ":02428000FF00",
     R::outside_last_area},
    {"c509_one_word_after_config_word", Chip::c509, {":021FFE00FF0F"}, ":02200000FF0F",
     R::outside_last_area},
    {"cut_in_type_field", Chip::f84, {}, ":0200000", R::cut_in_word_digit_1},
    {"cut_at_first_word_char", Chip::f84, {}, ":02000000", R::cut_in_word_digit_1},
    {"cut_at_second_word_char", Chip::f84, {}, ":02000000F", R::cut_in_word_digit_2},
    {"cut_at_third_word_char", Chip::f84, {}, ":02000000FF", R::cut_in_word_digit_3},
    {"cut_at_fourth_word_char", Chip::f84, {}, ":02000000FF3", R::cut_in_word_digit_4},
    {"second_word_cut", Chip::f84, {}, ":04000000FF3FF", R::cut_in_word_digit_2},
    {"nul_byte_ends_the_line", Chip::f84, {}, std::string(":04000000FF3F\0FFF", 17),
     R::cut_in_word_digit_1},
    {"f84_program_past_3FF", Chip::f84, {}, ":1007F800" + zeros(8), R::program_overrun},
    {"c508_program_past_1FF", Chip::c508, {}, ":1003F800" + zeros(8), R::program_overrun},
    {"f84_config_past_2007", Chip::f84, {}, ":04400E00" + zeros(2), R::config_overrun},
    {"c509_first_id_record_of_5", Chip::c509, {}, ":0A080000" + zeros(5), R::config_overrun},
    {"c508_first_id_record_of_5", Chip::c508, {}, ":0A040000" + zeros(5), R::config_overrun},
    {"f84_data_past_213F", Chip::f84, {}, ":08427C00" + zeros(4), R::last_area_overrun},
    {"c509_config_word_record_of_2", Chip::c509, {}, ":041FFE00" + zeros(2),
     R::last_area_overrun},
};

INSTANTIATE_TEST_SUITE_P(FailureTable, RecordOutcomes, testing::ValuesIn(failure_cases),
                         test::CaseName());

// Gives the value of the digits read so far: "12G2" yields 12H and "12345" yields 1234H. Empty
// text and text starting with a wrong character yield 0, the same as a real "0", so the value
// alone does not reveal bad input.
TEST(ParseHexDigits, ReadsAtMostFourDigitsAndStopsAtTheFirstOther) {
  const std::pair<std::string_view, std::uint16_t> cases[] = {
      {"", 0},           {"G1", 0},         {"1G", 0x1},       {"1234", 0x1234},
      {"abcd", 0xABCD},  {"FfFf", 0xFFFF},  {"12345", 0x1234}, {"12G2", 0x12},
      {"0", 0},          {"7F", 0x7F},
  };
  for (const auto& [text, value] : cases) EXPECT_EQ(parse_hex_digits(text), value) << text;
}

// The two bytes of a word are swapped as text before the digits are read. A bad digit therefore
// shortens the number instead of failing the record.
TEST(ParseHexRecord, WordsAreLowByteFirstAndDigitsLenient) {
  Parser parse(Chip::f84);
  // No checksum at all, lower case digits, and "G212": rearranged to "12G2",
  // which ends at the G.
  ASSERT_EQ(parse(":080000003412G212cdabFF3F"), R::stored);
  // "3412" becomes "1234".
  EXPECT_EQ(parse.image.program_cells[0], 0x1234);
  EXPECT_EQ(parse.image.program_cells[1], 0x0012);
  EXPECT_EQ(parse.image.program_cells[2], 0xABCD);
  EXPECT_EQ(parse.image.program_cells[3], 0x3FFF);
  // The end is the address of the last stored word, not a count: four words from 0 give 3.
  EXPECT_EQ(parse.image.program_end, 3);
  // A wrong checksum and trailing text are not read either.
  ASSERT_EQ(parse(":02000800FF3F00 trailing"), R::stored);
  // Byte address 0008 is word 4, directly after the four words above.
  EXPECT_EQ(parse.image.program_cells[4], 0x3FFF);
  EXPECT_EQ(parse.image.program_end, 4);
}

// The length is halved rounding down: 03 bytes make one word, so 3412 is stored and 56 is dropped.
// The position moves by whole words only, which lets the next record start at word 1.
TEST(ParseHexRecord, OddLengthLosesItsLastByte) {
  Parser parse(Chip::f84);
  ASSERT_EQ(parse(":03000000341256"), R::stored);
  EXPECT_EQ(parse.image.program_cells[0], 0x1234);
  // Still the value init_image gave it, so the odd byte was not stored as half a word.
  EXPECT_EQ(parse.image.program_cells[1], 0xFFFF);
  EXPECT_EQ(parse.image.program_end, 0);
  EXPECT_EQ(parse.reader.next_address, 1);
  EXPECT_EQ(parse(":02000200FF3F"), R::stored);  // word 1 follows without overlap
}

// The top address is a special case. FFFF lands on word 0 and is stored, although 8000 and FFFE
// are refused as not_ascending in the table above.
TEST(ParseHexRecord, ByteAddressFFFFIsWordZero) {
  Parser parse(Chip::f84);
  ASSERT_EQ(parse(":02FFFF003412"), R::stored);
  EXPECT_EQ(parse.image.program_cells[0], 0x1234);
  EXPECT_TRUE(parse.image.has_program);
}

// A type 04 record is stored like data: its 0000 goes to word 0 and uses that place up. A program
// record at address 0 after it is then refused as not ascending.
TEST(ParseHexRecord, RecordTypeIsNeverExamined) {
  Parser parse(Chip::f84);
  ASSERT_EQ(parse(":020000040000FA"), R::stored);
  EXPECT_EQ(parse.image.program_cells[0], 0x0000);
  EXPECT_EQ(parse.reader.next_address, 1);
}

// Records may skip words and whole stretches as long as the addresses rise. The reader moves on
// from program to configuration to data memory by itself when an address reaches the next area.
TEST(ParseHexRecord, F84MemoryMapInOrderWithGaps) {
  Parser parse(Chip::f84);
  ProgramImage& image = parse.image;
  ASSERT_EQ(parse(":0400100001000200"), R::stored);       // words 8-9
  ASSERT_EQ(parse(":040100000300FF3F"), R::stored);       // words 0x80-0x81
  ASSERT_EQ(parse(":04400200010002000"), R::stored);      // ID words 0x2001-0x2002
  ASSERT_EQ(parse(":02400E00F13F80"), R::stored);         // configuration word
  ASSERT_EQ(parse(":04420400AA005500"), R::stored);       // data bytes 0x2102-0x2103
  ASSERT_EQ(parse(":02427E001100"), R::stored);           // last data byte 0x213F
  EXPECT_EQ(image.program_cells[8], 0x0001);
  EXPECT_EQ(image.program_cells[9], 0x0002);
  EXPECT_EQ(image.program_cells[0x81], 0x3FFF);
  // The cell just behind the record at words 80H-81H, which must keep its preset.
  EXPECT_EQ(image.program_cells[0x82], 0xFFFF);
  EXPECT_EQ(image.config_cells[0], 0xFFFF);
  // Configuration cells are counted from word 2000H: byte address 4002 is word 2001H, so cell 1.
  // The configuration word at 2007H is cell 7.
  EXPECT_EQ(image.config_cells[1], 0x0001);
  EXPECT_EQ(image.config_cells[2], 0x0002);
  EXPECT_EQ(image.config_cells[7], 0x3FF1);
  // Data cells are counted from word 2100H, so word 2102H is cell 2. AA00 in the record reads as
  // 00AA.
  EXPECT_EQ(image.data_cells[2], 0x00AA);
  EXPECT_EQ(image.data_cells[3], 0x0055);
  EXPECT_EQ(image.data_cells[0x3F], 0x0011);
  EXPECT_EQ(image.program_end, 0x81);
  // The ends hold full word addresses, not cell numbers: 2007H here, though the cell is number 7.
  EXPECT_EQ(image.config_end, 0x2007);
  EXPECT_EQ(image.data_end, 0x213F);
  EXPECT_TRUE(image.has_program && image.has_config && image.has_config_word && image.has_data);
  EXPECT_FALSE(image.has_calibration);
  // The last record was at 213FH, so the reader must have moved on to the data area by now.
  EXPECT_EQ(parse.limits.areas[static_cast<std::size_t>(parse.reader.area)].cells, ImageCells::data);
}

// On this chip the word sits among the configuration cells, so a single record there sets both
// has_config and has_config_word, without any program before it.
TEST(ParseHexRecord, F84ConfigurationWordAlone) {
  Parser parse(Chip::f84);
  ASSERT_EQ(parse(":02400E00F13F80"), R::stored);
  EXPECT_TRUE(parse.image.has_config);
  EXPECT_TRUE(parse.image.has_config_word);
  EXPECT_FALSE(parse.image.has_program);
  EXPECT_EQ(parse.image.config_cells[7], 0x3FF1);
  EXPECT_EQ(parse.image.config_end, 0x2007);
}

// Both chips share one layout and differ in where program memory ends. The ID words follow
// directly: byte address 0800 is word 400H on one, 0400 is word 200H on the other. The
// configuration word is at 0FFFH on both.
TEST(ParseHexRecord, C509MemoryMap) {
  struct Map {
    Chip chip;
    const char* calibration;  // a word at program_last
    const char* ids;          // four ID words after program memory
    std::int16_t last;
  };
  for (const Map& m : {Map{Chip::c509, ":0207FE002500", ":080800000100020003000400", 0x3FF},
                       Map{Chip::c508, ":0203FE002500", ":080400000100020003000400", 0x1FF}}) {
    Parser parse(m.chip);
    ProgramImage& image = parse.image;
    ASSERT_EQ(parse(":040000000A0C0B0C"), R::stored);
    // Byte address 07FE is word 3FFH and 03FE is word 1FFH, the last program word of each chip. A
    // word stored there sets has_calibration and still counts as program, so program_end reaches
    // it too.
    ASSERT_EQ(parse(m.calibration), R::stored);
    EXPECT_TRUE(image.has_calibration);
    ASSERT_EQ(parse(m.ids), R::stored);
    ASSERT_EQ(parse(":021FFE00EE0F"), R::stored);
    EXPECT_EQ(image.program_cells[1], 0x0C0B);
    EXPECT_EQ(image.program_cells[m.last], 0x0025);
    EXPECT_EQ(image.program_end, m.last);
    EXPECT_EQ(image.config_cells[0], 0x0001);
    EXPECT_EQ(image.config_cells[3], 0x0004);
    // Four ID words right behind the program: 3FFH + 4 is 403H, and 1FFH + 4 is 203H.
    EXPECT_EQ(image.config_end, m.last + 4);
    // Kept in its own field here, not in a configuration cell as on the f84.
    EXPECT_EQ(image.config_word, 0x0FEE);
    EXPECT_TRUE(image.has_program && image.has_config && image.has_config_word);
    EXPECT_EQ(parse.limits.areas[static_cast<std::size_t>(parse.reader.area)].cells,
              ImageCells::config_word);
  }
}

// The ID words may be left out. The reader steps over their area, and has_config stays false
// because it speaks for the ID words alone on this chip.
TEST(ParseHexRecord, C509ConfigurationWordStraightAfterProgram) {
  Parser parse(Chip::c509);
  ASSERT_EQ(parse(":02000000FF0F"), R::stored);
  ASSERT_EQ(parse(":021FFE00EE0F"), R::stored);
  EXPECT_EQ(parse.image.config_word, 0x0FEE);
  EXPECT_TRUE(parse.image.has_config_word);
  EXPECT_FALSE(parse.image.has_config);
}

TEST(ParseHexRecord, OverlongRecordNeverWritesOutsideItsArea) {
  // 127 words from 0x2000: the ID/configuration cells hold 16, and the data
  // EEPROM cells lie right behind them.
  Parser parse(Chip::f84);
  // FE is 254 bytes, which is 127 words, and byte address 4000 is word 2000H.
  std::string line = ":FE400000";
  for (int i = 0; i < 127; ++i) line += "1111";
  EXPECT_EQ(parse(line), R::config_overrun);
  // Words beyond 2007H are still stored until the 16 cells are full, although the outcome is a
  // failure. A refused record can thus leave the image changed.
  EXPECT_EQ(parse.image.config_cells[15], 0x1111);
  // The words that did not fit must not spill into the neighbouring cells, nor into config_word.
  for (const std::uint16_t cell : parse.image.data_cells) ASSERT_EQ(cell, 0xFFFF);
  EXPECT_EQ(parse.image.config_word, 0xFFFF);
}

}  // namespace
}  // namespace mova
