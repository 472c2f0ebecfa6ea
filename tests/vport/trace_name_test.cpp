// --trace= is checked as MOVA_TRACE is, before the command starts: the trace
// only ever replaces an older trace, never the chip image, a file of the
// command's, or anything that is not a regular file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/case_name.h"
#include "tests/support/scratch_nodes.h"
#include "tests/vport/vport_blackbox.h"

namespace mova::test::vport {
namespace {

using test::PrintTo;

// What the test itself puts at the trace name before the refused run. The values nothing and
// hex_file add no node, because the name is already there: mova.ini from VportDir, v3.hex from the
// first run, b2.hex from the test's own write.
enum class Made { nothing, hex_file, fifo, device, directory, link_to_hex };

struct TraceCase {
  const char* name;
  std::string trace;
  Made made;
  std::string reason;  // after "mova-vport: --trace=NAME "
};

class VportTraceName : public ::testing::TestWithParam<TraceCase> {};

// Each row gives a trace name that must not be replaced, then checks the status, the message and
// that no file in the directory changed.
TEST_P(VportTraceName, IsRefusedBeforeTheCommandStarts) {
  const TraceCase& c = GetParam();
  VportDir dir;
  dir.write("b2.hex", test_file("f84/fixtures/small.hex"));
  // The chip image exists: the run before this one made it.
  ASSERT_EQ(dir.run(under_vport({"--chip=pic16f84", "--image=v3.hex"},
                                probe({"open", "set:-", "close"})))
                .status,
            0);
  // Kept from before the refused run, to show at the end that the chip image is still the same.
  const std::string image = dir.read("v3.hex");
  std::vector<std::string> files = {"b2.hex", "mova.ini", "v3.hex"};
  switch (c.made) {
    case Made::fifo:
      ASSERT_EQ(make_fifo(dir.file(c.trace)), "");
      break;
    case Made::device:
      // Where the device node cannot be made, the row is skipped rather than failed.
      if (const std::string why = make_full_device(dir.file(c.trace)); !why.empty()) {
        GTEST_SKIP() << "the row needs its own node: " << why;
      }
      break;
    case Made::directory:
      ASSERT_EQ(::mkdir(dir.file(c.trace).c_str(), 0755), 0);
      break;
    case Made::link_to_hex:
      // The target is relative to the link, so it is the b2.hex of this scratch directory.
      ASSERT_EQ(::symlink("b2.hex", dir.file(c.trace).c_str()), 0);
      break;
    default:
      break;
  }
  // Only a node made above adds a name to the listing. The other rows name files already in the
  // list, and "./v3.hex" would not match a listed name at all.
  if (c.made != Made::nothing && c.made != Made::hex_file) files.push_back(c.trace);
  // The lists are compared in order: "pipe", added last, has to come before "v3.hex".
  std::sort(files.begin(), files.end());
  const RunResult r = dir.run(under_vport(
      {"--chip=pic16f84", "--image=v3.hex", "--clock=virtual", "--trace=" + c.trace},
      probe({"open", "close"})));
  EXPECT_EQ(r.status, 2);
  // A started probe would have printed a line for its first step, "open".
  EXPECT_EQ(r.out, "") << "the command never started";
  EXPECT_EQ(r.err, "mova-vport: --trace=" + c.trace + " " + c.reason + "\n");
  EXPECT_EQ(dir.files(), files);
  // For the link row this is the link's target, so a trace written through the link would show
  // here.
  EXPECT_EQ(dir.read("b2.hex"), test_file("f84/fixtures/small.hex"));
  EXPECT_EQ(dir.read("mova.ini"), "100\r\n");
  EXPECT_EQ(dir.read("v3.hex"), image);
}

const std::string not_regular = "is not a regular file; a trace only ever replaces a regular file";
const std::string no_trace =
    "is a file that holds no trace; a trace only ever replaces an older trace";

// "./v3.hex" and "v3.hex" differ as text but are one file, so that row fails if the names are
// compared only as they are spelt.
INSTANTIATE_TEST_SUITE_P(
    Vport, VportTraceName,
    ::testing::Values(
        TraceCase{"hex_file", "b2.hex", Made::hex_file, no_trace},
        TraceCase{"settings", "mova.ini", Made::nothing, no_trace},
        TraceCase{"link_to_a_hex_file", "lines.vcd", Made::link_to_hex, no_trace},
        TraceCase{"chip_image", "v3.hex", Made::nothing,
                  "names the chip image; choose another name for the trace"},
        TraceCase{"chip_image_by_another_path", "./v3.hex", Made::nothing,
                  "names the chip image; choose another name for the trace"},
        TraceCase{"fifo", "pipe", Made::fifo, not_regular},
        TraceCase{"device", "full", Made::device, not_regular},
        TraceCase{"directory", "lines", Made::directory, not_regular}),
    CaseName());

// An image that does not exist yet is the chip's name all the same; an
// older trace is replaced by the new one.
TEST(VportTraceName, NewImageIsRefusedAndAnOlderTraceReplaced) {
  VportDir dir;
  const RunResult refused = dir.run(under_vport(
      {"--chip=pic16f84", "--image=new.hex", "--trace=new.hex"}, probe({"open", "close"})));
  EXPECT_EQ(refused.status, 2);
  EXPECT_EQ(refused.err,
            "mova-vport: --trace=new.hex names the chip image; choose another name for the "
            "trace\n");
  // The refused run creates neither the image nor the trace.
  EXPECT_EQ(dir.files(), std::vector<std::string>{"mova.ini"});

  // The old text begins with $comment and a new trace with $version, so the last check tells a
  // replaced file from a kept one.
  dir.write("lines.vcd", "$comment an older trace $end\n");
  const RunResult r = dir.run(under_vport({"--chip=pic16f84", "--trace=lines.vcd"},
                                          probe({"open", "set:-", "close"})));
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(dir.read("lines.vcd").starts_with("$version mova line trace $end\n"));
}

}  // namespace
}  // namespace mova::test::vport
