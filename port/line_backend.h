// What a programmer backend does: set the three output lines, read the one
// input line, and pace the delay loops. Register decoding is not a backend's
// business: port/registers turns 8251A command bytes into LineState first.
#pragma once

#include <cstdint>

namespace mova {

struct LineState {
  bool clock = false;  // RTS
  bool data = false;   // DTR
  bool vpp = false;    // TxD held at space by the break bit
  friend bool operator==(const LineState&, const LineState&) = default;
};

class LineBackend {
 public:
  virtual ~LineBackend() = default;
  // Called only when at least one line changes.
  virtual void set_lines(const LineState& lines) = 0;
  // The data-in line (CTS): true while it is ON, i.e. the DATA pin is high.
  virtual bool read_data_in() = 0;
  // A read of the data-in line whose value is needed only once
  // settle_reads() has returned: a backend that sends its line changes in
  // batches answers several in one exchange. The sample is still taken at
  // this point of the line sequence. The default reads at once.
  virtual void read_data_in_later(bool* level) { *level = read_data_in(); }
  virtual void settle_reads() {}
  // One delay-loop iteration: 1 us of real or simulated time.
  virtual void delay_iteration() = 0;
  // Microseconds since the backend was opened (simulated time on the simulator).
  virtual std::uint64_t now_us() = 0;
  // Every change and read stamped (by now_us()) earlier than this has
  // reached the device. A backend that sends its changes in batches answers
  // the start of what it still holds, and after a failure the point where
  // the device stopped taking them; the others take every change at once.
  virtual std::uint64_t untaken_from_us() { return UINT64_MAX; }
  // End of the run, on every path: the lines are already low. Releases the
  // device and writes back whatever must outlive the run. Returns false when
  // some of that could not be saved; the backend has said so on stderr.
  // Later calls do nothing and return true.
  virtual bool close() { return true; }
};

}  // namespace mova
