// The FT232R stream engine against a recording transport: where each line
// change, delay and read lands in the byte stream, when chunks leave, how
// host waits are timed, and every way a run can end.
#include "port/ftdi_stream.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <vector>

#include "core/replacing_file.h"
#include "core/run_stop.h"
#include "port/trace.h"
#include "tests/support/blackbox.h"
#include "tests/support/vcd.h"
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
                std::size_t& taken, std::string& error) override {
    if (fail_at == static_cast<int>(chunks.size())) {
      error = "ftdi_write_data_submit failed (-1): libusb did not take the write";
      chunks.push_back({{bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(fail_taken)},
                        0});
      taken = fail_taken;
      return false;
    }
    if (throw_at == static_cast<int>(chunks.size())) {
      // The far side stops the run after applying some of the bytes.
      chunks.push_back({{bytes.begin(), bytes.begin() + throw_after}, 0});
      throw RunStop{4};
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
  std::size_t fail_taken = 0;  // samples back before the failing exchange stopped
  int throw_at = -1;
  std::ptrdiff_t throw_after = 0;
  int releases = 0;
  bool release_fails = false;
};

struct StreamRig {
  StreamRig() {
    auto owned = std::make_unique<RecordingTransport>();
    transport = owned.get();
    transport->clock = &clock;
    owned_stream = std::make_unique<FtdiStream>(
        std::move(owned), FtdiWiring{}, "i:0x0403:0x6001",
        [this](const std::string& line) { reports.push_back(line); }, clock, timing);
    stream = owned_stream.get();
  }
  // The stream behind a trace written to a file of the test's own folder.
  void trace_into(const std::filesystem::path& path) {
    auto file = std::make_unique<ReplacingFile>();
    ASSERT_TRUE(file->open(path.string(), 0644));
    traced = std::make_unique<VcdTrace>(std::move(owned_stream), std::move(file),
                                        [](const std::string&) {});
  }
  LineBackend& lines() { return traced ? static_cast<LineBackend&>(*traced) : *stream; }
  void delay(int us) {
    for (int i = 0; i < us; ++i) stream->delay_iteration();
  }

  // 2 us a byte, so that 10 us is five bytes.
  static constexpr FtdiTiming timing{2'000, ftdi_chunk_bytes, ftdi_chunk_bytes * 2};
  test::FakePacerClock clock;
  RecordingTransport* transport;
  std::vector<std::string> reports;
  std::unique_ptr<FtdiStream> owned_stream;
  FtdiStream* stream;
  std::unique_ptr<VcdTrace> traced;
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
  // Padded with the last byte to a whole packet of 62 samples.
  EXPECT_EQ(rig.transport->all_bytes(), join({repeat(clock_on, 5), {off}, repeat(data_on, 56)}));
  EXPECT_TRUE(first);
  EXPECT_FALSE(second);
  EXPECT_EQ(rig.stream->now_us(), 126u) << "the next byte, after the 62 sent";
}

TEST(FtdiStream, VppFallsFirstAndRisesLastInBytesOfTheirOwn) {
  StreamRig rig;
  rig.stream->set_lines({true, true, true});
  rig.stream->set_lines({false, false, false});
  rig.stream->close();
  EXPECT_EQ(rig.transport->all_bytes(),
            join({{clock_data_on, all_on, clock_data_on}, repeat(off, 59)}));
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
  EXPECT_EQ(rig.transport->chunks[0].bytes, repeat(0x14, 62));
  EXPECT_EQ(rig.transport->chunks[1].bytes, repeat(off, 62));
  EXPECT_GE(before_close - rig.transport->chunks[0].sent_ns, 10'000'000);
  EXPECT_EQ(rig.stream->counts().host_waits, 1u);
  EXPECT_EQ(rig.stream->counts().host_wait_us, 10'000u);
  EXPECT_EQ(rig.stream->now_us(), 10'126u) << "Vpp off 10 ms after it rose, padded to a packet";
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
  EXPECT_EQ(rig.transport->all_bytes().size(), 620u) << "200 changes 3 bytes apart, padded";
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
            "the FT232R i:0x0403:0x6001 failed (ftdi_write_data_submit failed (-1): libusb did not "
            "take the write); was the cable unplugged? The run is stopped");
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
  EXPECT_EQ(rig.transport->all_bytes(),
            join({{clock_on}, repeat(0x10, 61), {clock_on}, repeat(off, 61)}));
}

// A wait on the host that wakes early (a signal that is no stop signal)
// sleeps again: a programming wait is never short.
TEST(FtdiStream, AHostWaitThatWakesEarlySleepsAgainToItsFullLength) {
  StreamRig rig;
  rig.clock.wake_offsets_ns = {-9'000'000, -5'000'000, -1'000};
  rig.stream->set_lines({false, false, true});
  rig.delay(10'000);
  const std::int64_t waited_from = rig.clock.time_ns;
  rig.stream->set_lines({false, false, false});
  EXPECT_GE(rig.clock.time_ns - waited_from, 10'000'000);
  EXPECT_EQ(rig.clock.sleeps, 4);
}

// A strict stop on the far side drops the chunk that a change filled, before
// the stream has recorded that change; the close still switches off what
// the dropped chunk put on, Vpp first.
TEST(FtdiStream, TheCloseAfterAStrictStopTurnsOffWhatTheDroppedChunkPutOn) {
  StreamRig rig;
  rig.transport->throw_at = 0;
  rig.transport->throw_after = static_cast<std::ptrdiff_t>(ftdi_chunk_bytes);
  rig.stream->set_lines({true, true, false});  // slot 0
  rig.delay(742);                              // 371 bytes
  // Vpp rises in the chunk's last byte: the chunk leaves, and the far side stops the run.
  EXPECT_THROW(rig.stream->set_lines({true, true, true}), RunStop);
  rig.stream->close();
  ASSERT_EQ(rig.transport->chunks.size(), 2u);
  EXPECT_EQ(rig.transport->chunks[0].bytes.back(), all_on);
  const Bytes& close = rig.transport->chunks[1].bytes;
  ASSERT_GE(close.size(), 2u);
  EXPECT_EQ(close[0], clock_data_on) << "Vpp off first";
  EXPECT_EQ(close[1], off);
  EXPECT_EQ(close.back(), off);
}

// The cable stops taking bytes partway through an exchange: the trace shows
// the changes of the bytes it took and none after, and its time never runs
// backwards, whatever the run does on its way out.
TEST(FtdiStream, AFailedExchangeEndsTheTraceWhereTheDeviceStopped) {
  test::Scratch dir;
  StreamRig rig;
  rig.trace_into(dir.file("t.vcd"));
  rig.transport->fail_at = 1;
  rig.transport->fail_taken = 5;
  LineBackend& lines = rig.lines();
  lines.set_lines({true, false, false});  // slot 0
  EXPECT_FALSE(lines.read_data_in());     // sent: 62 bytes
  lines.set_lines({false, false, false});  // slot 62: taken
  for (int i = 0; i < 4; ++i) {            // slots 67 and on: lost
    for (int us = 0; us < 10; ++us) lines.delay_iteration();
    lines.set_lines({false, i % 2 == 0, false});
  }
  const std::uint64_t before = lines.now_us();
  EXPECT_THROW(lines.read_data_in(), RunStop);
  EXPECT_GE(lines.now_us(), before);
  lines.set_lines({});
  lines.close();
  const test::Vcd vcd = test::parse_vcd(dir.read("t.vcd"));
  std::vector<std::string> shown;
  for (std::size_t i = 0; i < vcd.changes.size(); ++i) {
    shown.push_back(vcd.changes[i].wire + vcd.changes[i].value);
    if (i > 0) {
      EXPECT_GE(vcd.changes[i].time, vcd.changes[i - 1].time) << i;
    }
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"clock1", "data_in0", "clock0"}))
      << "the data changes never reached the device";
  EXPECT_GE(vcd.last_time, vcd.changes.back().time);
}

}  // namespace
}  // namespace mova
