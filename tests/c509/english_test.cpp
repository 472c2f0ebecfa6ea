// mova509 in English: the usage screen, a whole burn and verify, the
// configuration dialog, the calibration word shown, replaced and checked
// blank, a failing word, and a fault of each kind (command line, files, HEX
// file).
#include <gtest/gtest.h>

#include "tests/support/case_name.h"
#include "tests/support/english_runs.h"

namespace mova::test {
namespace {

using test::PrintTo;

class Mova509English : public testing::TestWithParam<EnglishCase> {};

TEST_P(Mova509English, WholeTranscripts) {
  run_english_case(Program::mova509, GetParam());
}

const EnglishCase cases[] = {
    {"usage", "none", {}, {{{}, "", 2}}},
    {"burn_verify",
     "pic12c509",
     {"prog509.hex"},
     {{{"prog509"}, "1\n", 0}, {{"/v", "prog509"}, "", 0}}},
    // A /MCLR answer of 2 asks all four again; then INTRC, /MCLR internal,
    // watchdog on, protection off, confirmed and written.
    {"config_dialog",
     "pic12c509",
     {"noconfig.hex"},
     {{{"noconfig"}, "2\n2\n1\n1\n2\n0\n1\n1\n1\n1\n", 0}}},
    {"calibration",
     "pic12c509",
     {"cal509.hex"},
     {{{"/e"}, "", 0}, {{"/d"}, "", 0}, {{"/cC40", "cal509"}, "1\n", 0}, {{"/r", "back"}, "", 0}}},
    {"burn_fails", "pic12c509", {"prog509.hex"}, {{{"prog509"}, "1\n", 1, "fail=0x003"}}},
    {"calibration_value", "none", {}, {{{"/c12x", "/c"}, "", 2}, {{"/c1234", "/8", "/8"}, "", 2}}},
    {"missing_input", "none", {}, {{{"/v", "prog"}, "", 2, "", "mova509: prog.hex: No such file or directory\n"}}},
    {"hex_cut",
     "none",
     {},
     {{{"prog"},
       "",
       1,
       "",
       "mova509: prog.hex line 1: \":04000000250C0\": the line ends in data word 2 at its "
       "character 2: the record is shorter than its length field says (2 words)\n"}},
     {{"prog.hex", ":04000000250C0\r\n"}}},
};

INSTANTIATE_TEST_SUITE_P(Runs, Mova509English, testing::ValuesIn(cases), CaseName());

}  // namespace
}  // namespace mova::test
