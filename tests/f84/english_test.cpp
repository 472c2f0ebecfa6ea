// movaf84 in English: the screens a user meets, whole, from the usage screen
// to a program-and-verify, the configuration dialog, a read-out, an erase,
// and a fault of each kind (command line, files, HEX file).
#include <gtest/gtest.h>

#include "tests/support/case_name.h"
#include "tests/support/english_runs.h"

namespace mova::test {
namespace {

using test::PrintTo;

class Movaf84English : public testing::TestWithParam<EnglishCase> {};

TEST_P(Movaf84English, WholeTranscripts) {
  run_english_case(Program::movaf84, GetParam());
}

const EnglishCase cases[] = {
    {"usage", "none", {}, {{{}, "", 2}}},
    {"program_verify",
     "pic16f84",
     {"small.hex"},
     {{{"small"}, "1\n", 0}, {{"/v", "small"}, "", 0}}},
    // An oscillator answer of 4 asks all four again; then XT, power-up timer
    // on, watchdog off, protection off, confirmed and written.
    {"config_dialog",
     "pic16f84",
     {"noconfig.hex"},
     {{{"noconfig"}, "4\n0\n0\n1\n1\n0\n0\n1\n1\n1\n", 0}}},
    {"read_erase",
     "pic16f84",
     {"small.hex"},
     {{{"small"}, "1\n", 0}, {{"/r", "back"}, "", 0}, {{"/e"}, "1\n1\n", 0}}},
    {"write_fails", "pic16f84", {"small.hex"}, {{{"small"}, "1\n", 1, "fail=0x0004"}}},
    {"erase_fails",
     "pic16f84",
     {"small.hex"},
     {{{"small"}, "1\n", 0}, {{"/e"}, "1\n", 1, "fail=0x0004"}}},
    {"option_conflict", "none", {}, {{{"/a", "/c", "x"}, "", 2}}},
    {"file_names",
     "none",
     {},
     {{{"a", "b/c"},
       "",
       2,
       "",
       "movaf84: b/c: the name holds a directory; give only the name of a file in the current "
       "directory\n"}}},
    {"missing_input", "none", {}, {{{"prog"}, "", 2, "", "movaf84: prog.hex: No such file or directory\n"}}},
    {"output_exists", "none", {"small.hex"}, {{{"/r", "small"}, "", 2}}},
    {"hex_outside_map",
     "none",
     {},
     {{{"prog"},
       "",
       1,
       "",
       "movaf84: prog.hex line 1: \":02401000FF3F\": word address 2008H (byte address 4010H) "
       "lies in none of the chip's memory areas\n"}},
     {{"prog.hex", ":02401000FF3F\r\n"}}},
    {"hex_no_colon",
     "none",
     {},
     {{{"prog"},
       "",
       1,
       "",
       "movaf84: prog.hex line 1: \"x:020000000428D2\": the line does not begin with ':', as "
       "every record of a HEX file does\n"}},
     {{"prog.hex", "x:020000000428D2\r\n"}}},
};

INSTANTIATE_TEST_SUITE_P(Runs, Movaf84English, testing::ValuesIn(cases), CaseName());

}  // namespace
}  // namespace mova::test
