// The serial backend's system calls, against a recording fake of the port.
#include "port/tty_backend.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/frames.h"
#include "core/line_port.h"
#include "core/run_stop.h"
#include "port/registers.h"
#include "tests/support/fake_tty.h"

namespace mova {
namespace {

using test::FakeTty;
using Calls = std::vector<std::string>;

const Calls one_bit = {"TIOCMBIS DTR|RTS", "TIOCMBIC RTS", "TIOCMBIC DTR"};
const Calls zero_bit = {"TIOCMBIS RTS", "TIOCMBIC RTS"};

// The calls that clock the given bits, written first to last as '1' and '0'.
Calls clocked(const std::string& bits) {
  Calls calls;
  for (char bit : bits) {
    const Calls& piece = bit == '1' ? one_bit : zero_bit;
    calls.insert(calls.end(), piece.begin(), piece.end());
  }
  return calls;
}

Calls operator+(Calls a, const Calls& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The backend opened on the fake, under the register model and the line
// operations with delays of no length, as a run drives it.
struct Rig {
  explicit Rig(FakeTty& fake_port) : fake(fake_port), hw(registers) {
    std::string error;
    backend = TtyBackend::open(
        "/dev/fake", fake, [this](const std::string& line) { reports.push_back(line); },
        "/nonexistent", error);
    EXPECT_NE(backend, nullptr) << error;
    registers.attach(backend.get());
    hw.line_record.bit_delay_count = 0;
    hw.line_record.unit_delay_count = 0;
    fake.log.clear();
    fake.changes_without_break = 0;
  }

  FakeTty& fake;
  Registers registers;
  Hardware hw;
  std::unique_ptr<TtyBackend> backend;
  std::vector<std::string> reports;
};

TEST(TtyBackend, OpensExclusiveRawWithLinesLowAndRestoresEverythingOnClose) {
  FakeTty fake;
  const termios before = fake.settings;
  std::vector<std::string> reports;
  std::string error;
  auto backend = TtyBackend::open(
      "/dev/fake", fake, [&](const std::string& l) { reports.push_back(l); }, "/nonexistent",
      error);
  ASSERT_NE(backend, nullptr) << error;
  EXPECT_EQ(fake.log,
            (Calls{"open RDWR|NOCTTY|NONBLOCK|CLOEXEC", "tcgetattr", "flock EX|NB", "TIOCEXCL",
                   "TIOCMGET", "tcsetattr", "TIOCCBRK", "TIOCMBIC DTR|RTS",
                   // two timed clock pulses
                   "TIOCMBIS RTS", "TIOCMBIC RTS", "TIOCMBIS RTS", "TIOCMBIC RTS", "fstat"}));
  EXPECT_EQ(fake.modem, 0);
  EXPECT_FALSE(fake.break_on);
  EXPECT_TRUE(fake.locked);
  EXPECT_TRUE(fake.exclusive);
  const termios& raw = fake.settings;
  EXPECT_EQ(raw.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
  EXPECT_EQ(raw.c_oflag & OPOST, 0u);
  EXPECT_EQ(raw.c_iflag & (IXON | IXOFF | ICRNL), 0u);
  EXPECT_EQ(raw.c_cflag & (CLOCAL | HUPCL), tcflag_t{CLOCAL | HUPCL});
  EXPECT_EQ(raw.c_cflag & CRTSCTS, 0u) << "the driver would drive RTS itself";
  EXPECT_NE(cfgetospeed(&raw), speed_t{B0}) << "B0 drops DTR and RTS";
  EXPECT_TRUE(reports.empty());

  fake.log.clear();
  fake.modem = TIOCM_DTR;
  fake.break_on = true;
  backend->close();
  backend->close();
  EXPECT_EQ(fake.log,
            (Calls{"TIOCCBRK", "TIOCMBIC DTR|RTS", "tcsetattr", "TIOCNXCL", "flock UN", "close"}));
  EXPECT_EQ(fake.modem, 0);
  EXPECT_FALSE(fake.break_on);
  EXPECT_FALSE(fake.locked);
  EXPECT_FALSE(fake.exclusive);
  EXPECT_EQ(fake.open_fds, 0);
  EXPECT_EQ(fake.settings.c_lflag, before.c_lflag);
  EXPECT_EQ(fake.settings.c_cflag, before.c_cflag);
  EXPECT_TRUE(reports.empty());
}

struct EnterCase {
  const char* name;
  std::uint8_t start;  // command byte before the call
  Calls expected;
};

// Clock and data already low make no call; Vpp is the break alone.
TEST(TtyBackend, EnterProgramModeIsBreakOnlyFromLowLines) {
  const EnterCase cases[] = {
      {"from_low", 0x00, {"TIOCSBRK", "TIOCCBRK", "TIOCSBRK"}},
      {"vpp_already_high", 0x08, {"TIOCCBRK", "TIOCSBRK"}},
      {"clock_and_data_high", 0x2A, {"TIOCMBIC RTS", "TIOCMBIC DTR", "TIOCCBRK", "TIOCSBRK"}},
  };
  for (const EnterCase& c : cases) {
    FakeTty fake;
    Rig rig(fake);
    rig.hw.line_record.command_shadow = c.start;
    rig.hw.io.out(0x32, c.start);
    fake.log.clear();
    enter_program_mode(rig.hw);
    EXPECT_EQ(fake.log, c.expected) << c.name;
    EXPECT_TRUE(fake.break_on) << c.name;
    EXPECT_EQ(fake.modem, 0) << c.name;
  }
}

TEST(TtyBackend, LoadWordMakesOneCallPerLineChangeUnderAHeldBreak) {
  FakeTty fake;
  Rig rig(fake);
  enter_program_mode(rig.hw);
  fake.log.clear();
  load_word(rig.hw, 2, 0x1555);
  // Command 2, start bit, 0x1555 from bit 0, stop bit.
  EXPECT_EQ(fake.log, clocked("010000") + clocked("0") + clocked("10101010101010") + clocked("0"));
  EXPECT_TRUE(fake.break_on);
  EXPECT_EQ(fake.changes_without_break, 0);
  EXPECT_EQ(fake.modem, 0);
}

// The chip's bit is taken from CTS, ON meaning 1, while DTR is raised for it.
TEST(TtyBackend, ReadWordSamplesCtsWhileDtrIsHigh) {
  const Calls read_bit = {"TIOCMBIS RTS", "TIOCMBIC RTS", "TIOCMBIS DTR", "TIOCMGET",
                          "TIOCMBIC DTR"};
  Calls bits;
  for (int i = 0; i < 14; ++i) bits = bits + read_bit;
  const Calls expected = clocked("001000") + clocked("1") + bits + clocked("1");
  for (const std::uint16_t word :
       std::vector<std::uint16_t>{0x2A5C, 0x3FFF, 0x0000, 0x0001, 0x2000}) {
    FakeTty fake;
    Rig rig(fake);
    enter_program_mode(rig.hw);
    fake.log.clear();
    fake.play_word(word);
    EXPECT_EQ(read_word(rig.hw, 4), word);
    EXPECT_EQ(fake.log, expected) << word;
    EXPECT_TRUE(fake.chip_bits.empty()) << "one sample per bit, all with DTR high";
    EXPECT_EQ(fake.changes_without_break, 0);
  }
}

struct WriteCase {
  const char* name;
  std::vector<std::uint8_t> writes;  // command bytes, the last one checked
  Calls expected;                    // calls of the last write
};

// Vpp goes off before clock and data move and on after them; any change of
// clock and data is one call, and a write that changes nothing makes none.
TEST(TtyBackend, EachRegisterWriteMakesOnlyTheCallsItNeeds) {
  const WriteCase cases[] = {
      {"same_byte_again", {0x22, 0x22}, {}},
      {"mode_byte_after_reset", {0x40, 0x4E}, {}},
      {"clock_only", {0x20}, {"TIOCMBIS RTS"}},
      {"data_only", {0x22, 0x20}, {"TIOCMBIC DTR"}},
      {"both_up", {0x22}, {"TIOCMBIS DTR|RTS"}},
      {"both_down", {0x22, 0x00}, {"TIOCMBIC DTR|RTS"}},
      {"apart", {0x20, 0x02}, {"TIOCMSET DTR|OUT2"}},
      {"vpp_with_both_up", {0x2A}, {"TIOCMBIS DTR|RTS", "TIOCSBRK"}},
      {"vpp_with_both_down", {0x2A, 0x00}, {"TIOCCBRK", "TIOCMBIC DTR|RTS"}},
      {"vpp_off_lines_apart", {0x28, 0x02}, {"TIOCCBRK", "TIOCMSET DTR|OUT2"}},
      {"vpp_only", {0x22, 0x2A}, {"TIOCSBRK"}},
  };
  for (const WriteCase& c : cases) {
    FakeTty fake;
    fake.modem |= 0x4000;  // OUT2, which a PC UART uses to gate its interrupt: kept as found
    Rig rig(fake);
    for (std::size_t i = 0; i < c.writes.size(); ++i) {
      if (i + 1 == c.writes.size()) fake.log.clear();
      rig.registers.out(0x32, c.writes[i]);
    }
    EXPECT_EQ(fake.log, c.expected) << c.name;
    EXPECT_EQ(fake.modem & 0x4000, 0x4000) << c.name;
  }
}

struct FailCase {
  const char* call;
  int occurrence;
};

// A call that fails mid-run is reported once and stops the run with status
// 3; the lines go low, the entry's lines_off cannot throw again, and close
// still releases the port without a second message.
TEST(TtyBackend, FailureMidRunStopsOnceWithLinesLow) {
  for (const FailCase c : {FailCase{"TIOCSBRK", 2}, FailCase{"TIOCMBIS", 3},
                           FailCase{"TIOCMBIC", 1}, FailCase{"TIOCMGET", 5}}) {
    FakeTty fake;
    Rig rig(fake);
    fake.fail(c.call, EIO, c.occurrence);
    fake.play_word(0x3FFF);
    int status = 0;
    try {
      enter_program_mode(rig.hw);
      load_word(rig.hw, 2, 0x3FFF);
      read_word(rig.hw, 4);
    } catch (const RunStop& stop) {
      status = stop.exit_status;
    }
    EXPECT_EQ(status, 3) << c.call;
    EXPECT_EQ(rig.reports,
              (std::vector<std::string>{"the serial port /dev/fake failed (" + std::string(c.call) +
                                        ": Input/output error); the run is stopped"}));
    EXPECT_EQ(fake.modem, 0) << c.call;
    EXPECT_FALSE(fake.break_on) << c.call;
    fake.fail("TIOCMBIC", EIO);  // the adapter is gone for good
    fake.fail("TIOCCBRK", EIO);
    EXPECT_NO_THROW(lines_off(rig.hw)) << c.call;
    EXPECT_NO_THROW(rig.registers.out(0x32, 0x2A)) << c.call;
    EXPECT_THROW(rig.registers.in(0x33), RunStop) << c.call;
    rig.registers.attach(nullptr);
    rig.backend->close();
    EXPECT_EQ(rig.reports.size(), 1u) << c.call;
    EXPECT_FALSE(fake.locked) << c.call;
    EXPECT_EQ(fake.open_fds, 0) << c.call;
  }
}

TEST(TtyBackend, CloseReportsAStepThatFailedOnce) {
  FakeTty fake;
  Rig rig(fake);
  fake.fail("tcsetattr", EIO);
  rig.backend->close();
  EXPECT_EQ(
      rig.reports,
      (std::vector<std::string>{
          "the serial port /dev/fake was not fully restored (tcsetattr: Input/output error)"}));
  EXPECT_FALSE(fake.locked);
  EXPECT_EQ(fake.open_fds, 0);
}

struct OpenCase {
  const char* call;
  int error;
  std::string message;
};

// A port that cannot serve is refused with its reason, and whatever the
// opening had done is undone.
TEST(TtyBackend, OpenFailuresNameTheReasonAndUndoEverything) {
  const OpenCase cases[] = {
      {"open", ENOENT, "cannot open the serial port: No such file or directory"},
      {"open", EACCES,
       "cannot open the serial port: Permission denied (is the user in the port's group, usually "
       "dialout?)"},
      {"open", EBUSY,
       "the serial port is in use by another program (open: Device or resource busy)"},
      {"tcgetattr", ENOTTY,
       "the device is not a serial port (tcgetattr: Inappropriate ioctl for device)"},
      {"flock", EWOULDBLOCK, "the serial port is in use by another program, which holds its lock"},
      {"flock", ENOLCK, "cannot lock the serial port (flock: No locks available)"},
      {"TIOCEXCL", EIO,
       "cannot take the serial port for exclusive use (TIOCEXCL: Input/output error)"},
      {"TIOCMGET", EINVAL,
       "the device has no modem-control lines to drive the programmer with (TIOCMGET: Invalid "
       "argument)"},
      {"tcsetattr", EIO, "cannot set the serial port to raw mode (tcsetattr: Input/output error)"},
      {"TIOCCBRK", EIO, "cannot switch the programmer lines off (TIOCCBRK: Input/output error)"},
      {"TIOCMBIC", EIO, "cannot switch the programmer lines off (TIOCMBIC: Input/output error)"},
      {"TIOCMBIS", EIO, "cannot drive the programmer lines (TIOCMBIS: Input/output error)"},
  };
  for (const OpenCase& c : cases) {
    FakeTty fake;
    const termios before = fake.settings;
    fake.fail(c.call, c.error);
    std::vector<std::string> reports;
    std::string error;
    auto backend = TtyBackend::open(
        "/dev/fake", fake, [&](const std::string& l) { reports.push_back(l); }, "/nonexistent",
        error);
    EXPECT_EQ(backend, nullptr) << c.call;
    EXPECT_EQ(error, c.message) << c.call;
    EXPECT_TRUE(reports.empty()) << c.call;
    EXPECT_EQ(fake.open_fds, 0) << c.call;
    EXPECT_FALSE(fake.locked) << c.call;
    EXPECT_FALSE(fake.exclusive) << c.call;
    EXPECT_EQ(fake.settings.c_cflag, before.c_cflag) << c.call;
    EXPECT_EQ(fake.settings.c_lflag, before.c_lflag) << c.call;
  }
}

}  // namespace
}  // namespace mova

namespace mova {
namespace {

// A circuit wired otherwise: clock on DTR, data on TxD (the break), Vpp on
// RTS, the DATA pin on DSR. Vpp still moves first when it falls and last
// when it rises.
TEST(TtyBackend, DrivesTheSignalsItsWiringNames) {
  constexpr SerialWiring wiring{SerialSignal::dtr, SerialSignal::txd, SerialSignal::rts,
                                SerialSignal::dsr};
  FakeTty fake;
  std::string error;
  auto backend = TtyBackend::open("/dev/fake", fake, [](const std::string&) {}, "/nonexistent",
                                  error, monotonic_pacer_clock(), wiring);
  ASSERT_NE(backend, nullptr) << error;
  EXPECT_EQ(fake.log,
            (Calls{"open RDWR|NOCTTY|NONBLOCK|CLOEXEC", "tcgetattr", "flock EX|NB", "TIOCEXCL",
                   "TIOCMGET", "tcsetattr", "TIOCCBRK", "TIOCMBIC DTR|RTS", "TIOCMBIS DTR",
                   "TIOCMBIC DTR", "TIOCMBIS DTR", "TIOCMBIC DTR", "fstat"}));
  fake.log.clear();
  backend->set_lines({.vpp = true});
  backend->set_lines({.clock = true, .data = true, .vpp = true});
  backend->set_lines({.data = true});
  EXPECT_EQ(fake.log, (Calls{"TIOCMBIS RTS", "TIOCSBRK", "TIOCMBIS DTR", "TIOCMBIC RTS",
                             "TIOCMBIC DTR"}));
  fake.modem |= TIOCM_CTS;
  EXPECT_FALSE(backend->read_data_in()) << "CTS is not this circuit's input";
  fake.modem |= TIOCM_DSR;
  EXPECT_TRUE(backend->read_data_in());
}

TEST(TtyBackend, RefusesAWiringATtyCannotServeBeforeOpening) {
  const SerialWiring unusable[] = {
      {SerialSignal::rts, SerialSignal::rts, SerialSignal::txd, SerialSignal::cts},
      {SerialSignal::rts, SerialSignal::dtr, SerialSignal::rxd, SerialSignal::cts},
      {SerialSignal::rts, SerialSignal::dtr, SerialSignal::txd, SerialSignal::dtr},
  };
  for (const SerialWiring& wiring : unusable) {
    FakeTty fake;
    std::string error;
    EXPECT_EQ(TtyBackend::open("/dev/fake", fake, [](const std::string&) {}, "/nonexistent",
                               error, monotonic_pacer_clock(), wiring),
              nullptr);
    EXPECT_EQ(error, "the wiring asks for serial-port signals a tty cannot drive or read");
    EXPECT_TRUE(fake.log.empty());
  }
}

}  // namespace
}  // namespace mova
