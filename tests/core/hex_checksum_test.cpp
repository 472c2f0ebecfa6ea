// Record checksums: never a reason to refuse a file, but a wrong one is told
// once on stderr before the prompt, so that a damaged file is not written
// and then "verified" against its own damage.
#include <gtest/gtest.h>

#include <string>

#include "core/hex_reader.h"
#include "tests/support/case_name.h"
#include "tests/support/program_dir.h"
#include "tests/support/transcripts.h"

namespace mova {
namespace {

using test::PrintTo;

struct ChecksumCase {
  const char* name;
  std::string line;
  RecordChecksum expected;
};

class Checksums : public testing::TestWithParam<ChecksumCase> {};

TEST_P(Checksums, OfOneRecord) { EXPECT_EQ(record_checksum(GetParam().line), GetParam().expected); }

const ChecksumCase checksum_cases[] = {
    {"right", ":020000000428D2", RecordChecksum::right},
    {"right_in_lower_case", ":0c00080083160610831286010130860664", RecordChecksum::right},
    {"wrong", ":020000000428D3", RecordChecksum::wrong},
    {"data_changed", ":020000000528D2", RecordChecksum::wrong},
    {"none", ":020000000428", RecordChecksum::absent},
    {"one_digit_only", ":020000000428D", RecordChecksum::absent},
    {"not_hex_where_it_would_be", ":020000000428 comment", RecordChecksum::absent},
    {"odd_length_counts_every_byte", ":030000000428FFD2", RecordChecksum::right},
    {"damaged_digit_in_data", ":02000000G428D2", RecordChecksum::wrong},
    {"text_after_a_right_checksum", ":020000000428D2 ; start", RecordChecksum::right},
};

INSTANTIATE_TEST_SUITE_P(Records, Checksums, testing::ValuesIn(checksum_cases), test::CaseName());

// A file's words with each record's checksum as given.
std::string small_file(const std::string& first_checksum, const std::string& id_checksum,
                       const std::string& data_checksum) {
  return ":020000000428" + first_checksum + "\r\n" +
         ":0C00080083160610831286010130860664\r\n" +
         ":084000000100020003000400" + id_checksum + "\r\n" + ":02400E00F13F80\r\n" +
         ":084200006D006F0076006100" + data_checksum + "\r\n" + ":00000001FF\r\n";
}

struct WarningCase {
  const char* name;
  std::string file;
  std::string err;
};

TEST(HexChecksumWarning, NamesTheFirstDamagedLineAndTheCount) {
  const WarningCase cases[] = {
      {"all_right", small_file("D2", "AE", "03"), ""},
      {"no_checksums",
       ":020000000428\r\n:0C000800831606108312860101308606\r\n:02400E00F13F\r\n:00000001FF\r\n", ""},
      {"one_damaged", small_file("D2", "AF", "03"),
       "movaf84: warning: prog.hex line 3: the record's checksum is wrong; the file may be "
       "damaged, check it before writing\n"},
      {"three_damaged", small_file("D1", "AF", "13"),
       "movaf84: warning: prog.hex: 3 records have a wrong checksum, the first on line 1; the file "
       "may be damaged, check it before writing\n"},
  };
  for (const WarningCase& c : cases) {
    test::ProgramDir dir(test::Program::movaf84);
    dir.write("prog.hex", c.file);
    // Declined at the prompt: the warning came before it, and nothing was written.
    const test::RunResult r = dir.run_on("pic16f84", {"prog"}, "0\n");
    EXPECT_EQ(r.err, c.err) << c.name;
    EXPECT_EQ(r.status, 1) << c.name;
    EXPECT_NE(r.out.find("データファイル ------ [ prog.hex ]"), std::string::npos) << c.name;
  }
}

}  // namespace
}  // namespace mova
