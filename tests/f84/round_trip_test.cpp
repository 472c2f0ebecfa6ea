// A file programs, verifies and reads back on each of the three models in
// its mode, and the read-out holds what the chip holds.
#include <gtest/gtest.h>

#include "tests/f84/f84_blackbox.h"
#include "tests/f84/hex_words.h"

namespace mova::test::f84 {
namespace {

struct Model {
  std::string chip;
  std::vector<std::string> mode;
  std::string name;
};

const Model models[] = {
    {"pic16f84", {}, "f84"},
    {"pic16f84a", {"/a"}, "f84a"},
    {"pic16c84", {"/c"}, "c84"},
};

// What a read-out keeps of a chip word: the ID words their user bits, the
// 16C84's configuration word its 5 bits, data bytes their 8 bits.
std::uint16_t as_read_out(int address, std::uint16_t chip_word, bool c84) {
  if (address >= 0x2100) return chip_word & 0xFF;
  if (address >= 0x2000 && address <= 0x2003) return chip_word & 0xF;
  if (address == 0x2007 && c84) return chip_word & 0x1F;
  return chip_word;
}

TEST(F84RoundTrip, ProgramVerifyReadOutOnEachModel) {
  for (const Model& m : models) {
    SCOPED_TRACE(m.name);
    ChipDir dir({"small.hex"});
    auto in_mode = [&](std::vector<std::string> args) {
      args.insert(args.begin(), m.mode.begin(), m.mode.end());
      return args;
    };

    const RunResult program = dir.run_on(m.chip, in_mode({"small"}), "1\n");
    EXPECT_EQ(program.status, 0);
    EXPECT_EQ(program.err, "");
    expect_transcript(program, "round_trip_program_" + m.name);
    // 0x3FFF at 0x0001-0x0003, which the file left empty.
    expect_image(dir, "round_trip_" + m.name);

    const RunResult verify = dir.run_on(m.chip, in_mode({"/v", "small"}));
    EXPECT_EQ(verify.status, 0);
    expect_transcript(verify, "round_trip_verify_" + m.name);

    const RunResult read = dir.run_on(m.chip, in_mode({"/r", "back"}));
    EXPECT_EQ(read.status, 0);
    EXPECT_EQ(read.err, "");
    expect_transcript(read, "round_trip_read");
    const auto chip = hex_words(dir.read("chip.hex"));
    const auto back = hex_words(dir.read("back.hex"));
    EXPECT_EQ(back.size(), 1024u + 4 + 1 + 64);
    for (const auto& [address, word] : back) {
      ASSERT_TRUE(chip.count(address)) << std::hex << address;
      EXPECT_EQ(word, as_read_out(address, chip.at(address), m.name == "c84"))
          << std::hex << address;
    }
    expect_image(dir, "round_trip_" + m.name);  // reading changed nothing

    const RunResult erase = dir.run_on(m.chip, in_mode({"/e"}), "1\n1\n");
    EXPECT_EQ(erase.status, 0);
    EXPECT_EQ(erase.err, "");
    expect_transcript(erase, "erase_both");
  }
}

}  // namespace
}  // namespace mova::test::f84
