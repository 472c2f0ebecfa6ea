// The FT232R stream engine against a recording transport: where each line
// change, delay and read lands in the byte stream, when chunks leave, how
// host waits are timed, and every way a run can end.
#include "port/ftdi_stream.h"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <vector>

#include "core/run_stop.h"
#include "tests/support/fake_pacer_clock.h"

namespace mova {
namespace {

constexpr std::uint8_t off = 0x15;  // RS-232 cable: every line off
constexpr std::uint8_t clock_on = 0x11;
constexpr std::uint8_t data_on = 0x05;
constexpr std::uint8_t clock_data_on = 0x01;
constexpr std::uint8_t all_on = 0x00;
constexpr std::uint8_t cts_bit = 0x08;  // 0 while the data-in line is ON

// Gives each byte the sample of the pins before it (the byte before, with
// data-in as the test says for that byte's index) and records every chunk.
struct RecordingTransport : FtdiTransport {
  struct Chunk {
    std::vector<std::uint8_t> bytes;
    std::int64_t sent_ns;
  };
  bool exchange(std::span<const std::uint8_t> bytes, std::span<std::uint8_t> samples,
                std::string& error) override {
    if (fail_at == static_cast<int>(chunks.size())) {
      error = "ftdi_write_data_submit: USB device unavailable (-666)";
      chunks.push_back({});
      return false;
    }
    chunks.push_back({{bytes.begin(), bytes.end()}, clock ? clock->time_ns : 0});
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      const bool in_on = data_in && data_in(index);
      samples[i] = static_cast<std::uint8_t>((pins & ~cts_bit) | (in_on ? 0 : cts_bit));
      pins = bytes[i];
      ++index;
    }
    return true;
  }
  bool release(std::string& error) override {
    ++releases;
    if (release_fails) error = "ftdi_usb_close: USB device unavailable (-3)";
    return !release_fails;
  }
  std::vector<std::uint8_t> all_bytes() const {
    std::vector<std::uint8_t> all;
    for (const Chunk& chunk : chunks) all.insert(all.end(), chunk.bytes.begin(), chunk.bytes.end());
    return all;
  }

  std::vector<Chunk> chunks;
  std::function<bool(std::size_t)> data_in;
  test::FakePacerClock* clock = nullptr;
  std::uint8_t pins = off;
  std::size_t index = 0;
  int fail_at = -1;
  int releases = 0;
  bool release_fails = false;
};

struct StreamRig {
  StreamRig() {
    auto owned = std::make_unique<RecordingTransport>();
    transport = owned.get();
    transport->clock = &clock;
    stream = std::make_unique<FtdiStream>(
        std::move(owned), FtdiWiring{}, "i:0x0403:0x6001",
        [this](const std::string& line) { reports.push_back(line); }, clock);
  }
  void delay(int us) {
    for (int i = 0; i < us; ++i) stream->delay_iteration();
  }

  test::FakePacerClock clock;
  RecordingTransport* transport;
  std::vector<std::string> reports;
  std::unique_ptr<FtdiStream> stream;
};

using Bytes = std::vector<std::uint8_t>;

Bytes repeat(std::uint8_t byte, std::size_t count) {
  return Bytes(count, byte);
}

Bytes join(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// A delay becomes bytes of 2 us (rounded up), a change after a change
// needs a byte of its own, a sample shows the pins before its byte so it
// comes at least one byte after the change it must see, and a change may
// share the byte of the sample just before it.
TEST(FtdiStream, ChangesDelaysAndSamplesLandWhereTheProgramsPutThem) {
  StreamRig rig;
  rig.transport->data_in = [](std::size_t index) { return index == 6; };
  rig.stream->set_lines({true, false, false});   // byte 0
  rig.delay(10);                                 // 5 bytes
  rig.stream->set_lines({false, false, false});  // byte 5
  bool first = false;
  bool second = true;
  rig.stream->read_data_in_later(&first);       // the sample of byte 6
  rig.stream->set_lines({false, true, false});  // byte 6 too
  rig.delay(3);                                 // 2 bytes
  rig.stream->read_data_in_later(&second);      // the sample of byte 8
  EXPECT_TRUE(rig.transport->chunks.empty()) << "nothing leaves before a value is needed";
  rig.stream->settle_reads();
  ASSERT_EQ(rig.transport->chunks.size(), 1u);
  EXPECT_EQ(rig.transport->all_bytes(), join({repeat(clock_on, 5), {off}, repeat(data_on, 3)}));
  EXPECT_TRUE(first);
  EXPECT_FALSE(second);
  EXPECT_EQ(rig.stream->now_us(), 20u) << "the next byte, after the ten sent";
}

TEST(FtdiStream, VppFallsFirstAndRisesLastInBytesOfTheirOwn) {
  StreamRig rig;
  rig.stream->set_lines({true, true, true});
  rig.stream->set_lines({false, false, false});
  rig.stream->close();
  EXPECT_EQ(rig.transport->all_bytes(), (Bytes{clock_data_on, all_on, clock_data_on, off}));
}

// Waits of a chunk's worth or more are host waits, counted from the moment
// the chunk before them is back; the lines hold meanwhile.
TEST(FtdiStream, MillisecondWaitsAreWaitedOnTheHostBetweenChunks) {
  StreamRig rig;
  rig.stream->set_lines({false, false, true});
  rig.delay(10'000);
  rig.stream->set_lines({false, false, false});
  const std::int64_t before_close = rig.clock.time_ns;
  rig.stream->close();
  ASSERT_EQ(rig.transport->chunks.size(), 2u);
  EXPECT_EQ(rig.transport->chunks[0].bytes, (Bytes{0x14}));
  EXPECT_EQ(rig.transport->chunks[1].bytes, (Bytes{off}));
  EXPECT_GE(before_close - rig.transport->chunks[0].sent_ns, 10'000'000);
  EXPECT_EQ(rig.stream->counts().host_waits, 1u);
  EXPECT_EQ(rig.stream->counts().host_wait_us, 10'000u);
  EXPECT_EQ(rig.stream->now_us(), 10'004u) << "Vpp on at 2 us, off 10 ms later, the next byte";
  EXPECT_EQ(rig.transport->releases, 1);
}

// A long run of bit times goes out in full chunks, and a sample inside a
// chunk that left on its own is answered from it.
TEST(FtdiStream, FullChunksLeaveOnTheirOwn) {
  StreamRig rig;
  // Change i at byte 3 i; the sample 5 us after change 50 at byte 153.
  rig.transport->data_in = [](std::size_t index) { return index == 153; };
  bool level = false;
  for (int i = 0; i < 200; ++i) {
    rig.stream->set_lines({i % 2 == 0, false, false});
    rig.delay(5);
    if (i == 50) rig.stream->read_data_in_later(&level);
  }
  ASSERT_EQ(rig.transport->chunks.size(), 1u);
  EXPECT_EQ(rig.transport->chunks[0].bytes.size(), ftdi_chunk_bytes);
  EXPECT_TRUE(level);
  rig.stream->close();
  EXPECT_EQ(rig.transport->all_bytes().size(), 200u * 3 + 1);
}

TEST(FtdiStream, AFailingExchangeStopsTheRunOnceAndTheDeviceIsStillReleased) {
  StreamRig rig;
  rig.transport->fail_at = 0;
  rig.stream->set_lines({false, false, true});
  try {
    rig.stream->read_data_in();
    FAIL() << "the read went on";
  } catch (const RunStop& stop) {
    EXPECT_EQ(stop.exit_status, 3);
  }
  ASSERT_EQ(rig.reports.size(), 1u);
  EXPECT_EQ(rig.reports[0],
            "the FT232R i:0x0403:0x6001 failed (ftdi_write_data_submit: USB device unavailable "
            "(-666)); was the cable unplugged? The run is stopped");
  rig.stream->set_lines({});  // the run's own lines-off on its way out
  EXPECT_THROW(rig.stream->read_data_in(), RunStop);
  EXPECT_FALSE(rig.stream->close());
  EXPECT_EQ(rig.transport->releases, 1);
  EXPECT_EQ(rig.reports.size(), 1u);
}

TEST(FtdiStream, AReleaseThatFailsIsTold) {
  StreamRig rig;
  rig.transport->release_fails = true;
  EXPECT_FALSE(rig.stream->close());
  ASSERT_EQ(rig.reports.size(), 1u);
  EXPECT_EQ(rig.reports[0],
            "the FT232R i:0x0403:0x6001 was not fully restored (ftdi_usb_close: "
            "USB device unavailable (-3))");
}

// Ctrl-C in a host wait ends the run before the next change is sent; the
// close still switches Vpp off, then clock and data.
TEST(FtdiStream, AStopSignalInAHostWaitEndsTheRunBeforeTheLinesMove) {
  StreamRig rig;
  rig.clock.on_sleep = [] { note_signal(SIGINT); };
  rig.stream->set_lines({true, false, false});
  rig.stream->set_lines({true, false, true});
  rig.delay(10'000);
  try {
    rig.stream->set_lines({false, false, true});
    FAIL() << "the change went out";
  } catch (const RunStop& stop) {
    EXPECT_EQ(stop.exit_status, 128 + SIGINT);
  }
  clear_signal();
  rig.stream->close();
  EXPECT_EQ(rig.transport->all_bytes(), (Bytes{clock_on, 0x10, clock_on, off}));
}

}  // namespace
}  // namespace mova
