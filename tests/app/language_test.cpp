// The language of the console follows the locale as gettext chooses it
// (LANGUAGE, LC_ALL, LC_MESSAGES, LANG): English where an English locale or
// LANGUAGE=en names it, Japanese, byte for byte as ever, everywhere else.
// Each run's environment is the harness's PATH with exactly these variables.
#include <gtest/gtest.h>
#include <locale.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "app/message_catalogs.h"
#include "tests/support/blackbox.h"
#include "tests/support/case_name.h"
#include "tests/support/program_dir.h"

namespace mova::test {
namespace {

using test::PrintTo;

enum class Language { japanese, english };

struct LanguageCase {
  std::string name;
  std::map<std::string, std::string> env;  // LC_ALL "" leaves it unset in effect
  Language language;
  std::string needs_locale = "";  // skipped where this locale is not installed
};

bool locale_installed(const std::string& name) {
  const locale_t locale = newlocale(LC_ALL_MASK, name.c_str(), nullptr);
  if (locale == nullptr) return false;
  freelocale(locale);
  return true;
}

class LocaleChoosesLanguage : public testing::TestWithParam<LanguageCase> {};

TEST_P(LocaleChoosesLanguage, UsageScreen) {
  const LanguageCase& c = GetParam();
  if (!c.needs_locale.empty() && !locale_installed(c.needs_locale)) {
    GTEST_SKIP() << "locale " << c.needs_locale << " is not installed (see .ci/run)";
  }
  Scratch dir;
  const RunResult r = dir.run(mova509({}, c.env));
  const char* expected = c.language == Language::english ? "c509/transcripts/en/usage_1.txt"
                                                         : "c509/transcripts/usage.txt";
  EXPECT_EQ(r.out, test_file(expected));
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 2);
}

const LanguageCase cases[] = {
    {"c", {{"LC_ALL", "C"}}, Language::japanese},
    {"posix", {{"LC_ALL", "POSIX"}}, Language::japanese},
    {"c_utf8", {{"LC_ALL", "C.UTF-8"}}, Language::japanese},
    {"ja_utf8", {{"LC_ALL", "ja_JP.UTF-8"}}, Language::japanese, "ja_JP.UTF-8"},
    // A Japanese desktop that falls back to English keeps Japanese.
    {"ja_then_en",
     {{"LC_ALL", ""}, {"LANG", "ja_JP.UTF-8"}, {"LANGUAGE", "ja:en"}},
     Language::japanese,
     "ja_JP.UTF-8"},
    {"en_us", {{"LC_ALL", "en_US.UTF-8"}}, Language::english, "en_US.UTF-8"},
    {"en_gb_lang", {{"LC_ALL", ""}, {"LANG", "en_GB.UTF-8"}}, Language::english, "en_GB.UTF-8"},
    {"messages_over_lang",
     {{"LC_ALL", ""}, {"LANG", "en_US.UTF-8"}, {"LC_MESSAGES", "ja_JP.UTF-8"}},
     Language::japanese,
     "ja_JP.UTF-8"},
    {"all_over_messages",
     {{"LC_ALL", "en_US.UTF-8"}, {"LC_MESSAGES", "C"}},
     Language::english,
     "en_US.UTF-8"},
    {"language_en", {{"LC_ALL", "C.UTF-8"}, {"LANGUAGE", "en"}}, Language::english},
    {"language_en_us_list", {{"LC_ALL", "C.UTF-8"}, {"LANGUAGE", "fr:en_US"}}, Language::english},
    // LANGUAGE is not looked at in the C locale, as in every gettext program:
    // LANGUAGE=en alone, with no locale set, leaves the texts Japanese.
    {"language_en_alone", {{"LC_ALL", ""}, {"LANGUAGE", "en"}}, Language::japanese},
    {"language_en_in_c", {{"LC_ALL", "C"}, {"LANGUAGE", "en"}}, Language::japanese},
    {"no_catalog", {{"LC_ALL", "C.UTF-8"}, {"LANGUAGE", "de"}}, Language::japanese},
    {"not_installed", {{"LC_ALL", "xx_YY.UTF-8"}}, Language::japanese},
};

INSTANTIATE_TEST_SUITE_P(Runs, LocaleChoosesLanguage, testing::ValuesIn(cases), CaseName());

// A whole program-and-verify in the locales that keep Japanese is the
// transcript every other test of that run expects.
TEST(LocaleChoosesLanguage, JapaneseRunsUnchanged) {
  const std::map<std::string, std::string> environments[] = {
      {{"LC_ALL", "C"}},
      {{"LC_ALL", "C.UTF-8"}, {"LANGUAGE", "de"}},
      {{"LC_ALL", "ja_JP.UTF-8"}},
  };
  for (const auto& env : environments) {
    SCOPED_TRACE(env.begin()->second);
    if (!locale_installed(env.begin()->second)) continue;
    ProgramDir dir(Program::movaf84, {"small.hex"});
    const RunResult r = dir.run_on("pic16f84", {"small"}, "1\n", "", env);
    EXPECT_EQ(r.out, expected_file(Program::movaf84, "transcripts/erase_program_half_1.txt"));
    EXPECT_EQ(r.status, 0);
  }
}

// On a Shift_JIS console an English screen is the same ASCII bytes.
TEST(LocaleChoosesLanguage, EnglishOnAShiftJisConsole) {
  if (!locale_installed("ja_JP.SJIS")) GTEST_SKIP() << "locale ja_JP.SJIS is not installed";
  Scratch dir;
  const RunResult r = dir.run(mova509({}, {{"LC_ALL", "ja_JP.SJIS"}, {"LANGUAGE", "en"}}));
  EXPECT_EQ(r.out, test_file("c509/transcripts/en/usage_1.txt"));
}

// A build tree's locale/ beside the program wins over an installed tree's
// share/locale, and either over the configured prefix's.
TEST(MessageCatalogDirectory, BesideTheProgramThenThePrefix) {
  Scratch dir;
  const auto catalog = [&](const std::string& under) {
    const std::filesystem::path path = dir.file(under) / "en/LC_MESSAGES/mova.mo";
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << "";
  };
  std::filesystem::create_directories(dir.file("bin"));
  const std::string program = (dir.path() / "bin/movaf84").string();
  const std::string fallback = message_catalog_directory(program);
  EXPECT_EQ(fallback.front(), '/');
  catalog("share/locale");
  EXPECT_EQ(message_catalog_directory(program), (dir.path() / "bin/../share/locale").string());
  catalog("bin/locale");
  EXPECT_EQ(message_catalog_directory(program), (dir.path() / "bin/locale").string());
  EXPECT_EQ(message_catalog_directory("movaf84"), fallback);
}

}  // namespace
}  // namespace mova::test
