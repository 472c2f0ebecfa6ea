// What real adapters do, rehearsed on the virtual port: one pulled out in
// the middle of a run, one that takes a millisecond per line change; and
// what the chip tells a programmer that breaks the protocol or sends a
// command the chip does not know.
#include <gtest/gtest.h>

#include <map>

#include "tests/f84/hex_words.h"
#include "tests/support/vcd.h"
#include "tests/vport/vport_blackbox.h"

namespace mova::test::vport {
namespace {

// The adapter goes at the 50221st modem-control call (221 of them read the
// device ID before the write), in the middle of the program pass: one message, status 3, the lines low, the chip image whole,
// and every word the progress passed over written; nothing after it.
TEST(VportFaults, AdapterPulledOutInTheProgramPass) {
  VportDir dir;
  dir.write("full.hex", full_f84_hex());
  RunSpec spec = under_vport({"--chip=pic16f84", "--image=chip.hex", "--strict", "--clock=virtual",
                              "--unplug-after=50221", "--trace=lines.vcd"},
                             movaf84({"full"}, {}, "1\n"));
  const RunResult r = dir.run(spec);
  EXPECT_EQ(r.status, 3);
  expect_timed_text(
      r.err,
      "movaf84: the serial port /dev/ttyMOVA0 failed (TIOCMGET: Input/output error); the "
      "run is stopped\n"
      "mova-vport: 50221 modem-control calls, 50128 line changes (by 46052 calls), 4167 line "
      "reads, 4541248 us with the port open, 0 protocol violations, virtual clock (sleeps asked for 3980862 us), "
      "unplugged at call 50221\n");
  const std::string shown = "[ 0128H ]\r\n";
  EXPECT_TRUE(r.out.ends_with(shown)) << "the last word the program pass began";
  EXPECT_EQ(r.out.find("書き込み完了"), std::string::npos);

  const std::map<int, std::uint16_t> file = f84::hex_words(dir.read("full.hex"));
  const std::map<int, std::uint16_t> chip = f84::hex_words(dir.read("chip.hex"));
  EXPECT_EQ(chip.size(), 1024u + 4 + 1 + 64) << "the image holds every cell";
  for (const auto& [address, word] : chip) {
    if (address < 0x128) {
      EXPECT_EQ(word, file.at(address)) << std::hex << address;
    } else if (address > 0x128) {
      EXPECT_EQ(word, address >= 0x2100 ? 0xFF : 0x3FFF) << std::hex << address;
    }
  }
  const auto last = parse_vcd(dir.read("lines.vcd")).final_values();
  EXPECT_EQ(last.at("clock"), '0');
  EXPECT_EQ(last.at("data"), '0');
  EXPECT_EQ(last.at("vpp"), '0');
}

// A millisecond per line change, as on a USB adapter: the program warns of
// the slow port before its first question, let alone its first write.
TEST(VportFaults, SlowPortWarnedOfBeforeAnythingIsWritten) {
  VportDir dir;
  dir.write("small.hex", test_file("f84/fixtures/small.hex"));
  RunSpec spec;
  spec.program = vport_path();
  spec.args = {"--chip=pic16f84",        "--latency=1000", "--clock=virtual", "--", "/bin/sh", "-c",
               "exec \"$0\" small 2>&1", movaf84_path()};
  spec.input = "1\n";
  const RunResult r = dir.run(spec);
  EXPECT_EQ(r.status, 0);
  const std::size_t warning = r.out.find(
      "movaf84: warning: each line change on /dev/ttyMOVA0 takes about 1.00 ms, so a full chip "
      "(1024 words written and verified) will take about 5 minutes instead of about 13 "
      "seconds\n");
  ASSERT_NE(warning, std::string::npos) << r.out;
  EXPECT_LT(warning, r.out.find("書き込み実行は"));
}

// A hand-driven programmer that lowers CLOCK and changes DATA in one
// TIOCMSET: a setup-and-hold violation, which --strict makes the end of the
// port and of the run (status 4).
TEST(VportFaults, SetupAndHoldViolationStopsAStrictPort) {
  VportDir dir;
  const RunResult r =
      dir.run(under_vport({"--chip=pic16f84", "--strict", "--clock=virtual"},
                          probe({"open", "set:-", "brk:on", "wait:100", "set:DTR,RTS", "wait:10",
                                 "set:-", "get", "close"})));
  EXPECT_EQ(r.status, 4);
  EXPECT_EQ(r.out,
            "open: ok\nset:-: ok\nbrk:on: ok\nwait:100: ok\nset:DTR,RTS: ok\nwait:10: ok\n"
            "set:-: EIO\nget: EIO\nclose: ok\n");
  expect_timed_text(
      r.err,
      "sim: protocol violation at 113 us: DATA changed at the same instant as CLOCK fell in "
      "a command (setup and hold time 100 ns each)\n"
      "mova-vport: --strict: the port stops at the first protocol violation; every later "
      "modem-control call fails (EIO)\n"
      "mova-vport: 5 modem-control calls, 8 line changes (by 4 calls), 0 line reads, 114 us with the "
      "port open, 1 protocol violation, virtual clock (sleeps asked for 0 us), stopped by "
      "--strict\n");
}

// Command 0x18 clocked by hand into a PIC16F84, which only the 16F84A
// knows, twice: one note with its time, and no stop even with --strict.
TEST(VportFaults, UnimplementedCommandIsANoteOncePerCode) {
  std::vector<std::string> steps = {"open", "set:-", "brk:on", "wait:100"};
  for (int round = 0; round < 2; ++round) {
    for (int bit = 0; bit < 6; ++bit) {
      const bool one = ((0x18 >> bit) & 1) != 0;
      steps.insert(steps.end(), {one ? "set:DTR" : "set:-", one ? "set:DTR,RTS" : "set:RTS",
                                 "wait:2", one ? "set:DTR" : "set:-", "wait:2", "set:-"});
    }
    steps.push_back("wait:10");
  }
  steps.push_back("close");
  VportDir dir;
  const RunResult r =
      dir.run(under_vport({"--chip=pic16f84", "--strict", "--clock=virtual"}, probe(steps)));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out.find("EIO"), std::string::npos) << r.out;
  expect_timed_text(
      r.err,
      "sim: note at 146 us: the pic16f84 does not implement command 0x18 and ignores it\n"
      "mova-vport: 50 modem-control calls, 36 line changes (by 34 calls), 0 line reads, 218 us with the "
      "port open, 0 protocol violations, virtual clock (sleeps asked for 0 us)\n");
}

}  // namespace
}  // namespace mova::test::vport
