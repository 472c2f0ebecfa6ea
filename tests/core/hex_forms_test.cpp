// HEX files whose words are not what the reader would take from them: a
// blank or short line with records after it, gpasm's 16-bit form, a record
// with a character that is no hex digit. Each is told on stderr; where a
// burn would put on the chip what the file does not hold, the run stops
// before the chip is touched, and the chip is then cell for cell the one
// that a declined run leaves.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tests/support/blackbox.h"
#include "tests/support/program_dir.h"
#include "tests/support/transcripts.h"

namespace mova::test {
namespace {

struct FormCase {
  const char* name;
  Program program;
  std::vector<std::string> args;
  std::string hex;    // prog.hex
  std::string input;  // standard input
  std::string out;    // stdout after the banner and the timer line
  std::string err;    // the whole of stderr
  int status;
  bool english = false;
};

const char* model_of(Program program) {
  return program == Program::movaf84 ? "pic16f84" : "pic12c509";
}

std::string head_of(Program program, bool english) {
  if (english) {
    return program == Program::movaf84
               ? "PIC16F84 serial port programmer   version 0.02\n(C) mova contributors\n\n"
                 "Timer base ----- [   100 ]\n"
               : "PIC12C509 serial port programmer  version 0.02\n(C) mova contributors\n\n"
                 "Timer base ----- [   100 ]\n";
  }
  return (program == Program::movaf84 ? f84_banner : c509_banner) + timer_line(100);
}

// The chip as a run that declined at the write prompt leaves it.
std::string untouched_chip(Program program) {
  ProgramDir dir(program);
  dir.write("prog.hex", program == Program::movaf84 ? ":020000000428D2\r\n:02400E00F13F80\r\n"
                                                    : ":021FFE00EE0FE4\r\n:00000001FF\r\n");
  dir.run_on(model_of(program), {"prog"}, "0\n");
  return dir.read(dir.image_name());
}

void run_cases(const std::vector<FormCase>& cases) {
  const std::map<Program, std::string> untouched = {
      {Program::movaf84, untouched_chip(Program::movaf84)},
      {Program::mova509, untouched_chip(Program::mova509)}};
  for (const FormCase& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramDir dir(c.program);
    dir.write("prog.hex", c.hex);
    std::map<std::string, std::string> env;
    if (c.english) env["LANGUAGE"] = "en";
    const RunResult r = dir.run_on(model_of(c.program), c.args, c.input, "", env);
    EXPECT_EQ(r.out, head_of(c.program, c.english) + c.out);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(dir.read(dir.image_name()), untouched.at(c.program));
  }
}

const std::string program509 = ":100000000A0C0B0C0C0C0D0C0E0C0F0C100C110C24\r\n";
const std::string after509 = ":080800000100020003000400E6\r\n:021FFE00EE0FE4\r\n:00000001FF\r\n";
const std::string summary509 = "データファイル ------ [ prog.hex ]\n\n    code ----- [    8] step\n";
const std::string config509 = ":021FFE00EE0FE4\r\n";
const std::string decoded509 =
    "    Cnfiguration word\n      [ INT_RC ]\n      [ /MCLR INT Vdd ]\n      [ WDT Enabled ]\n"
    "      [ Code Protect Off ]\n\n";
const std::string unread_prompt = "読まれていないレコードが有ります。このまま進むには １，中止は ０ ---- \n";
const std::string write_prompt = "書き込み実行は １，中止は ０ ---- \n";

std::string unread_warning(const char* program, int line, const std::string& text, int count) {
  return std::string(program) + ": 警告: prog.hex " + std::to_string(line) + "行目: \"" + text +
         "\": １１文字以下のこの行で読み込みが終わり、後に続く " + std::to_string(count) +
         " 個のレコードは読まれていません。空行や短いコメントの行を除くか、ファイルを確かめて"
         "ください\n";
}

// The reading ends at a blank line, a line of blanks or a short comment, as
// at the end record; the records after it never reach the chip. An OTP chip
// is not burned with part of the file unless the user says so.
TEST(HexForms, ShortLineWithRecordsAfterIt) {
  const std::string f84_program = ":10000000831606108312013086068C018C0B06289D\r\n";
  const std::string f84_config = ":02400E00F13F80\r\n";
  const std::string f84_data = ":084200001000200040008000C6\r\n";
  run_cases({
      {"blank_line_input_closed", Program::mova509, {"prog"}, program509 + "\r\n" + after509, "",
       summary509 + unread_prompt, unread_warning("mova509", 2, "", 2), 1},
      {"three_blanks_declined", Program::mova509, {"prog"}, program509 + "   \r\n" + after509,
       "0\n", summary509 + unread_prompt, unread_warning("mova509", 2, "   ", 2), 1},
      // Confirmed, the run goes on to the write prompt (declined here).
      {"short_comment_confirmed",
       Program::mova509,
       {"prog"},
       program509 + config509 + "; cal word\r\n:080800000100020003000400E6\r\n",
       "1\n0\n",
       summary509 + decoded509 + unread_prompt + write_prompt,
       unread_warning("mova509", 3, "; cal word", 1),
       1},
      // A verify burns nothing: the warning alone.
      {"verify_warns_only", Program::mova509, {"/v", "prog"}, program509 + "\r\n" + after509, "",
       summary509 + "\nプログラムコードヴェリファイ\n[ 0000H ]\rヴェリファイＥｒｒ発生！\n"
                    "address [ 0000H ]  file [ 0c0aH ]  rom [ 0fffH ]\n",
       unread_warning("mova509", 2, "", 2) +
           "mova509: 読み出したワードはすべて消去状態でした：空のソケットも消去済みのチップと"
           "同じに読めます\n",
       1},
      // A flash chip can be written again: the warning before the prompt.
      {"f84_warns_before_the_prompt", Program::movaf84, {"prog"},
       f84_program + f84_config + "\r\n" + f84_data + ":00000001FF\r\n", "0\n",
       "データファイル ------ [ prog.hex ]\n\n    code --- [    8] step\n"
       "    Cnfiguration word\n      [ XT_OSC ]\n      [ PWRT Enabled ]\n"
       "      [ WDT Disabled ]\n      [ Code Protect off ]\n\n" + write_prompt,
       unread_warning("movaf84", 3, "", 1), 1},
      {"in_english", Program::mova509, {"prog"}, program509 + "\r\n" + after509, "0\n",
       "Data file ------ [ prog.hex ]\n\n    code ----- [    8] words\n"
       "Records were left unread. Go on: 1, cancel: 0 ---- \n",
       "mova509: warning: prog.hex line 2: \"\": the reading ended at this line of 11 characters "
       "or fewer, and the 2 records after it were not read; remove the blank or short comment "
       "line, or check the file\n",
       1, true},
      // The end record ends the reading as it should: no word of it.
      {"end_record_then_more", Program::mova509, {"prog"},
       program509 + config509 + ":00000001FF\r\n:080800000100020003000400E6\r\n", "0\n",
       summary509 + decoded509 + write_prompt, "", 1},
      // Nothing read before the blank line: the count comes with the refusal.
      {"blank_first_line", Program::mova509, {"prog"}, "\r\n" + program509 + after509, "1\n",
       "書き込みデータが有りません！\n",
       "mova509: prog.hex 1行目: \"\": １１文字以下の行（終わりのレコードか空行）で読み込みが"
       "終わり、その前にデータのレコードが有りません。後に続く 3 個のレコードは読まれていません\n",
       1},
  });
}

const std::string inhx16_reason =
    "；このファイルは１６ビット形式（ＩＮＨＸ１６）です。長さの欄をワード数として読むと"
    "チェックサムが合います。このプログラムが読むのは８ビットマージ形式（ＩＮＨＸ８Ｍ）で、"
    "gpasm -a inhx8m で作れます";

std::string gpasm_file(const std::string& name) {
  return test_file("core/fixtures/gpasm/" + name);
}

// gpasm -a inhx16 (the .asm sources lie beside the files): the length field
// counts words, so the 8-bit reader would take half of every record, at
// half its address. Refused before the chip is touched, even when the user
// would have said yes to everything.
TEST(HexForms, SixteenBitFormIsRefused) {
  const std::string refused_first = "\": このレコードのワードは８ビットマージ形式のものではありません" +
                                    inhx16_reason + "。何も書き込みません\n";
  run_cases({
      // Every question of the dialog answered and the write confirmed.
      {"mova509", Program::mova509, {"prog"}, gpasm_file("drive_inhx16.hex"), "2\n1\n1\n1\n1\n1\n", "",
       "mova509: prog.hex 1行目: \":0500000000250CFE000605060003B8" + refused_first, 1},
      {"movaf84", Program::movaf84, {"prog"}, gpasm_file("blink_inhx16.hex"), "1\n1\n1\n1\n1\n1\n", "",
       "movaf84: prog.hex 1行目: \":0800000016831006128330010686018C0B8C2806A5" + refused_first,
       1},
      {"verify", Program::mova509, {"/v", "prog"}, gpasm_file("drive_inhx16.hex"), "", "",
       "mova509: prog.hex 1行目: \":0500000000250CFE000605060003B8" + refused_first, 1},
      // One word: the 8-bit reader sees a record without data.
      {"one_word", Program::mova509, {"prog"}, gpasm_file("sleep_inhx16.hex"), "1\n",
       "書き込みデータが有りません！\n",
       "mova509: prog.hex 1行目: \":010000000003FC\": データの無いレコード（長さ００か０１）が"
       "データより先に有ります。書き込むものが有りません" + inhx16_reason + "\n",
       1},
      {"in_english", Program::mova509, {"prog"}, gpasm_file("drive_inhx16.hex"), "1\n1\n", "",
       "mova509: prog.hex line 1: \":0500000000250CFE000605060003B8\": the record's words are "
       "not those of the 8-bit merged form; the file is in the 16-bit form (INHX16): its "
       "checksums fit when the length counts words. These programs read the 8-bit merged form "
       "(INHX8M), which gpasm -a inhx8m writes; nothing is written\n",
       1, true},
  });
}

// A number ends at its first non-digit, so a record with one loads other
// words, or at another address, than it shows. The character and its column
// are the reason; such a record is never loaded.
TEST(HexForms, NonHexCharacterIsNamedWithItsColumn) {
  const std::string not_read = " は１６進の数字ではありません。このレコードのアドレスもワードも読めません";
  run_cases({
      // Without the check, the address 00G0 read as 0000H: "before the end
      // of the previous record".
      {"in_the_address", Program::mova509, {"prog"},
       program509 + ":1000G0000A0C0B0C0C0C0D0C0E0C0F0C100C110C24\r\n", "1\n",
       "ファイル異常：０３；\n",
       "mova509: prog.hex 2行目: \":1000G0000A0C0B0C0C0C0D0C0E0C0F0C100C110C24\": 6桁目の 'G'" +
           not_read + "\n",
       1},
      // Without the check: two words 0000H at address 0, burned.
      {"escape_sequence", Program::mova509, {"prog"}, ":0400\x1b[2J000200F9\r\n" + config509,
       "1\n", "",
       "mova509: prog.hex 1行目: \":0400?[2J000200F9\": 6桁目の 1BH" + not_read +
           "。何も書き込みません\n",
       1},
      {"in_a_data_word", Program::movaf84, {"prog"}, ":04000000G4280528D0\r\n", "1\n", "",
       "movaf84: prog.hex 1行目: \":04000000G4280528D0\": 10桁目の 'G'" + not_read +
           "。何も書き込みません\n",
       1},
      {"in_the_checksum", Program::movaf84, {"prog"}, ":020000000428Z2\r\n", "1\n", "",
       "movaf84: prog.hex 1行目: \":020000000428Z2\": 14桁目の 'Z'" + not_read +
           "。何も書き込みません\n",
       1},
      {"in_english", Program::movaf84, {"prog"}, ":04000000G4280528D0\r\n", "1\n", "",
       "movaf84: prog.hex line 1: \":04000000G4280528D0\": column 10 holds 'G', which is not a "
       "hex digit, so neither the record's address nor its words can be read; nothing is "
       "written\n",
       1, true},
  });
}

}  // namespace
}  // namespace mova::test
