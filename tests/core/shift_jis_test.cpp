// On a Shift_JIS console the programs print Shift_JIS.
#include <gtest/gtest.h>
#include <iconv.h>

#include <clocale>
#include <cstdlib>

#include "tests/support/blackbox.h"
#include "tests/support/program_dir.h"
#include "tests/support/transcripts.h"

namespace mova::test {
namespace {

std::string to_cp932(const std::string& utf8) {
  iconv_t cd = iconv_open("CP932", "UTF-8");
  std::string in = utf8;
  // Twice the input is more than enough: kana and kanji shrink from three bytes to two, and ASCII
  // stays at one.
  std::string out(in.size() * 2, '\0');
  char* in_ptr = in.data();
  char* out_ptr = out.data();
  std::size_t in_left = in.size();
  std::size_t out_left = out.size();
  EXPECT_NE(iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left), static_cast<std::size_t>(-1));
  iconv_close(cd);
  // iconv lowers out_left by what it wrote, so this cuts off the unused zero bytes.
  out.resize(out.size() - out_left);
  return out;
}

constexpr const char* locale = "ja_JP.SJIS";

bool shift_jis_locale_installed() {
  const bool installed = std::setlocale(LC_CTYPE, locale) != nullptr;
  std::setlocale(LC_CTYPE, "C");
  return installed;
}

// Where the locale must be there (CI makes it, and says so through
// MOVA_REQUIRE_SHIFT_JIS), its absence fails the test instead of skipping it.
bool shift_jis_required() { return std::getenv("MOVA_REQUIRE_SHIFT_JIS") != nullptr; }

#define SKIP_WITHOUT_SHIFT_JIS()                                                                 \
  if (!shift_jis_locale_installed()) {                                                           \
    if (shift_jis_required()) FAIL() << "locale " << locale << " is required and not installed"; \
    GTEST_SKIP() << "locale " << locale << " is not installed (localedef -i ja_JP -f SHIFT_JIS " \
                 << locale << ")";                                                               \
  }

TEST(ShiftJis, UsageScreenIsConvertedOnAShiftJisLocale) {
  SKIP_WITHOUT_SHIFT_JIS();
  Scratch dir;
  const RunResult utf8 = dir.run(movaf84({}));
  const RunResult sjis = dir.run(movaf84({}, {{"LC_ALL", locale}}));
  EXPECT_EQ(sjis.out, to_cp932(utf8.out));
  // Without this, a screen of plain ASCII would pass the comparison above with no conversion done.
  EXPECT_NE(sjis.out, utf8.out);
  EXPECT_EQ(sjis.status, 2);
}

// The lines on stderr that speak the user's language are in the console's
// encoding too; the file name and the record are shown as they are.
TEST(ShiftJis, StderrLinesAreConverted) {
  SKIP_WITHOUT_SHIFT_JIS();
  ProgramDir dir(Program::movaf84);
  dir.write("prog.hex", ":02440000042896\r\n");
  dir.write("mova.ini", "50\r\n");
  const RunResult utf8 = dir.run_on("pic16f84", {"prog"});
  const RunResult sjis = dir.run_on("pic16f84", {"prog"}, "", "", {{"LC_ALL", locale}});
  EXPECT_EQ(sjis.err, to_cp932(utf8.err));
  // Makes sure the message about the record is really there, so that two empty outputs cannot pass
  // as equal.
  EXPECT_NE(utf8.err.find("prog.hex 1行目: \":02440000042896\": "), std::string::npos);
  EXPECT_NE(sjis.err, utf8.err);
}

}  // namespace
}  // namespace mova::test
