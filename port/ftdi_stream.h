// The programmer on an FT232R in synchronous bit-bang mode: every line
// change becomes one byte of a stream, every delay either bytes that repeat
// the lines (bit times) or a wait on the host between two chunks (the
// millisecond waits), and every read of the data-in line the sample the
// stream takes at the moment the serial backend would read.
//
// The stream goes out in chunks, each one USB exchange: the bytes written
// and their samples read back. A chunk leaves when it is full, before a host
// wait, and when the program needs the value of a read, so a whole frame of
// the programs' protocol travels in one or two exchanges instead of the
// hundreds of transfers the modem-control lines of a USB serial adapter
// would take.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "port/ftdi_device.h"
#include "port/ftdi_transport.h"
#include "port/ftdi_wiring.h"
#include "port/line_backend.h"
#include "port/realtime_pacer.h"

namespace mova {

struct FtdiTiming {
  // The shortest time a byte can take: delays are counted in bytes of it.
  std::int64_t byte_ns = ftdi_byte_ns;
  std::size_t chunk_bytes = ftdi_chunk_bytes;
  // A delay this long or longer is waited on the host between two chunks
  // instead of filled with bytes: a chunk of filler would cost an exchange
  // anyway.
  std::uint64_t host_wait_from_us = ftdi_chunk_bytes * ftdi_byte_ns / 1000;
};

// What the stream has cost so far, for the benchmark.
struct FtdiStreamCounts {
  std::uint64_t exchanges = 0;     // USB exchanges: a chunk written, its samples read
  std::uint64_t bytes = 0;         // bytes of the stream
  std::uint64_t host_waits = 0;    // waits on the host between two chunks
  std::uint64_t host_wait_us = 0;  // their length, as the programs asked it
};

class FtdiStream : public LineBackend {
 public:
  // Prints one line on the user's error stream (the caller adds the program name).
  using Report = std::function<void(const std::string& line)>;

  // The transport's pins must be at the all-off byte. name says which
  // device in messages. Host waits are timed on clock.
  FtdiStream(std::unique_ptr<FtdiTransport> transport, const FtdiWiring& wiring, std::string name,
             Report report, PacerClock& clock, FtdiTiming timing = {});
  ~FtdiStream() override;
  FtdiStream(const FtdiStream&) = delete;
  FtdiStream& operator=(const FtdiStream&) = delete;

  // A failing exchange is reported once and ends the run with RunStop{3};
  // after that, set_lines does nothing and reads stop the run again.
  void set_lines(const LineState& lines) override;
  bool read_data_in() override;
  void read_data_in_later(bool* level) override;
  void settle_reads() override;
  void delay_iteration() override { ++owed_us_; }
  // The stream's own time, bytes at their shortest and host waits as asked:
  // when the next change or read would happen, so that a trace stamps each
  // change with its place in the stream.
  std::uint64_t now_us() override;
  // The first byte not yet sent, or the first one the device did not take
  // in a failed exchange.
  std::uint64_t untaken_from_us() override;
  // Vpp off, then clock and data, the pins handed back and the device
  // released. Never throws.
  bool close() override;

  const FtdiStreamCounts& counts() const { return counts_; }

 private:
  struct PendingRead {
    std::int64_t slot;
    bool* level;
  };

  void change(std::uint8_t byte, bool may_stop);
  std::int64_t place_event(bool may_stop);
  void append(std::uint8_t byte, bool may_stop);
  void fill_to(std::int64_t slot, bool may_stop);
  void flush(bool may_stop);
  void pad_to_packets(bool may_stop);
  void send(std::size_t count, bool may_stop);
  void host_wait(std::uint64_t us, bool may_stop);
  std::int64_t next_slot() const { return base_slot_ + static_cast<std::int64_t>(buffer_.size()); }
  // The stream's time of a slot: the all-off byte loaded as the device
  // opened (slot -1) is at 0.
  std::int64_t slot_ns(std::int64_t slot) const {
    return (slot + 1) * timing_.byte_ns + waited_ns_;
  }
  std::int64_t gap_slots(std::uint64_t owed_us) const {
    return (static_cast<std::int64_t>(owed_us) * 1000 + timing_.byte_ns - 1) / timing_.byte_ns;
  }

  std::unique_ptr<FtdiTransport> transport_;
  FtdiWiring wiring_;
  std::string name_;
  Report report_;
  PacerClock& clock_;
  FtdiTiming timing_;

  LineState lines_{};
  std::uint8_t latch_;                // the last byte put into the stream
  std::vector<std::uint8_t> buffer_;  // bytes not yet sent, from base_slot_ on
  std::vector<std::uint8_t> samples_;
  std::vector<PendingRead> reads_;
  std::int64_t base_slot_ = 0;
  std::int64_t last_event_slot_ = -1;  // the all-off byte, loaded before the stream
  bool last_event_changed_ = true;
  std::uint64_t owed_us_ = 0;   // delay iterations since the last event
  std::int64_t waited_ns_ = 0;  // host waits, in the stream's time
  FtdiStreamCounts counts_;
  std::int64_t untaken_slot_ = -1;  // set when an exchange fails
  bool failed_ = false;
  bool closed_ = false;
};

}  // namespace mova
