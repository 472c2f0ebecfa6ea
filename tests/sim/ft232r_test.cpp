// The simulated FT232R: synchronous bit-bang's sample-before-apply, the
// stall when samples are not read, the rate libftdi's call order gives, and
// the breaches of line safety it tells.
#include "sim/ft232r.h"

#include <gtest/gtest.h>

#include <vector>

namespace mova::sim {
namespace {

// The programmer's side: the lines it is given, and the data line it reads back.
struct PinsBackend : LineBackend {
  void set_lines(const LineState& lines) override { seen.push_back({lines, now}); }
  bool read_data_in() override { return data_in; }
  void delay_iteration() override { ++now; }
  std::uint64_t now_us() override { return now; }

  struct Seen {
    LineState lines;
    std::uint64_t at_us;
  };
  std::vector<Seen> seen;
  bool data_in = false;
  std::uint64_t now = 0;
};

struct Rig {
  Rig()
      : chip(programmer, FtdiWiring{}, [this](const std::string& line) { told.push_back(line); }) {
    chip.open("");
  }
  // The device layer's safe entry, by hand.
  void enter() {
    chip.set_bitmode(0x00, ftdi_mode_sync_bitbang);
    chip.set_baudrate(31'250);
    exchange({0x15});
    chip.set_bitmode(0x15, ftdi_mode_sync_bitbang);
  }
  std::vector<std::uint8_t> exchange(const std::vector<std::uint8_t>& bytes) {
    EXPECT_EQ(chip.write_submit(bytes.data(), static_cast<int>(bytes.size())), 0);
    std::vector<std::uint8_t> samples(bytes.size());
    int got = 0;
    while (got < static_cast<int>(bytes.size())) {
      const int n = chip.read(samples.data() + got, static_cast<int>(bytes.size()) - got);
      if (n <= 0) break;
      got += n;
    }
    EXPECT_EQ(chip.write_done(), static_cast<int>(bytes.size()));
    return samples;
  }

  PinsBackend programmer;
  std::vector<std::string> told;
  Ft232r chip;
};

TEST(Ft232r, EachSampleShowsThePinsBeforeItsByte) {
  Rig rig;
  rig.enter();
  EXPECT_EQ(rig.chip.byte_ns(), 2'000);
  rig.programmer.data_in = true;  // CTS ON: its pin reads 0
  const std::vector<std::uint8_t> samples = rig.exchange({0x11, 0x15, 0x15});
  // The inputs high but CTS# (0x08), the outputs as the byte before left them.
  EXPECT_EQ(samples, (std::vector<std::uint8_t>{0xF7, 0xF3, 0xF7}));
  ASSERT_EQ(rig.programmer.seen.size(), 2u);
  EXPECT_EQ(rig.programmer.seen[0].lines, (LineState{true, false, false}));
  EXPECT_EQ(rig.programmer.seen[1].lines, LineState{});
  EXPECT_EQ(rig.programmer.seen[1].at_us - rig.programmer.seen[0].at_us, 2u);
  EXPECT_TRUE(rig.told.empty());
}

// A rate set before the bit-bang mode is not multiplied by libftdi: a
// quarter of the speed.
TEST(Ft232r, ARateSetBeforeTheModeIsAQuarterAsFast) {
  Rig rig;
  rig.chip.set_baudrate(31'250);
  rig.chip.set_bitmode(0x00, ftdi_mode_sync_bitbang);
  EXPECT_EQ(rig.chip.byte_ns(), 8'000);
}

TEST(Ft232r, UnreadSamplesStallTheStream) {
  Rig rig;
  rig.enter();
  const std::vector<std::uint8_t> fits(384, 0x15);
  ASSERT_EQ(rig.chip.write_submit(fits.data(), 384), 0);
  EXPECT_EQ(rig.chip.write_done(), 384) << "256 samples waiting, 128 bytes in the FIFO";
  EXPECT_EQ(rig.chip.bytes_applied(), 1u + 256);
  std::vector<std::uint8_t> samples(384);
  EXPECT_EQ(rig.chip.read(samples.data(), 384), 256);
  EXPECT_EQ(rig.chip.read(samples.data(), 384), 128);
  const std::vector<std::uint8_t> too_many(385, 0x15);
  ASSERT_EQ(rig.chip.write_submit(too_many.data(), 385), 0);
  EXPECT_EQ(rig.chip.write_done(), -1);
  EXPECT_EQ(rig.chip.error_text(), "usb bulk write failed");
}

// Entering bit-bang with the outputs enabled before the all-off byte is
// loaded drives them from the latch's 0x00: Vpp, clock and data ON at once.
TEST(Ft232r, EnablingTheOutputsFirstIsABreach) {
  Rig rig;
  rig.chip.set_bitmode(0x15, ftdi_mode_sync_bitbang);
  ASSERT_EQ(rig.told.size(), 2u);
  EXPECT_EQ(rig.told[0], "ft232r: at 0 us: Vpp rose with clock or data ON (pins 0xEA)");
  EXPECT_EQ(rig.told[1],
            "ft232r: at 0 us: a line went ON outside the stream, by a mode change "
            "or at plug-in (pins 0xEA)");
  EXPECT_EQ(rig.chip.breaches(), 2u);
}

TEST(Ft232r, ReleasingWithALineOnIsABreach) {
  Rig rig;
  rig.enter();
  rig.exchange({0x14});  // Vpp on
  rig.chip.close();
  ASSERT_EQ(rig.told.size(), 1u);
  EXPECT_EQ(rig.told[0], "ft232r: at 4 us: the device was released with a line ON (pins 0xFE)");
}

}  // namespace
}  // namespace mova::sim
