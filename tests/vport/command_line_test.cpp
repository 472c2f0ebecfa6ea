// mova-vport's command line: what it refuses, before anything starts.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "core/package_version.h"
#include "sim/chip_models.h"

#include "tests/vport/vport_blackbox.h"
#include "tests/support/case_name.h"
#include "tests/support/scratch_nodes.h"

namespace mova::test::vport {
namespace {

using test::PrintTo;

struct RefusalCase {
  const char* name;
  std::vector<std::string> args;
  int status;
  std::string err;
};

class Refusal : public ::testing::TestWithParam<RefusalCase> {};

// Each row gets a folder of its own, so a file left by one case cannot show up in another.
TEST_P(Refusal, ToldOnStderrAndNothingRuns) {
  const RefusalCase& c = GetParam();
  VportDir dir;
  RunSpec spec;
  spec.program = vport_path();
  spec.args = c.args;
  const RunResult r = dir.run(spec);
  EXPECT_EQ(r.status, c.status);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, c.err);
  // mova.ini is there from the start; any other name, such as an image, would have been made by
  // the refused run.
  EXPECT_EQ(dir.files(), std::vector<std::string>{"mova.ini"});
}

INSTANTIATE_TEST_SUITE_P(
    Vport, Refusal,
    ::testing::Values(
        RefusalCase{"no_command",
                    {"--chip=pic16f84"},
                    2,
                    "mova-vport: no command to run with the virtual port (mova-vport --help "
                    "lists the options)\n"},
        RefusalCase{"unknown_option",
                    {"--speed=9600", "--", "true"},
                    2,
                    "mova-vport: unknown option --speed (mova-vport --help lists the options)\n"},
        RefusalCase{"option_twice",
                    {"--strict", "--strict", "true"},
                    2,
                    "mova-vport: --strict is given twice (mova-vport --help lists the options)\n"},
        RefusalCase{"flag_with_value",
                    {"--strict=yes", "true"},
                    2,
                    "mova-vport: --strict takes no value (mova-vport --help lists the options)\n"},
        RefusalCase{"unknown_flag",
                    {"--verbose", "true"},
                    2,
                    "mova-vport: unknown option --verbose (mova-vport --help lists the options)\n"},
        RefusalCase{"call_cost",
                    {"--call-cost=-1", "true"},
                    2,
                    "mova-vport: --call-cost= takes microseconds from 0 to 1000000 (mova-vport "
                    "--help lists the options)\n"},
        RefusalCase{"clock",
                    {"--clock=fast", "true"},
                    2,
                    "mova-vport: --clock= takes wall or virtual (mova-vport --help lists the "
                    "options)\n"},
        RefusalCase{"latency",
                    {"--latency=1ms", "true"},
                    2,
                    "mova-vport: --latency= takes microseconds from 0 to 10000000 (mova-vport "
                    "--help lists the options)\n"},
        RefusalCase{"unplug_zero",
                    {"--unplug-after=0", "true"},
                    2,
                    "mova-vport: --unplug-after= takes a count of modem-control calls from 1 "
                    "(mova-vport --help lists the options)\n"},
        RefusalCase{"relative_path",
                    {"--path=ttyS9", "true"},
                    2,
                    "mova-vport: --path= takes an absolute path, shorter than 256 bytes "
                    "(mova-vport --help lists the options)\n"},
        RefusalCase{"comma",
                    {"--chip=pic16f84", "--image=a,b.hex", "true"},
                    2,
                    "mova-vport: --image=a,b.hex: a comma cannot be passed on to the simulator "
                    "(mova-vport --help lists the options)\n"},
        // The simulator's own checks of its keys, before the command starts: faults of
        // the command line too.
        RefusalCase{"chip",
                    {"--chip=pic16f628", "true"},
                    2,
                    "mova-vport: chip= takes one of: " + sim::chip_model_list() + ", none\n"},
        RefusalCase{"pulses_zero",
                    {"--chip=pic12c509", "--pulses=0", "true"},
                    2,
                    "mova-vport: pulses= takes a number from 1 to 100\n"},
        RefusalCase{"image_without_chip",
                    {"--image=chip.hex", "true"},
                    2,
                    "mova-vport: image= needs a chip in the socket, not chip=none\n"},
        RefusalCase{"osccal_on_a_14_bit_chip",
                    {"--chip=pic16f84", "--osccal=0xC40", "true"},
                    2,
                    "mova-vport: osccal= is for the 12-bit models (pic12c508, pic12c509, "
                    "pic12f508, pic12f509), not the pic16f84\n"},
        RefusalCase{"command_not_found",
                    {"--", "/nonexistent/program"},
                    127,
                    "mova-vport: cannot run /nonexistent/program: No such file or directory\n"
                    "mova-vport: 0 modem-control calls, 0 line changes (by 0 calls), 0 line "
                    "reads, 0 us with the port open, 0 protocol violations; the command never "
                    "opened the port\n"}),
    [](const auto& p) { return std::string(p.param.name); });

// --help, -h and --version print and exit, whatever follows them.
TEST(Vport, HelpAndVersionPrintAndExit) {
  // The last list also names a command, which must not change the outcome.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--help"}, {"-h"}, {"--version"}, {"-h", "--", "movaf84"}}) {
    VportDir dir;
    RunSpec spec;
    spec.program = vport_path();
    spec.args = args;
    const RunResult r = dir.run(spec);
    EXPECT_EQ(r.status, 0) << args[0];
    if (args[0] == "--version") {
      // The macro has to expand to a string literal, as it is joined to its neighbours at compile
      // time.
      EXPECT_EQ(r.out, "mova-vport (mova) " MOVA_PACKAGE_VERSION "\n");
    } else {
      // Only the first line and one option are matched, so other help text can change without
      // touching this test.
      EXPECT_TRUE(r.out.starts_with("usage: mova-vport [OPTION]... [--] COMMAND [ARG]...\n"))
          << r.out;
      EXPECT_NE(r.out.find("  --read-cost=NS"), std::string::npos);
    }
    // A command that was started would leave mova-vport's summary on stderr even if it never
    // opened the port, so empty stderr shows that none was.
    EXPECT_EQ(r.err, "") << args[0];
    EXPECT_EQ(dir.files(), std::vector<std::string>{"mova.ini"});
  }
}

// Output that cannot be written is a failure, told once.
TEST(Vport, HelpOnAFullDeviceFails) {
  VportDir dir;
  const std::string full = dir.file("full").string();
  // The reason is empty when the node was made; otherwise, as without root, the test is skipped
  // rather than failed.
  if (const std::string why = make_full_device(full); !why.empty()) {
    GTEST_SKIP() << "needs its own device node: " << why;
  }
  for (const char* option : {"--help", "--version"}) {
    RunSpec spec;
    spec.program = vport_path();
    spec.args = {option};
    // The redirection belongs in the child: done here, it would take away the test runner's own
    // standard output.
    spec.child_setup = [full] {
      // This open succeeds, because the device refuses only writes. The program therefore meets
      // the error when its output is really written, which for buffered output may be as late as
      // the flush.
      const int fd = ::open(full.c_str(), O_WRONLY);
      ::dup2(fd, 1);
      ::close(fd);
    };
    const RunResult r = dir.run(spec);
    // Status 1 keeps failed output apart from the 2 of a faulty command line.
    EXPECT_EQ(r.status, 1) << option;
    EXPECT_EQ(r.err, "mova-vport: standard output cannot be written: No space left on device\n");
  }
}

// The image is made only when the chip is used: a command that never
// reaches the chip, or never runs, leaves no new file.
TEST(Vport, ImageIsMadeOnlyWhenTheChipIsUsed) {
  // The three runs share one folder and one image name, so their order matters: the folder is
  // checked after the two that must leave no image and before the one that makes it.
  VportDir dir;
  // Opening and closing the port is not yet use of the chip, although a chip and an image are
  // named.
  const RunResult opened =
      dir.run(under_vport({"--chip=pic16f84", "--image=new.hex"}, probe({"open", "close"})));
  EXPECT_EQ(opened.status, 0);
  // No file called missing was put in the folder, so movaf84 gives up with its own status 2, which
  // mova-vport passes on.
  const RunResult missing = dir.run(under_vport({"--chip=pic16f84", "--image=new.hex"},
                                                movaf84({"/a", "missing"})));
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(dir.files(), std::vector<std::string>{"mova.ini"});
  // set:- lowers DTR and RTS, and this single modem-control call between open and close is enough
  // for the image to be made.
  const RunResult used = dir.run(
      under_vport({"--chip=pic16f84", "--image=new.hex"}, probe({"open", "set:-", "close"})));
  EXPECT_EQ(used.status, 0);
  // The list of words is empty because the probe programmed nothing.
  expect_f84_image(dir.read("new.hex"), {});
}

}  // namespace
}  // namespace mova::test::vport
