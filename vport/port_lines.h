// The modem-control lines of the virtual port, wired to the simulated
// programmer as the README's circuit wires a real port: RTS is the clock,
// DTR the data, a break (TxD held at space) is Vpp, and CTS reads the data
// line back.
//
// Every modem-control call is counted, takes the port's latency, and
// reaches the chip at its own instant on the port's clock (the monotonic
// clock, or the virtual one): two calls never land on the same microsecond,
// as no serial driver makes two changes in no time at all.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "port/line_backend.h"
#include "vport/shared_state.h"
#include "vport/sim_programmer.h"
#include "vport/virtual_clock.h"

namespace mova::vport {

class PortLines {
 public:
  // clock is null on the wall clock.
  PortLines(SharedState& state, VirtualClock* clock);

  // The first open: DTR and RTS rise unless the speed is B0, as the kernel
  // raises them on open.
  void start(bool speed_zero);
  // The last close: with hangup (HUPCL) DTR and RTS fall; the break always
  // ends. Then the chip is written back to its image.
  void finish(bool hangup);
  // A process made by fork() closes what it inherited: its copy of the chip
  // is dropped unsaved, as the parent's chip is the real one.
  void abandon();

  // The modem-control calls. Each returns 0, or the errno of its failure.
  int get(int& bits);
  int set(int bits);    // TIOCMSET
  int raise(int bits);  // TIOCMBIS
  int lower(int bits);  // TIOCMBIC
  int set_break(bool on);
  int pulse_break(std::int64_t ns);  // TCSBRK, TCSBRKP, tcsendbreak

  // termios changed the speed: B0 drops DTR and RTS, and a speed after B0
  // raises DTR, and RTS unless the hardware drives it (CRTSCTS).
  void speed_changed(bool zero, bool hardware_flow);

  // The adapter is gone (--unplug-after) or a strict run has stopped.
  bool unplugged() const { return state_.unplugged_at.load() != 0; }
  bool failed() const { return unplugged() || state_.strict_stopped.load(); }

  // The instant of the open, on the port's clock.
  std::int64_t opened_ns() const { return start_ns_; }

 private:
  template <typename Change>
  int modem_call(Change change);
  // Under chip_lock: the chip's memory brought up to what another process
  // left, and published after a change of this one's.
  void take_others_writes();
  void publish_writes();
  class ChipTurn;
  bool start_programmer();
  void take_latency();
  std::uint64_t stamp();
  std::int64_t port_ns() const;
  void remember_trace();
  void drive(std::uint64_t at_us, bool by_a_call);
  void all_low();
  void count_violations();

  SharedState& state_;
  VirtualClock* clock_;
  SimProgrammer sim_;
  bool open_ = false;
  bool start_failed_ = false;
  int bits_ = 0;  // the output bits: DTR, RTS, and the driver's others
  bool break_on_ = false;
  bool speed_zero_ = false;
  LineState lines_{};
  std::int64_t start_ns_ = 0;
  std::optional<std::uint64_t> last_stamp_;
  std::uint64_t violations_counted_ = 0;
  std::uint64_t seen_generation_ = 0;  // of the shared chip, when this one matched it
  std::uint64_t seen_version_ = 0;     // of this process's chip, when it matched the shared one
  struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
  };
  FileIdentity trace_identity_;  // the trace this process is writing
};

}  // namespace mova::vport
