#include "vport/port_lines.h"

#include <sys/ioctl.h>
#include <sys/stat.h>
#include <time.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/replacing_file.h"
#include "core/stderr_line.h"
#include "port/serial_wiring.h"
#include "port/trace.h"
#include "vport/next_libc.h"
#include "vport/shared_chip.h"

namespace mova::vport {

namespace {

// The kernel raises DTR and RTS as a serial port opens, and drops them as
// it hangs up, whatever hangs on them.
constexpr int programmer_bits = TIOCM_DTR | TIOCM_RTS;
// What TIOCMSET writes: DTR, RTS, and OUT1, OUT2 and LOOP, which glibc's
// headers leave out (the kernel's values); the rest are inputs.
constexpr int output_bits = programmer_bits | 0x2000 | 0x4000 | 0x8000;

// The programmer's lines on the port's signals: the circuit's row, the same
// one the serial backend drives a real port by.
constexpr const SerialWiring& wiring = rs232_wiring;

constexpr bool signal_on(SerialSignal signal, int bits, bool break_on) {
  return signal == SerialSignal::txd ? break_on : (bits & modem_bit(signal)) != 0;
}

constexpr LineState wired_lines(int bits, bool break_on) {
  return {signal_on(wiring.clock, bits, break_on), signal_on(wiring.data, bits, break_on),
          signal_on(wiring.vpp, bits, break_on)};
}

std::int64_t wall_ns() {
  timespec now{};
  VPORT_NEXT(clock_gettime)(CLOCK_MONOTONIC, &now);
  return to_ns(now);
}

// A real wait of this long: a sleep for the most of it, the end spun out,
// so that a latency of a millisecond costs a millisecond and not the
// scheduler's overshoot on top.
void wait_wall(std::int64_t ns) {
  constexpr std::int64_t spun_ns = 100'000;
  const std::int64_t deadline = wall_ns() + ns;
  if (ns > 2 * spun_ns) {
    const timespec until = from_ns(deadline - spun_ns);
    while (VPORT_NEXT(clock_nanosleep)(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
    }
  }
  while (wall_ns() < deadline) {
  }
}

}  // namespace

PortLines::PortLines(SharedState& state, VirtualClock* clock) : state_(state), clock_(clock) {}

// One turn of this process at the chip, under the chip's lock: it starts
// from the memory the last turn of any process left, and leaves its own.
class PortLines::ChipTurn {
 public:
  explicit ChipTurn(PortLines& lines) : lines_(lines), lock_(lines.state_.chip_lock) {
    lines_.take_others_writes();
  }
  ~ChipTurn() { lines_.publish_writes(); }
  ChipTurn(const ChipTurn&) = delete;
  ChipTurn& operator=(const ChipTurn&) = delete;

 private:
  PortLines& lines_;
  HoldersLock lock_;
};

void PortLines::take_others_writes() {
  if (!sim_.programmer) return;
  const std::uint64_t generation = state_.chip_generation.load();
  if (generation == seen_generation_) return;
  const std::vector<sim::MemoryArea> areas = sim_.programmer->memory();
  if (cell_count(areas) == state_.chip_cells) take_shared_chip(state_, areas);
  seen_generation_ = generation;
  seen_version_ = sim_.programmer->memory_version();
}

void PortLines::publish_writes() {
  if (!sim_.programmer) return;
  const std::uint64_t version = sim_.programmer->memory_version();
  if (version == seen_version_) return;
  const std::vector<sim::MemoryArea> areas = sim_.programmer->memory();
  if (cell_count(areas) != state_.chip_cells) return;
  seen_generation_ = publish_shared_chip(state_, areas);
  seen_version_ = version;
}

std::int64_t PortLines::port_ns() const {
  return (clock_ != nullptr ? clock_->elapsed_ns() : wall_ns()) - start_ns_;
}

void PortLines::start(bool speed_zero) {
  open_ = true;
  start_failed_ = false;
  start_ns_ = clock_ != nullptr ? clock_->elapsed_ns() : wall_ns();
  last_stamp_.reset();
  violations_counted_ = 0;
  speed_zero_ = speed_zero;
  bits_ = speed_zero ? 0 : programmer_bits;
  break_on_ = false;
  lines_ = {};
}

// The simulated programmer starts with the first modem-control call, not
// with the open: a second opener that only finds the port locked, and goes,
// never touches the chip that the first one holds.
bool PortLines::start_programmer() {
  if (sim_.backend) return true;
  if (start_failed_) return false;
  std::string error;
  SimProgrammer made = make_sim_programmer(state_.settings.sim_keys, error);
  if (made.backend && state_.settings.trace[0] != '\0') {
    const std::string trace = state_.settings.trace;
    const std::string named = state_.settings.trace_name;
    auto file = std::make_unique<ReplacingFile>();
    if (!file->open(trace, state_.settings.trace_mode)) {
      error = "--trace=" + named + ": cannot create the trace file: " + std::strerror(errno);
      state_.trace_failed.store(true);
      made = {};
    } else {
      // Only the file found at the start, or the run's own last trace, is
      // replaced: never one another program put there meanwhile.
      struct stat mine {};
      ::fstat(::fileno(file->stream()), &mine);
      trace_identity_ = {static_cast<std::uint64_t>(mine.st_dev), static_cast<std::uint64_t>(mine.st_ino)};
      file->replace_only(
          [this](const struct stat& found) { return is_replaceable_trace(state_, found); });
      made.backend = std::make_unique<VcdTrace>(
          std::move(made.backend), std::move(file), [named](const std::string& line) {
            say_on_stderr("mova-vport", "--trace=" + named + ": " + line);
          });
    }
  }
  if (!made.backend) {
    say_on_stderr("mova-vport", error);
    start_failed_ = true;
    return false;
  }
  sim_ = std::move(made);
  state_.chip_used.store(true);
  seen_generation_ = 0;
  ChipTurn turn(*this);
  // The lines as the open left them, at the instant of the open.
  const LineState opened = wired_lines(bits_, break_on_);
  if (!(opened == lines_)) {
    lines_ = opened;
    sim_.backend->set_lines(opened);
  }
  return true;
}

void PortLines::finish(bool hangup) {
  if (!open_) return;
  open_ = false;
  const std::int64_t open_ns = port_ns();
  state_.port_ns.fetch_add(static_cast<std::uint64_t>(open_ns > 0 ? open_ns : 0));
  if (!sim_.backend) return;
  if (hangup) bits_ &= ~programmer_bits;
  break_on_ = false;
  {
    ChipTurn turn(*this);
    if (!failed()) {
      try {
        drive(stamp(), false);
      } catch (const StrictStop&) {
        // The run is over anyway.
      }
    }
    if (!sim_.backend->close()) state_.trace_failed.store(true);
  }
  remember_trace();
  count_violations();
  sim_ = {};
}

// The trace this process wrote, when it is the one under the name now, is
// the one the next process of the run may replace.
void PortLines::remember_trace() {
  if (trace_identity_.inode == 0) return;
  struct stat now {};
  if (::stat(state_.settings.trace, &now) == 0 &&
      static_cast<std::uint64_t>(now.st_ino) == trace_identity_.inode &&
      static_cast<std::uint64_t>(now.st_dev) == trace_identity_.device) {
    keep_as_replaceable_trace(state_, now);
  }
  trace_identity_ = {};
}

void PortLines::abandon() {
  if (sim_.programmer) ChipTurn turn(*this);
  // The parent's trace is still being written: this copy must not end it.
  static_cast<void>(sim_.backend.release());
  sim_ = {};
  open_ = false;
}

// The instant of a call on the port's clock, in microseconds since the port
// opened, always later than the one before.
std::uint64_t PortLines::stamp() {
  for (;;) {
    const std::int64_t ns = port_ns();
    const std::uint64_t us = static_cast<std::uint64_t>(ns > 0 ? ns / 1000 : 0);
    const std::uint64_t earliest = last_stamp_ ? *last_stamp_ + state_.settings.call_us : 0;
    if (!last_stamp_ || us >= earliest) {
      last_stamp_ = us;
      return us;
    }
    if (clock_ != nullptr) clock_->pass(static_cast<std::int64_t>(earliest) * 1000 - ns);
  }
}

void PortLines::take_latency() {
  const auto latency = static_cast<std::int64_t>(state_.settings.latency_ns);
  if (latency == 0) return;
  if (clock_ != nullptr) {
    clock_->pass(latency);
  } else {
    wait_wall(latency);
  }
}

// The programmer's clock is brought up to the call's instant, then the lines
// that changed reach the chip at once.
void PortLines::drive(std::uint64_t at_us, bool by_a_call) {
  const LineState wanted = wired_lines(bits_, break_on_);
  if (wanted == lines_) return;
  LineBackend& backend = *sim_.backend;
  while (backend.now_us() < at_us) backend.delay_iteration();
  state_.pin_changes.fetch_add(static_cast<std::uint64_t>((wanted.clock != lines_.clock) +
                                                          (wanted.data != lines_.data) +
                                                          (wanted.vpp != lines_.vpp)));
  lines_ = wanted;
  if (by_a_call) state_.line_changes.fetch_add(1);
  backend.set_lines(wanted);
}

void PortLines::all_low() {
  bits_ &= ~programmer_bits;
  break_on_ = false;
  try {
    drive(stamp(), false);
  } catch (const StrictStop&) {
    // Already stopping.
  }
}

void PortLines::count_violations() {
  const std::uint64_t told = sim_.programmer->violation_count();
  state_.violations.fetch_add(told - violations_counted_);
  violations_counted_ = told;
}

// Counted first, so that a call that fails still counts; then the adapter's
// latency; then the change, at its instant.
template <typename Change>
int PortLines::modem_call(Change change) {
  const std::uint64_t number = state_.modem_calls.fetch_add(1) + 1;
  if (failed() || !open_ || !start_programmer()) return EIO;
  ChipTurn turn(*this);
  const std::uint64_t unplug_after = state_.settings.unplug_after;
  if (unplug_after != 0 && number >= unplug_after) {
    // The adapter is gone, and with it the power of every line.
    std::uint64_t none = 0;
    state_.unplugged_at.compare_exchange_strong(none, number);
    all_low();
    count_violations();
    return EIO;
  }
  take_latency();
  const std::uint64_t at_us = stamp();
  try {
    change(at_us);
  } catch (const StrictStop&) {
    state_.strict_stopped.store(true);
    say_on_stderr("mova-vport",
                  "--strict: the port stops at the first protocol violation; every later "
                  "modem-control call fails (EIO)");
    all_low();
    count_violations();
    return EIO;
  }
  count_violations();
  return 0;
}

int PortLines::get(int& bits) {
  return modem_call([&](std::uint64_t at_us) {
    LineBackend& backend = *sim_.backend;
    while (backend.now_us() < at_us) backend.delay_iteration();
    state_.line_reads.fetch_add(1);
    bits = bits_ | (backend.read_data_in() ? modem_bit(wiring.data_in) : 0);
  });
}

int PortLines::set(int bits) {
  return modem_call([&](std::uint64_t at_us) {
    bits_ = bits & output_bits;
    drive(at_us, true);
  });
}

int PortLines::raise(int bits) {
  return modem_call([&](std::uint64_t at_us) {
    bits_ |= bits & output_bits;
    drive(at_us, true);
  });
}

int PortLines::lower(int bits) {
  return modem_call([&](std::uint64_t at_us) {
    bits_ &= ~(bits & output_bits);
    drive(at_us, true);
  });
}

int PortLines::set_break(bool on) {
  return modem_call([&](std::uint64_t at_us) {
    break_on_ = on;
    drive(at_us, true);
  });
}

// One call that holds the break for a while, then ends it.
int PortLines::pulse_break(std::int64_t ns) {
  return modem_call([&](std::uint64_t at_us) {
    const bool changes = !break_on_;
    break_on_ = true;
    drive(at_us, changes);
    if (clock_ != nullptr) {
      clock_->pass(ns);
    } else {
      wait_wall(ns);
    }
    break_on_ = false;
    drive(stamp(), false);
  });
}

void PortLines::speed_changed(bool zero, bool hardware_flow) {
  if (!open_ || failed() || zero == speed_zero_) return;
  speed_zero_ = zero;
  if (zero) {
    bits_ &= ~programmer_bits;
  } else {
    bits_ |= TIOCM_DTR | (hardware_flow ? 0 : TIOCM_RTS);
  }
  if (!sim_.backend) return;  // the chip takes the lines as they are when it starts
  ChipTurn turn(*this);
  try {
    drive(stamp(), false);
  } catch (const StrictStop&) {
    state_.strict_stopped.store(true);
    all_low();
  }
  count_violations();
}

}  // namespace mova::vport
