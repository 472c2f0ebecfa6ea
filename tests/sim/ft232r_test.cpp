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

// USB transfers cost nothing here unless a case says, so that the times are
// the stream's and the latency timer's alone.
struct Rig {
  explicit Rig(std::int64_t transfer_ns = 0)
      : chip(programmer, FtdiWiring{}, [this](const std::string& line) { told.push_back(line); },
             transfer_ns) {
    chip.open("");
  }
  // The device layer's safe entry, by hand.
  void enter() {
    chip.set_latency_timer(1);
    chip.set_bitmode(0x00, ftdi_mode_sync_bitbang);
    chip.set_baudrate(31'250);
    exchange({0x15});
    chip.set_bitmode(0x15, ftdi_mode_sync_bitbang);
  }
  std::vector<std::uint8_t> exchange(const std::vector<std::uint8_t>& bytes) {
    EXPECT_EQ(chip.write_submit(bytes.data(), static_cast<int>(bytes.size())), 0);
    std::vector<std::uint8_t> samples(bytes.size());
    int got = 0;
    for (int tries = 0; tries < 100 && got < static_cast<int>(bytes.size()); ++tries) {
      const int n = chip.read(samples.data() + got, static_cast<int>(bytes.size()) - got);
      if (n < 0) break;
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

// The rate comes from dividing 3 MHz in eighths: one that cannot be made
// within 5 % is refused, as libftdi refuses it.
TEST(Ft232r, ARateTheDividerCannotMakeIsRefused) {
  struct Case {
    int rate;  // set after the bit-bang mode: 4 x this in baud
    std::int64_t byte_ns;  // 0: refused
  };
  const Case cases[] = {{15'625, 4'000}, {31'250, 2'000}, {750'000, 84}, {700'000, 0},
                        {0, 0}, {750'001, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rate);
    Rig rig;
    rig.chip.set_bitmode(0x00, ftdi_mode_sync_bitbang);
    EXPECT_EQ(rig.chip.set_baudrate(c.rate) == 0, c.byte_ns != 0);
    if (c.byte_ns != 0) {
      EXPECT_EQ(rig.chip.byte_ns(), c.byte_ns);
    }
  }
}

TEST(Ft232r, UnreadSamplesStallTheStream) {
  Rig rig;
  rig.enter();
  const std::vector<std::uint8_t> fits(384, 0x15);
  ASSERT_EQ(rig.chip.write_submit(fits.data(), 384), 0);
  EXPECT_EQ(rig.chip.write_done(), 384) << "256 samples waiting, 128 bytes in the FIFO";
  EXPECT_EQ(rig.chip.bytes_applied(), 1u + 256);
  std::vector<std::uint8_t> samples(384);
  int got = 0;
  for (int tries = 0; tries < 100 && got < 384; ++tries) got += rig.chip.read(samples.data(), 384);
  EXPECT_EQ(got, 384);
  const std::vector<std::uint8_t> too_many(385, 0x15);
  ASSERT_EQ(rig.chip.write_submit(too_many.data(), 385), 0);
  EXPECT_EQ(rig.chip.write_done(), -1) << "the transfer timed out";
}

// The samples come back in packets of 62: a read of whole packets ends with
// its last one, while a read whose samples end in a partial packet, or that
// asks for more than the samples fill, waits for the latency timer.
TEST(Ft232r, APartialPacketWaitsForTheLatencyTimerAndAFullOneDoesNot) {
  struct Case {
    int bytes;
    int read_chunk;
    std::int64_t read_us;  // from the first byte to the end of the read
    bool timer;            // the read waited on the latency timer
  };
  // A sample is taken as its byte is applied, 2 us apart; the timer counts
  // from the last packet sent or the first sample waiting, whichever is later.
  const Case cases[] = {
      {62, 64, 122, false},        {372, 384, 742, false},     {434, 448, 866, false},
      {61, 64, 1'000, true},       {384, 448, 744 + 1'000, true},
      {372, 4096, 742 + 1'000, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.bytes) + " bytes, reads of " + std::to_string(c.read_chunk));
    Rig rig;
    rig.enter();
    ASSERT_EQ(rig.chip.set_latency_timer(1), 0);
    ASSERT_EQ(rig.chip.set_read_chunk(c.read_chunk), 0);
    const std::int64_t began = rig.chip.now_ns();
    const std::int64_t waited = rig.chip.latency_wait_ns();
    const std::vector<std::uint8_t> bytes(static_cast<std::size_t>(c.bytes), 0x15);
    rig.exchange(bytes);
    EXPECT_EQ(rig.chip.latency_wait_ns() > waited, c.timer);
    EXPECT_EQ((rig.chip.now_ns() - began) / 1000, c.read_us);
  }
}

// Each USB transfer costs its time: a write's bytes start that long after
// it was submitted, and the read that runs meanwhile ends no sooner.
TEST(Ft232r, EachTransferCostsItsTime) {
  Rig rig(1'000'000);
  rig.enter();
  rig.chip.set_latency_timer(1);
  rig.chip.set_read_chunk(64);
  const std::int64_t began = rig.chip.now_ns();
  const std::uint64_t transfers = rig.chip.transfers();
  rig.exchange(std::vector<std::uint8_t>(62, 0x15));
  EXPECT_EQ((rig.chip.now_ns() - began) / 1000, 1'000 + 61 * 2);
  EXPECT_EQ(rig.chip.transfers() - transfers, 2u) << "the write and the read";
}

// Bytes still in the transmit FIFO when the pins go back to the UART leave
// as serial data: TxD, the Vpp line, pulses.
TEST(Ft232r, BytesLeftInTheFifoAtTheUartHandBackAreABreach) {
  Rig rig;
  rig.chip.stall_at_write(2);
  rig.enter();
  const std::vector<std::uint8_t> bytes(128, 0x15);
  ASSERT_EQ(rig.chip.write_submit(bytes.data(), 128), 0);
  rig.chip.write_done();
  ASSERT_EQ(rig.chip.set_bitmode(0x15, ftdi_mode_uart), 0);
  ASSERT_EQ(rig.told.size(), 1u);
  EXPECT_NE(rig.told[0].find("128 bytes of the stream went out as serial data"), std::string::npos)
      << rig.told[0];
}

// Vpp may rise only while clock and data are off.
TEST(Ft232r, VppRisingWithClockOrDataOnIsABreach) {
  struct Case {
    std::uint8_t before;  // the lines put on first
    bool breach;
  };
  const Case cases[] = {{0x11, true}, {0x05, true}, {0x01, true}, {0x15, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.before));
    Rig rig;
    rig.enter();
    // Vpp (bit 0) goes ON by clearing it, the others stay as they were.
    rig.exchange({c.before, static_cast<std::uint8_t>(c.before & 0xFE), 0x15});
    EXPECT_EQ(rig.chip.breaches(), c.breach ? 1u : 0u);
    if (c.breach) {
      ASSERT_FALSE(rig.told.empty());
      EXPECT_NE(rig.told[0].find("Vpp rose with clock or data ON"), std::string::npos);
    }
  }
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
  EXPECT_EQ(rig.told[0], "ft232r: at 2000 us: the device was released with a line ON (pins 0xFE)");
}

}  // namespace
}  // namespace mova::sim
