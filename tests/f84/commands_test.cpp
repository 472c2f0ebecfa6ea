// What movaf84 sends, read back from the line trace: the programming cycle
// command of each mode, and the locations that are never programmed.
#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

#include "tests/f84/command_trace.h"
#include "tests/f84/f84_blackbox.h"

namespace mova::test::f84 {
namespace {

std::vector<SentCommand> traced_run(const ChipDir& dir, const std::string& chip,
                                    std::vector<std::string> args, const std::string& input) {
  RunSpec spec = movaf84(std::move(args),
                         {{"MOVA_PORT", "sim:chip=" + chip + ",image=chip.hex,strict"},
                          {"MOVA_TRACE", "trace.vcd"}},
                         input);
  const RunResult r = dir.run(spec);
  EXPECT_EQ(r.status, 0);
  return sent_commands(parse_vcd(dir.read("trace.vcd")));
}

int count_code(const std::vector<SentCommand>& commands, std::uint8_t code) {
  return static_cast<int>(std::count_if(commands.begin(), commands.end(),
                                        [&](const SentCommand& c) { return c.code == code; }));
}

// /a: every word is written with 0x18; only the erase sequence, at the
// configuration word, keeps 8. The file's cells for 0x2004-0x2006 are never
// loaded or programmed; 0x2006 is only read, for the device ID, first of all.
TEST(F84Commands, F84aModeWritesWith18AndErasesWith8) {
  ChipDir dir({"reserved.hex", "small.hex"});
  for (const std::string file : {"reserved", "small"}) {
    SCOPED_TRACE(file);
    const auto sent = traced_run(dir, "pic16f84a", {"/a", file}, "1\n");
    const auto cycles = programming_cycles(sent);
    ASSERT_FALSE(cycles.empty());
    EXPECT_EQ(count_code(cycles, 8), 1);
    EXPECT_EQ(cycles.front().code, 8);
    EXPECT_EQ(cycles.front().counter, 0x2007);
    const auto first_read = std::find_if(sent.begin(), sent.end(),
                                         [](const SentCommand& c) { return c.code == 4; });
    ASSERT_NE(first_read, sent.end());
    EXPECT_EQ(first_read->counter, 0x2006);
    for (const SentCommand& c : sent) {
      EXPECT_FALSE(c.counter >= 0x2004 && c.counter <= 0x2006 && c.code != 6 && c.code != 4)
          << "command " << int(c.code) << " at " << std::hex << c.counter;
    }
  }
}

// /a /e: the first half's erase keeps 8, the data erase writes every byte with 0x18.
TEST(F84Commands, F84aModeEraseHalves) {
  ChipDir dir;
  const auto cycles = programming_cycles(traced_run(dir, "pic16f84a", {"/a", "/e"}, "1\n1\n"));
  ASSERT_EQ(cycles.size(), 65u);
  EXPECT_EQ(cycles.front().code, 8);
  EXPECT_EQ(count_code(cycles, 0x18), 64);
  for (std::size_t i = 1; i < cycles.size(); ++i) EXPECT_EQ(cycles[i].counter, int(i - 1));
}

// The first ID word missing: Load Configuration still carries 0x3FFF, no
// cycle at 0x2000, and the later IDs go out with Load Data.
TEST(F84Commands, FirstIdWordEmpty) {
  ChipDir dir({"id_gap.hex"});
  const auto sent = traced_run(dir, "pic16f84", {"id_gap"}, "1\n");
  // Everything in the ID/configuration area but reads and increments: the
  // device ID check's Load Configuration, the erase sequence, the write
  // pass, the verify stage's Load Configuration.
  std::vector<std::tuple<int, int, int>> actual;
  for (const SentCommand& c : sent) {
    if (c.counter >= 0x2000 && c.counter <= 0x2007 && c.code != 4 && c.code != 6) {
      actual.push_back({c.counter, c.code, c.data});
    }
  }
  const std::vector<std::tuple<int, int, int>> expected = {
      {0x2000, 0, 0},  //
      {0x2000, 0, 0x3FFF}, {0x2007, 2, 0x3FFF}, {0x2007, 1, 0}, {0x2007, 7, 0},
      {0x2007, 8, 0},      {0x2007, 1, 0},      {0x2007, 7, 0},  //
      {0x2000, 0, 0x3FFF}, {0x2001, 2, 5},      {0x2001, 8, 0}, {0x2002, 2, 6},
      {0x2002, 8, 0},      {0x2003, 2, 7},      {0x2003, 8, 0}, {0x2007, 2, 0x3FF1},
      {0x2007, 8, 0},  //
      {0x2000, 0, 0}};
  EXPECT_EQ(actual, expected);
}

}  // namespace
}  // namespace mova::test::f84
