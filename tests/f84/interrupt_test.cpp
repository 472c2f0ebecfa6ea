// Ctrl-C in the middle of a real-time programming run.
#include <gtest/gtest.h>

#include <csignal>

#include "tests/f84/f84_blackbox.h"
#include "tests/f84/hex_words.h"
#include "tests/support/vcd.h"

namespace mova::test::f84 {
namespace {

TEST(F84Interrupt, SigintDuringProgrammingLeavesLinesLowAndImageWhole) {
  ChipDir dir({"small.hex"});
  RunSpec spec = movaf84({"small"},
                         {{"MOVA_PORT", "sim:chip=pic16f84,image=chip.hex,strict,realtime"},
                          {"MOVA_TRACE", "trace.vcd"}},
                         "1\n");
  // Interrupted in the middle of the program pass.
  spec.signal = SIGINT;
  spec.signal_after_output = "プログラムコード書き込み";
  spec.signal_after_ms = 100;
  const RunResult r = dir.run(spec);
  EXPECT_EQ(r.status, 130);
  EXPECT_NE(r.out.find("プログラムコード書き込み"), std::string::npos);
  EXPECT_EQ(r.out.find("プログラムデータ書き込み完了"), std::string::npos);

  const Vcd trace = parse_vcd(dir.read("trace.vcd"));
  const auto lines = trace.final_values();
  EXPECT_EQ(lines.at("clock"), '0');
  EXPECT_EQ(lines.at("data"), '0');
  EXPECT_EQ(lines.at("vpp"), '0');

  // Every area of the chip is in the file, which ends with its end record.
  const std::string image = dir.read("chip.hex");
  EXPECT_EQ(image.substr(image.size() - 13), ":00000001FF\r\n");
  const auto words = hex_words(image);
  for (int address : {0x0000, 0x03FF, 0x2000, 0x2007, 0x2100, 0x213F}) {
    EXPECT_TRUE(words.count(address)) << std::hex << address;
  }
}

}  // namespace
}  // namespace mova::test::f84
