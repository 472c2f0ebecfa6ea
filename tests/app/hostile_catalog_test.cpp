// A translation catalog is data from outside the program. One whose texts
// ask printf for other arguments than the code passes (a string for a
// number, a %n, one argument too many) must not be used: the original text
// is shown instead, and the run is the same run, on the console and on the
// chip. LANGUAGE names languages; an entry that is a path finds no catalog.
//
// Each case runs a copy of the program whose locale/ beside it holds the
// build's English catalog and catalogs made here with msgfmt (no -c).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "core/format_conversions.h"
#include "tests/support/blackbox.h"
#include "tests/support/case_name.h"
#include "tests/support/program_dir.h"

namespace mova::test {
namespace {

namespace fs = std::filesystem;
using test::PrintTo;

struct Entry {
  std::string id;
  std::string text;
};

std::string po_quoted(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '\n') {
      out += "\\n";
    } else if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// Compiles the entries as DIR/LANGUAGE/LC_MESSAGES/mova.mo.
void make_catalog(const fs::path& directory, const std::string& language,
                  const std::vector<Entry>& entries) {
  const fs::path folder = directory / language / "LC_MESSAGES";
  fs::create_directories(folder);
  const fs::path po = folder / "mova.po";
  {
    std::ofstream out(po);
    out << "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n";
    for (const Entry& e : entries) {
      out << "msgid " << po_quoted(e.id) << "\nmsgstr " << po_quoted(e.text) << "\n\n";
    }
  }
  const std::string command = std::string(MOVA_MSGFMT_PATH) + " -o '" +
                              (folder / "mova.mo").string() + "' '" + po.string() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

// A copy of the program in DIR/bin with the build's English catalog beside
// it; the catalog directory is DIR/bin/locale.
std::string copy_program(const Scratch& dir, const std::string& program) {
  const fs::path bin = dir.file("bin");
  fs::create_directories(bin / "locale/en/LC_MESSAGES");
  const fs::path built = program;
  fs::copy_file(built, bin / built.filename());
  fs::copy_file(built.parent_path() / "locale/en/LC_MESSAGES/mova.mo",
                bin / "locale/en/LC_MESSAGES/mova.mo");
  return (bin / built.filename()).string();
}

const std::string cal_line_id = "ＯＳＣ校正値 ---- [ %03xH ]\n\n";
const std::string code_line_id = "    code ----- [%5d] step\n";
const std::string id_line_id = "    ID data -- [%5d] Byt\n";

struct HostileCase {
  std::string name;
  std::vector<std::string> fixtures;
  std::vector<std::string> args;
  std::string input;
  std::vector<Entry> broken;
  // In English, the line the English catalog shows and the line shown
  // instead once the broken catalog comes first.
  std::vector<Entry> english_lines;
};

class HostileCatalog : public testing::TestWithParam<HostileCase> {};

// The same run with the good catalogs, in a directory of its own: what the
// run with the broken catalog must print and leave on the chip.
struct CatalogRun {
  RunResult result;
  std::string chip;
};

CatalogRun good_run(const HostileCase& c, const std::map<std::string, std::string>& env) {
  ProgramDir dir(Program::mova509, c.fixtures);
  CatalogRun run{dir.run_on("pic12c509", c.args, c.input, "", env), ""};
  run.chip = dir.read(dir.image_name());
  return run;
}

CatalogRun hostile_run(const HostileCase& c, const std::string& language,
                const std::map<std::string, std::string>& env) {
  ProgramDir dir(Program::mova509, c.fixtures);
  const std::string program = copy_program(dir, mova509_path());
  make_catalog(dir.file("bin/locale"), language, c.broken);
  std::map<std::string, std::string> full_env = env;
  full_env["MOVA_PORT"] = dir.chip_port("pic12c509");
  RunSpec spec;
  spec.program = program;
  spec.args = c.args;
  spec.env = full_env;
  spec.input = c.input;
  CatalogRun run{dir.run(spec), ""};
  run.chip = dir.read(dir.image_name());
  return run;
}

void expect_same_run(const CatalogRun& hostile, const CatalogRun& good, std::string expected_out) {
  EXPECT_EQ(hostile.result.out, expected_out);
  EXPECT_EQ(hostile.result.err, good.result.err);
  EXPECT_EQ(hostile.result.status, good.result.status);
  EXPECT_EQ(hostile.chip, good.chip);
}

// A Japanese catalog with broken texts: the run is the Japanese run.
TEST_P(HostileCatalog, JapaneseRunUnchanged) {
  const HostileCase& c = GetParam();
  const CatalogRun good = good_run(c, {});
  expect_same_run(hostile_run(c, "ja", {{"LANGUAGE", "ja"}}), good, good.result.out);
}

// A catalog ahead of English with broken texts: those lines are the
// original's, every other line stays English.
TEST_P(HostileCatalog, EnglishRunKeepsTheOriginalOfBrokenTexts) {
  const HostileCase& c = GetParam();
  const CatalogRun good = good_run(c, {{"LANGUAGE", "en"}});
  std::string expected = good.result.out;
  for (const Entry& line : c.english_lines) {
    const std::size_t at = expected.find(line.id);
    ASSERT_NE(at, std::string::npos) << line.id;
    expected.replace(at, line.id.size(), line.text);
  }
  expect_same_run(hostile_run(c, "fr", {{"LANGUAGE", "fr:en"}}), good, expected);
}

const HostileCase cases[] = {
    {"string_for_number",
     {},
     {"/e"},
     "",
     {{cal_line_id, "OSC %s ---- [ %03xH ]\n\n"}},
     {{"OSC calibration ---- [ c40H ]\n", "ＯＳＣ校正値 ---- [ c40H ]\n"}}},
    {"added_n_and_extra_argument",
     {"prog509.hex"},
     {"prog509"},
     "1\n",
     {{code_line_id, "    code ----- [%5d%n] words\n"},
      {id_line_id, "    ID data -- [%5d] %d %d %d words\n"}},
     {{"    code ----- [    8] words\n", "    code ----- [    8] step\n"},
      {"    ID data -- [    4] words\n", "    ID data -- [    4] Byt\n"}}},
};

INSTANTIATE_TEST_SUITE_P(Runs, HostileCatalog, testing::ValuesIn(cases), CaseName());

// LANGUAGE entries that are paths lead nowhere: a catalog planted outside
// the catalog directory is not read, and the names after them still count.
TEST(HostileCatalog, LanguagePathsFindNoCatalog) {
  struct PathCase {
    std::string language;
    std::string usage;
  };
  const PathCase path_cases[] = {
      {"../../planted", "c509/transcripts/usage.txt"},
      {"../../planted:en", "c509/transcripts/en/usage_1.txt"},
      {"..", "c509/transcripts/usage.txt"},
      {"", "c509/transcripts/usage.txt"},  // the planted catalog's absolute path
  };
  for (const PathCase& p : path_cases) {
    Scratch dir;
    const std::string program = copy_program(dir, mova509_path());
    const std::vector<Entry> planted = {{"\n ******* 使用法 ******* \n", "\nPLANTED\n"}};
    // DIR/bin/locale/../../planted, DIR/bin/locale/.., and DIR/planted.
    make_catalog(dir.path(), "planted", planted);
    make_catalog(dir.file("bin"), "", planted);
    const std::string language =
        p.language.empty() ? (dir.path() / "planted").string() : p.language;
    SCOPED_TRACE(language);
    RunSpec spec;
    spec.program = program;
    spec.env = {{"LANGUAGE", language}};
    const RunResult r = dir.run(spec);
    EXPECT_EQ(r.out, test_file(p.usage));
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 2);
  }
}

TEST(SameConversions, ArgumentsMustMatch) {
  struct Pair {
    const char* original;
    const char* translation;
    bool accepted;
  };
  const Pair pairs[] = {
      {"[%5d] step\n", "[%5d] words\n", true},
      {"[%5d] step\n", "[%d]\n", true},
      {"%04XH %04XH", "%04xH, %4XH", true},
      {"%5u", "%s", false},
      {"%5d", "%5d%n", false},
      {"%d", "%d %d", false},
      {"%d %s", "%s %d", false},
      {"%d %s", "%2$s %1$d", false},
      {"%d", "%ld", false},
      {"%s", "%.*s", false},
      {"%*d", "%*d", true},
      {"100%% done", "100%% fertig", true},
      {"no conversions", "keine %s", false},
      {"%d", "%d%", false},
      {"%d", "%q", false},
      {"a lone %", "plain", true},
      {"a lone %", "plain %d", false},
  };
  for (const Pair& p : pairs) {
    EXPECT_EQ(same_conversions(p.original, p.translation), p.accepted)
        << p.original << " -> " << p.translation;
  }
}

}  // namespace
}  // namespace mova::test
