// The FT232R wiring as data: its text form, the bytes it makes and the
// samples it reads, for the RS-232 cable and a bare board.
#include "port/ftdi_wiring.h"

#include <gtest/gtest.h>

namespace mova {
namespace {

TEST(FtdiWiring, TheCablesWiringFollowsTheSerialCircuit) {
  const FtdiWiring cable = ftdi_wiring_through_transceiver(rs232_wiring);
  EXPECT_EQ(cable, FtdiWiring{});
  EXPECT_EQ(cable.text(), "2-:4-:0-:3-");
  // Clock on bit 2, data on bit 4 and vpp on bit 0 give 0x04 + 0x10 + 0x01; bit 3 is the input and
  // stays out of the mask.
  EXPECT_EQ(cable.output_mask(), 0x15);
  EXPECT_EQ(cable.byte_for({}), 0x15);
  EXPECT_EQ(cable.byte_for({true, true, true}), 0x00);
  // Every line is ON while low, so data alone clears bit 4 of the idle 0x15, leaving 0x05.
  EXPECT_EQ(cable.byte_for({false, true, false}), 0x05);
  EXPECT_EQ(cable.lines_of(0xFF), LineState{});
  EXPECT_TRUE(cable.data_in_of(0xF7));
  EXPECT_FALSE(cable.data_in_of(0xFF));
  EXPECT_TRUE(cable.uart_idle_is_off());
}

TEST(FtdiWiring, ABareBoardsWiringComesFromItsText) {
  std::string error;
  const std::optional<FtdiWiring> bare = parse_ftdi_wiring("5+:6-:7+:1+", error);
  ASSERT_TRUE(bare) << error;
  EXPECT_EQ(bare->text(), "5+:6-:7+:1+");
  EXPECT_EQ(bare->output_mask(), 0xE0);
  // Mixed polarity: with all lines off only data, ON while low, sits high (0x40); with all on,
  // clock and vpp are high instead (0x20 + 0x80).
  EXPECT_EQ(bare->byte_for({}), 0x40);
  EXPECT_EQ(bare->byte_for({true, true, true}), 0xA0);
  EXPECT_EQ(bare->lines_of(0xA0), (LineState{true, true, true}));
  EXPECT_TRUE(bare->data_in_of(0x02));
  EXPECT_FALSE(bare->uart_idle_is_off());
}

TEST(FtdiWiring, MalformedTextsAreRefused) {
  const std::string shape =
      "takes four entries clock:data:vpp:in, each a bit 0-7 and + (ON while high) or - (ON "
      "while low), as 2-:4-:0-:3-";
  // The last text has the right shape but puts both clock and in on bit 2, so it gets its own
  // message.
  const std::pair<const char*, std::string> cases[] = {
      {"", shape},
      {"2-:4-:0-", shape},
      {"2-:4-:0-:3-:", shape},
      {"8-:4-:0-:3-", shape},
      {"2-:4*:0-:3-", shape},
      {"2-,4-,0-,3-", shape},
      {"2-:4-:0-:2+", "gives bit 2 to two lines"},
  };
  for (const auto& [text, expected] : cases) {
    std::string error;
    EXPECT_FALSE(parse_ftdi_wiring(text, error)) << text;
    EXPECT_EQ(error, expected) << text;
  }
}

}  // namespace
}  // namespace mova
