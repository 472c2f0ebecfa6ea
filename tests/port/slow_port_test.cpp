// Finding a USB serial adapter in sysfs, and the warning about slow line
// changes with its estimate of a full chip.
#include <gtest/gtest.h>
#include <sys/sysmacros.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/frames.h"
#include "core/line_port.h"
#include "port/line_cost.h"
#include "port/registers.h"
#include "port/tty_backend.h"
#include "port/usb_check.h"
#include "tests/support/blackbox.h"
#include "tests/support/fake_tty.h"

namespace mova {
namespace {

namespace fs = std::filesystem;

// A sysfs tree as the kernel lays it out: a USB serial adapter's port under
// its USB interface and device, a UART on the pnp bus, and a virtual tty with
// no hardware behind it.
struct SysfsTree {
  SysfsTree() {
    const fs::path& root = dir.path();
    for (const char* bus : {"usb", "usb-serial", "pnp", "pci"})
      fs::create_directories(root / "bus" / bus);
    const fs::path pci = root / "devices/pci0000:00/0000:00:14.0";
    const fs::path usb_device = pci / "usb1/1-2";
    const fs::path usb_interface = usb_device / "1-2:1.0";
    const fs::path adapter_port = usb_interface / "port0";
    const fs::path uart = root / "devices/pnp0/00:05";
    const fs::path virtual_tty = root / "devices/virtual/tty/console";
    fs::create_directories(adapter_port / "tty/port0");
    fs::create_directories(uart / "tty/port1");
    fs::create_directories(virtual_tty);
    link(pci / "subsystem", "bus/pci");
    link(usb_device / "subsystem", "bus/usb");
    link(usb_interface / "subsystem", "bus/usb");
    link(adapter_port / "subsystem", "bus/usb-serial");
    link(uart / "subsystem", "bus/pnp");
    fs::create_directories(root / "dev/char");
    fs::create_symlink(adapter_port / "tty/port0", root / "dev/char/188:0");
    fs::create_symlink(adapter_port, adapter_port / "tty/port0/device");
    fs::create_symlink(uart / "tty/port1", root / "dev/char/4:64");
    fs::create_symlink(uart, uart / "tty/port1/device");
    fs::create_symlink(virtual_tty, root / "dev/char/5:1");
  }
  void link(const fs::path& at, const char* bus) { fs::create_symlink(dir.path() / bus, at); }

  test::Scratch dir;
};

TEST(UsbCheck, FindsTheUsbBusAboveTheDevice) {
  SysfsTree sysfs;
  struct Case {
    unsigned major, minor;
    bool on_usb;
  };
  for (const Case c :
       {Case{188, 0, true}, Case{4, 64, false}, Case{5, 1, false}, Case{4, 65, false}}) {
    EXPECT_EQ(char_device_on_usb(c.major, c.minor, sysfs.dir.path()), c.on_usb)
        << c.major << ":" << c.minor;
  }
}

// Counts what one word costs through the real frames: the line calls and the
// delay iterations (1 us each), with the delays as timer_base 100 sets them.
class CountingBackend : public LineBackend {
 public:
  void set_lines(const LineState&) override { ++calls; }
  bool read_data_in() override {
    ++calls;
    return true;
  }
  void delay_iteration() override { ++us; }
  std::uint64_t now_us() override { return us; }
  std::uint64_t calls = 0;
  std::uint64_t us = 0;
};

TEST(LineCost, PerWordFiguresMatchTheFrames) {
  Registers registers;
  CountingBackend counter;
  registers.attach(&counter);
  Hardware hw(registers);
  hw.line_record.unit_delay_count = 100;
  hw.line_record.bit_delay_count = 10;
  raise_lines(hw, hw.line_record.vpp_mask);
  counter.calls = 0;
  load_word(hw, 2, 0x1555);
  send_command(hw, 8);
  wait_10ms(hw);
  read_word(hw, 4);
  increment_address(hw);
  read_word(hw, 4);
  increment_address(hw);
  EXPECT_EQ(counter.calls, line_calls_per_word);
  EXPECT_EQ(counter.us, paced_us_per_word);
}

struct WarningCase {
  const char* name;
  std::int64_t request_ns;
  std::int64_t stall_ns;  // once, in the first timed change
  dev_t device;
  std::vector<std::string> reports;
};

// The open measures the clock pulses on the port's own clock and warns
// before anything is written when they would at least double a full chip.
TEST(LineCost, SlowLineChangesAreWarnedAboutAtOpen) {
  SysfsTree sysfs;
  const WarningCase cases[] = {
      {"usb_adapter",
       1'000'000,
       0,
       makedev(188, 0),
       {"warning: /dev/fake is a USB serial adapter: each line change takes about 1.00 ms, so a "
        "full "
        "chip (1024 words written and verified) will take about 5 minutes instead of about 13 "
        "seconds"}},
      {"slow_elsewhere",
       200'000,
       0,
       makedev(4, 64),
       {"warning: each line change on /dev/fake takes about 0.20 ms, so a full chip (1024 words "
        "written and verified) will take about 68 seconds instead of about 13 seconds"}},
      {"fast_uart", 3'000, 0, makedev(4, 64), {}},
      {"fast_uart_scheduled_out_once", 3'000, 5'000'000, makedev(4, 64), {}},
      {"fast_even_on_usb", 20'000, 0, makedev(188, 0), {}},
  };
  for (const WarningCase& c : cases) {
    test::FakeTty fake;
    fake.request_ns = c.request_ns;
    fake.stall_request = 4;  // TIOCMGET, TIOCCBRK and TIOCMBIC come before the timed pulses
    fake.stall_ns = c.stall_ns;
    fake.status.st_rdev = c.device;
    std::vector<std::string> reports;
    std::string error;
    auto backend = TtyBackend::open(
        "/dev/fake", fake, [&](const std::string& line) { reports.push_back(line); },
        sysfs.dir.path(), error);
    ASSERT_NE(backend, nullptr) << error;
    EXPECT_EQ(reports, c.reports) << c.name;
    EXPECT_DOUBLE_EQ(backend->line_change_us(), static_cast<double>(c.request_ns) / 1000.0)
        << c.name;
  }
}

}  // namespace
}  // namespace mova
