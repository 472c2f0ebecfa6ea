// The programmer on a Linux serial port, its lines on the signals a wiring
// names (port/serial_wiring.h: clock on RTS, data on DTR, Vpp on TxD held at
// space by a break, data in on CTS in the classic circuit), all through the
// tty driver's modem-control and break ioctls.
#pragma once

#include <termios.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "port/line_backend.h"
#include "port/realtime_pacer.h"
#include "port/serial_wiring.h"
#include "port/tty_syscalls.h"

namespace mova {

class TtyBackend : public LineBackend {
 public:
  // Prints one line on the user's error stream (the caller adds the program name).
  using Report = std::function<void(const std::string& line)>;

  // Opens the port for exclusive use, makes it raw and switches the lines
  // off. Returns nullptr with error set to one sentence when the port cannot
  // serve; everything done so far is undone then. The delay iterations are
  // paced on pacer_clock. A tty drives TxD (by the break), RTS and DTR and
  // reads CTS, DSR, DCD and RI: a wiring that asks for other is refused.
  static std::unique_ptr<TtyBackend> open(const std::string& path, TtySyscalls& calls,
                                          Report report, const std::filesystem::path& sysfs_root,
                                          std::string& error,
                                          PacerClock& pacer_clock = monotonic_pacer_clock(),
                                          const SerialWiring& wiring = rs232_wiring);
  ~TtyBackend() override;
  TtyBackend(const TtyBackend&) = delete;
  TtyBackend& operator=(const TtyBackend&) = delete;

  // A failing call is reported once and ends the run with RunStop{3}; after
  // that, set_lines is a best effort that never throws.
  void set_lines(const LineState& lines) override;
  bool read_data_in() override;
  // Counted only: each line change or read first waits out the iterations
  // asked since the previous one, and so does now_us(), so that a trace
  // stamps every change with the time it is made.
  void delay_iteration() override { pacer_.tick(); }
  std::uint64_t now_us() override;
  // Lines low, break off, the port's own settings back, lock released.
  // Never throws; a step that fails is reported once.
  bool close() override;

  // The cost of one line change, measured as the port opened.
  double line_change_us() const { return line_change_us_; }

 private:
  TtyBackend(const std::string& path, TtySyscalls& calls, Report report, int fd,
             const termios& saved, PacerClock& pacer_clock, const SerialWiring& wiring);

  int modem_call(unsigned long request, int bits);
  void set_break(bool on);
  void set_modem(int wanted, int mask);
  void set_vpp(bool on);
  void set_clock_and_data(const LineState& lines, int wanted);
  void lower_all();
  [[noreturn]] void fail(const char* call, int error);
  void wait_for_line_event();

  std::string path_;
  TtySyscalls& calls_;
  Report report_;
  int fd_;
  termios saved_;
  // The modem-control bit of each line; 0 for a line on TxD.
  int clock_bit_;
  int data_bit_;
  int vpp_bit_;
  int data_in_bit_;
  int programmer_bits_;  // the three outputs' modem-control bits
  int modem_bits_ = 0;  // the output bits as last set: DTR, RTS and the driver's others
  bool break_on_ = false;
  bool failed_ = false;
  bool closed_ = false;
  double line_change_us_ = 0.0;
  RealtimePacer pacer_;
};

}  // namespace mova
