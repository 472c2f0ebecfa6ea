// Every way a HEX file is refused, run as a user runs it: the console's
// message as before, and one line on stderr that names the file, the line,
// shows the record and says in words what is wrong with it.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "tests/support/case_name.h"
#include "tests/support/program_dir.h"

namespace mova::test {
namespace {

// One refused file with both texts it must cause: the short one on the console and the full
// explanation on stderr. Both are compared whole, so a change to the wording in the program has to
// be repeated here.
struct RefusalCase {
  std::string name;
  Program program;
  std::string file;     // prog.hex
  // Given without its line end, which the test adds. The stderr text below carries its own.
  std::string message;  // what the console prints after the timer base
  std::string err;      // the whole of stderr
  // Settings for the program's environment, left out by the Japanese cases thanks to the default.
  // The test takes a case with settings to be an English one, so a variable added for another
  // purpose would also switch the banner and timer line it expects.
  std::map<std::string, std::string> env = {};
};

// GoogleTest finds this through the namespace of RefusalCase and uses it when it prints a
// parameter. Without it a failure would show the raw contents of the struct instead of the case
// name.
void PrintTo(const RefusalCase& c, std::ostream* out) {
  *out << c.name;
}

// The start of a stderr line: program, then file. The space at the end lets a line number follow
// directly; the empty file has no line to name, so its case cuts that space off and goes on with a
// colon.
const std::string f84 = "movaf84: prog.hex ";
const std::string c509 = "mova509: prog.hex ";
// Follows the usual message about descending addresses when the file's first line is an extended
// linear address record. It tells the user which form the file has and which gpasm option writes
// the readable one. It begins with its own separator, so it can be joined straight on.
const std::string gpasm_hint =
    "；このファイルは３２ビット形式（ＩＮＨＸ３２、1行目は拡張リニアアドレスのレコード）です。"
    "このプログラムが読むのは８ビットマージ形式（ＩＮＨＸ８Ｍ）で、gpasm -a inhx8m で作れます";
// Sixteen words of four digits. The record that uses it has length 10 (hex) and so asks for eight
// words; the remaining digits only make the line longer, and it is then shown shortened with "..."
// at its end.
const std::string words_16(64, '0');
// Shared by the last two cases, which load the same file and differ only in language. They show
// that the Japanese and the English text describe the same fault.
const std::string inhx32 = test_file("core/fixtures/gpasm/blink_inhx32.hex");

// The Japanese heading of either program, with the blank line that closes it. The timer line comes
// right after it in the output. The English heading is written out in the test instead, for
// movaf84 alone, so an English case for mova509 would need its own.
std::string banner(Program program) {
  return program == Program::movaf84 ? "ＰＩＣ１６Ｆ８４ シリアルポートライター　    "
                                       "Ｖｒ０．０２\n(C) mova contributors\n\n"
                                     : "ＰＩＣ１２Ｃ５０９ シリアルポートライター　  "
                                       "Ｖｒ０．０２\n(C) mova contributors\n\n";
}

class HexRefusals : public testing::TestWithParam<RefusalCase> {};

// Runs the real program on a file that must be refused. Comparing stdout and stderr whole proves
// that the console message stays as it was, that the explanation goes to stderr alone, and that
// nothing else is printed.
TEST_P(HexRefusals, ConsoleMessageAndOneLineOnStderr) {
  const RefusalCase& c = GetParam();
  ProgramDir dir(c.program);
  // Written as prog.hex although the argument below is just "prog": the program adds the extension
  // itself, and its messages show the full name.
  dir.write("prog.hex", c.file);
  // The chip has to match the program, since each of them knows its own memory areas. A line of
  // input lies ready, but the expected output holds no prompt: the file is refused before any
  // question is put to the user.
  const RunResult r = dir.run_on(c.program == Program::movaf84 ? "pic16f84" : "pic12c509", {"prog"},
                                 "1\n", "", c.env);
  // The timer line is printed before the file is refused, so it belongs to the expected output of
  // every case, in the language the case runs in.
  const std::string timer_base =
      c.env.empty() ? "タイマー基準値 ------ [   100 ]\n" : "Timer base ----- [   100 ]\n";
  const std::string expected_banner =
      c.env.empty() ? banner(c.program)
                    : "PIC16F84 serial port programmer   version 0.02\n(C) mova contributors\n\n";
  // Nothing stands between the timer line and the message. The line with the file name that a
  // successful load prints must therefore be missing.
  EXPECT_EQ(r.out, expected_banner + timer_base + c.message + "\n");
  EXPECT_EQ(r.err, c.err);
  // The exit status lets a script notice the refusal without reading either text.
  EXPECT_EQ(r.status, 1);
}

// The addresses in the texts follow from the records. 07F8 is word 03FCH, and eight words from
// there end at 0403H, past 03FFH. Length 12 (hex) is nine words, so 2000H runs to 2008H, one
// beyond 2007H. For descending records the text gives the last word used, 0008H, not the next free
// one. Length 04 promises two words, so a line that stops after 0428 is cut at the first character
// of the second. A NUL byte is shown as "?", and the overlong line has 259 characters against a
// limit of 254.
INSTANTIATE_TEST_SUITE_P(
    EveryFault, HexRefusals,
    testing::Values(
        RefusalCase{"NoColon", Program::movaf84, "; blink, version 2\r\n:00000001FF\r\n",
                    "’：’が有りません！",
                    f84 + "1行目: \"; blink, version 2\": 行が ':' で始まっていません"
                          "（ＨＥＸファイルのレコードはどれも ':' で始まります）\n"},
        // A NUL byte ends a line for the reader, as its end does.
        RefusalCase{"CutInLength", Program::movaf84, std::string(":0") + '\0' + "0000000000000\r\n",
                    "ファイル異常：０１；",
                    f84 + "1行目: \":0?0000000000000\": 長さの欄（２〜３桁目）の途中で行が"
                          "終わっています\n"},
        RefusalCase{"RecordWithoutDataFirst", Program::movaf84, ":00000000000000\r\n",
                    "書き込みデータが有りません！",
                    f84 + "1行目: \":00000000000000\": データの無いレコード（長さ００か０１）が"
                          "データより先に有ります。書き込むものが有りません\n"},
        RefusalCase{"CutInAddress", Program::movaf84, std::string(":0200") + '\0' + "000428D2\r\n",
                    "ファイル異常：０２；",
                    f84 + "1行目: \":0200?000428D2\": アドレスの欄（４〜７桁目）の途中で行が"
                          "終わっています\n"},
        RefusalCase{"Descending", Program::movaf84, ":020010000428C2\r\n:020000000428D2\r\n",
                    "ファイル異常：０３；",
                    f84 + "2行目: \":020000000428D2\": バイトアドレス 0000H（ワード 0000H）が"
                          "前のレコードの終わり（ワード 0008H）より前です。レコードはアドレスの"
                          "昇順に、重ならずに並んでいなければなりません\n"},
        RefusalCase{"ByteAddressFrom8000H", Program::movaf84, ":02800000042852\r\n",
                    "ファイル異常：０３；",
                    f84 + "1行目: \":02800000042852\": バイトアドレス 8000H は 8000H 以上で、"
                          "どのメモリ領域にも入りません\n"},
        RefusalCase{"OutsideTheMap", Program::movaf84, ":02440000042896\r\n",
                    "ファイル異常：０４；",
                    f84 + "1行目: \":02440000042896\": ワードアドレス 2200H（バイトアドレス "
                          "4400H）はこのチップのどのメモリ領域にも入りません\n"},
        RefusalCase{"FiveIdWords", Program::mova509,
                    ":02080000010000\r\n:0A080200020003000400050006000000\r\n",
                    "ファイル異常：０５Ａ；",
                    c509 + "2行目: \":0A080200020003000400050006000000\": ＩＤワードのレコードに 5 "
                           "ワード有ります。ＩＤワードは４つです\n"},
        RefusalCase{"BeyondTheConfigArea", Program::movaf84,
                    ":02400000010000\r\n:02401000010000\r\n", "ファイル異常：０５；",
                    f84 +
                        "2行目: \":02401000010000\": ワードアドレス 2008H（バイトアドレス "
                        "4010H）はＩＤ・コンフィグ領域より先で、次の領域の始まりでもありません\n"},
        RefusalCase{"TwoConfigWords", Program::mova509,
                    ":021FFE00FF0F00\r\n:04200000FF0FFF0F00\r\n", "ファイル異常：０６Ａ；",
                    c509 + "2行目: \":04200000FF0FFF0F00\": コンフィグワードのレコードに 2 "
                           "ワード有ります。１ワードだけです\n"},
        RefusalCase{"BeyondTheDataEeprom", Program::movaf84,
                    ":02420000010000\r\n:02428000010000\r\n", "ファイル異常：０６；",
                    f84 + "2行目: \":02428000010000\": ワードアドレス 2140H（バイトアドレス "
                          "4280H）は最後のメモリ領域より先です\n"},
        RefusalCase{"CutAtTheFirstCharacterOfAWord", Program::movaf84, ":040000000428\r\n",
                    "ファイル異常：０７；",
                    f84 + "1行目: \":040000000428\": 2番目のデータワードの1文字目で行が終わって"
                          "います。レコードが長さの欄（2 ワード）より短いです\n"},
        RefusalCase{"CutAtTheSecondCharacter", Program::movaf84, ":0400000004280\r\n",
                    "ファイル異常：０８；",
                    f84 + "1行目: \":0400000004280\": 2番目のデータワードの2文字目で行が終わって"
                          "います。レコードが長さの欄（2 ワード）より短いです\n"},
        RefusalCase{"CutAtTheThirdCharacter", Program::movaf84, ":04000000042800\r\n",
                    "ファイル異常：０９；",
                    f84 + "1行目: \":04000000042800\": 2番目のデータワードの3文字目で行が終わって"
                          "います。レコードが長さの欄（2 ワード）より短いです\n"},
        RefusalCase{"CutAtTheFourthCharacter", Program::movaf84, ":040000000428000\r\n",
                    "ファイル異常：１０；",
                    f84 + "1行目: \":040000000428000\": 2番目のデータワードの4文字目で行が終わって"
                          "います。レコードが長さの欄（2 ワード）より短いです\n"},
        RefusalCase{"PastTheProgramMemory", Program::movaf84, ":1007F800" + words_16 + "F9\r\n",
                    "ファイル異常：１１；",
                    f84 +
                        "1行目: \":1007F80000000000000000000000000000000000...\": レコード（ワード "
                        "03FCH〜0403H）がプログラムメモリの終わり（03FFH）を越えています\n"},
        RefusalCase{"PastTheConfigArea", Program::movaf84,
                    ":12400000" + std::string(36, '0') + "AE\r\n", "ファイル異常：１２；",
                    f84 +
                        "1行目: \":1240000000000000000000000000000000000000...\": レコード（ワード "
                        "2000H〜2008H）がＩＤ・コンフィグ領域の終わり（2007H）を越えています\n"},
        RefusalCase{"PastTheDataEeprom", Program::movaf84, ":04427E000100020033\r\n",
                    "ファイル異常：１３；",
                    f84 + "1行目: \":04427E000100020033\": レコード（ワード 213FH〜2140H）が"
                          "データＥＥＰＲＯＭの終わり（213FH）を越えています\n"},
        RefusalCase{"PastTheConfigWord", Program::mova509, ":041FFE00FF0FFF0FD1\r\n",
                    "ファイル異常：１３；",
                    c509 + "1行目: \":041FFE00FF0FFF0FD1\": レコード（ワード 0FFFH〜1000H）が"
                           "コンフィグワードの終わり（0FFFH）を越えています\n"},
        RefusalCase{"LineTooLong", Program::movaf84, ":02000000" + std::string(250, '0') + "\r\n",
                    "１行のデータが長すぎます！",
                    f84 + "1行目: \":0200000000000000000000000000000000000000...\": 行が２５４文字"
                          "より長いです\n"},
        RefusalCase{"CrWithoutLf", Program::movaf84, ":020000000428D2\r:00000001FF\r\n",
                    "ＬＦコードが有りません！",
                    f84 + "1行目: \":020000000428D2\": ＣＲの後にＬＦが有りません（行の終わりは"
                          "ＣＲ ＬＦかＬＦです）\n"},
        RefusalCase{"EmptyFile", Program::movaf84, "", "書き込みデータが有りません！",
                    f84.substr(0, f84.size() - 1) + ": ファイルが空です\n"},
        RefusalCase{"EndRecordOnly", Program::movaf84, ":00000001FF\r\n",
                    "書き込みデータが有りません！",
                    f84 + "1行目: \":00000001FF\": １１文字以下の行（終わりのレコードか空行）で"
                          "読み込みが終わり、その前にデータのレコードが有りません\n"},
        // gpasm's default output: its first record sets the upper address
        // and is read as a word at 0, so the first program record overlaps it.
        RefusalCase{"Inhx32FromGpasm", Program::movaf84, inhx32, "ファイル異常：０３；",
                    f84 +
                        "2行目: \":10000000831606108312013086068C018C0B06289D\": バイトアドレス "
                        "0000H（ワード 0000H）が前のレコードの終わり（ワード 0000H）より前です。"
                        "レコードはアドレスの昇順に、重ならずに並んでいなければなりません" +
                        gpasm_hint + "\n"},
        RefusalCase{"Inhx32InEnglish",
                    Program::movaf84,
                    inhx32,
                    "File error: 03",
                    "movaf84: prog.hex line 2: \":10000000831606108312013086068C018C0B06289D\": "
                    "byte address 0000H (word 0000H) lies before the end of the records before "
                    "it (word 0000H): records must come in ascending order, without overlap; the "
                    "file is in the 32-bit form (INHX32; line 1 is an extended linear address "
                    "record), and these programs read the 8-bit merged form (INHX8M), which "
                    "gpasm -a inhx8m writes\n",
                    {{"LANGUAGE", "en"}}}),
    CaseName{});

}  // namespace
}  // namespace mova::test
