// Input that loads but is likely not what the user meant is told on stderr
// before the write prompt, and the run is otherwise the same: a HEX file that
// ends without its end record (a copy cut short), a mova.ini without a number
// or with one below 100 (every wait too short for the chip).
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "tests/support/program_dir.h"

namespace mova::test {
namespace {

const std::string records = ":020000000428D2\r\n:02400E00F13F80\r\n";
const std::string end_record = ":00000001FF\r\n";

struct WarningCase {
  const char* name;
  std::string hex;  // prog.hex
  std::string ini;  // mova.ini
  std::string err;  // the whole of stderr
  std::map<std::string, std::string> env = {};
};

// Declined at the prompt: the warning came before it, and nothing was written.
RunResult declined_run(const WarningCase& c) {
  ProgramDir dir(Program::movaf84);
  dir.write("prog.hex", c.hex);
  dir.write("mova.ini", c.ini);
  return dir.run_on("pic16f84", {"prog"}, "0\n", "", c.env);
}

TEST(InputWarnings, HexFileWithoutItsEndRecord) {
  const std::string cut_short =
      "movaf84: 警告: prog.hex: 2行目の後でファイルが終わり、終わりのレコード（:00000001FF）が"
      "有りません。途中で切れたファイルかもしれません。書き込む前に確かめてください\n";
  const WarningCase cases[] = {
      {"with_end_record", records + end_record, "100\r\n", ""},
      {"end_record_without_line_end", records + ":00000001FF", "100\r\n", ""},
      {"cut_after_a_line", records, "100\r\n", cut_short},
      {"last_line_without_line_end", records.substr(0, records.size() - 2), "100\r\n", cut_short},
      {"cut_inside_the_end_record", records + ":0000", "100\r\n", cut_short},
      // A blank line ends the reading wherever it stands; the rest is not read.
      {"blank_line_at_the_end", records + "\r\n", "100\r\n", ""},
      {"in_english",
       records,
       "100\r\n",
       "movaf84: warning: prog.hex: the file ends after line 2 without its end record "
       "(:00000001FF); it may have been cut short, check it before writing\n",
       {{"LANGUAGE", "en"}}},
  };
  const RunResult reference = declined_run(cases[0]);
  for (const WarningCase& c : cases) {
    const RunResult r = declined_run(c);
    EXPECT_EQ(r.err, c.err) << c.name;
    EXPECT_EQ(r.status, 1) << c.name;
    if (c.env.empty()) {
      EXPECT_EQ(r.out, reference.out) << c.name;
    }
  }
}

// gpasm's default form with no code at address 0: its first record loads as
// the word 0000H at 0, which the program never had.
TEST(InputWarnings, Inhx32RecordReadAsData) {
  const WarningCase cases[] = {
      {"inhx32", ":020000040000FA\r\n:02000A000428C8\r\n" + end_record, "100\r\n",
       "movaf84: 警告: prog.hex: 1行目の拡張リニアアドレスのレコードをデータとして読みました。"
       "このファイルは３２ビット形式（ＩＮＨＸ３２）です。このプログラムが読むのは８ビットマージ"
       "形式（ＩＮＨＸ８Ｍ）で、gpasm -a inhx8m で作れます\n"},
      {"inhx32_in_english",
       ":020000040000FA\r\n:02000A000428C8\r\n" + end_record,
       "100\r\n",
       "movaf84: warning: prog.hex: line 1, an extended linear address record, was read as data: "
       "the file is in the 32-bit form (INHX32), and these programs read the 8-bit merged form "
       "(INHX8M), which gpasm -a inhx8m writes\n",
       {{"LANGUAGE", "en"}}},
      {"inhx8m", ":02000A000428C8\r\n" + end_record, "100\r\n", ""},
      // Two such records: the first is named, where the form shows first.
      {"inhx32_named_by_its_first_record",
       ":020000040000FA\r\n:02000A000428C8\r\n:020010040000EA\r\n" + end_record, "100\r\n",
       "movaf84: 警告: prog.hex: 1行目の拡張リニアアドレスのレコードをデータとして読みました。"
       "このファイルは３２ビット形式（ＩＮＨＸ３２）です。このプログラムが読むのは８ビットマージ"
       "形式（ＩＮＨＸ８Ｍ）で、gpasm -a inhx8m で作れます\n"},
  };
  for (const WarningCase& c : cases) {
    const RunResult r = declined_run(c);
    EXPECT_EQ(r.err, c.err) << c.name;
    EXPECT_EQ(r.status, 1) << c.name;
  }
}

TEST(InputWarnings, CalibrationWithoutANumberOrBelow100) {
  const std::string no_number =
      "movaf84: 警告: mova.ini の１行目に数値が有りません。遅延は既定値（タイマー基準値 200、"
      "ビット遅延 20）のままです。Linux では 100 が正しい値です\n";
  const auto below_100 = [](const std::string& value) {
    return "movaf84: 警告: mova.ini のタイマー基準値 " + value +
           " は 100 より小さく、どの待ち時間もチップに要る長さより短くなります。Linux では 100 "
           "が正しい値です\n";
  };
  const WarningCase cases[] = {
      {"letters", records + end_record, "abc\r\n", no_number},
      {"empty_file", records + end_record, "", no_number},
      {"zero", records + end_record, "0\r\n", no_number},
      // The sign is skipped, as every character before the number is.
      {"minus_five", records + end_record, "-5\r\n", below_100("5")},
      {"ninety_nine", records + end_record, "99\r\n", below_100("99")},
      {"one_hundred", records + end_record, "100\r\n", ""},
      {"largest", records + end_record, "65535\r\n", ""},
      // Five digits are read: 10000, slower but safe.
      {"six_digits", records + end_record, "100000\r\n", ""},
      {"letters_in_english",
       records + end_record,
       "abc\r\n",
       "movaf84: warning: mova.ini: its first line holds no number, so the delays keep their "
       "defaults (timer base 200, bit delay 20); 100 is the right value on Linux\n",
       {{"LANGUAGE", "en"}}},
      {"below_100_in_english",
       records + end_record,
       "50\r\n",
       "movaf84: warning: mova.ini: timer base 50 is below 100, so every wait is shorter than the "
       "chip needs; 100 is the right value on Linux\n",
       {{"LANGUAGE", "en"}}},
  };
  for (const WarningCase& c : cases) {
    const RunResult r = declined_run(c);
    EXPECT_EQ(r.err, c.err) << c.name;
    EXPECT_EQ(r.status, 1) << c.name;
    EXPECT_NE(r.out.find(c.env.empty() ? "データファイル" : "Data file"), std::string::npos)
        << c.name;
  }
}

}  // namespace
}  // namespace mova::test
