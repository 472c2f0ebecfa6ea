// A bench that cannot reach the machine: the command's opens of real serial
// and parallel ports are refused before they reach the kernel, unless the
// virtual port stands in for that path; direct port access and real-time
// scheduling never reach the kernel either. Each is told once.
//
// No real port is ever opened: the refusal is run on a device node made in
// the test's own folder, and real names are only classified.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "tests/vport/vport_blackbox.h"
#include "vport/real_ports.h"

namespace mova::test::vport {
namespace {

const char* const unopened_summary =
    "mova-vport: 0 modem-control calls, 0 line changes (by 0 calls), 0 line reads, 0 us with the "
    "port open, 0 protocol violations; the command never opened the port\n";

// Which paths count as real ports, by name alone: the names are only
// compared, never opened or examined.
TEST(VportBenchGuard, RealPortsAreKnownByName) {
  for (const char* path : {"/dev/ttyS1", "/dev/ttyUSB7", "/dev/ttyACM7", "/dev/ttyAMA0",
                           "/dev/parport0", "/dev/serial/by-id/usb-mova-test"}) {
    EXPECT_TRUE(mova::vport::named_like_a_port(path)) << path;
  }
  for (const char* path : {"mova.ini", "/dev/ttyMOVA0", "/dev/ttyUSB", "/dev/ttyS1x"}) {
    EXPECT_FALSE(mova::vport::named_like_a_port(path)) << path;
  }
}

// Which device numbers are real ports': the numbers are only compared. The
// first serial port's neighbours on either side, and each driver's first.
TEST(VportBenchGuard, RealPortsAreKnownByTheirNumbers) {
  struct Numbers {
    unsigned major, minor;
    bool real;
  };
  const Numbers rows[] = {
      {4, 63, false},  {4, 64, true},  {4, 65, true},   {4, 255, true},  // a console, then ttyS
      {4, 1, false},   {5, 0, false},  {136, 0, false},                 // consoles, ptys
      {188, 0, true},  {166, 0, true}, {204, 63, false}, {204, 64, true}, // USB, ACM, AMA
      {99, 0, true},   {6, 0, true},   {207, 15, false}, {207, 16, true}, // parport, lp, mxc
      {1, 3, false},                                                      // the null device
  };
  for (const Numbers& row : rows) {
    EXPECT_EQ(mova::vport::is_real_port_number(row.major, row.minor), row.real)
        << row.major << "," << row.minor;
  }
}

// A node of a USB serial adapter's numbers, made in the test's folder: by
// any name it is refused, and named by --path= it is the virtual port.
TEST(VportBenchGuard, RealPortsAreKnownByTheirDeviceNumbers) {
  VportDir dir;
  if (::mknod(dir.file("adapter").c_str(), S_IFCHR | 0600, makedev(188, 77)) != 0) {
    GTEST_SKIP() << "making a device node needs root";
  }
  ASSERT_EQ(::symlink("adapter", dir.file("link").c_str()), 0);
  const std::string adapter = dir.file("adapter").string();
  const RunResult refused =
      dir.run(under_vport({"--chip=pic16f84"}, probe({"openpath:link", "openpath:mova.ini"})));
  EXPECT_EQ(refused.status, 0);
  EXPECT_EQ(refused.out, "openpath:link: EACCES\nopenpath:mova.ini: ok\n");
  EXPECT_EQ(refused.err,
            std::string("mova-vport: refused to open link: a real serial or parallel port is "
                        "never opened under mova-vport (EACCES); the virtual port is "
                        "/dev/ttyMOVA0\n") +
                unopened_summary);
  const RunResult stood_in = dir.run(
      under_vport({"--chip=pic16f84", "--path=" + adapter}, probe({"open", "get", "close"}, adapter)));
  EXPECT_EQ(stood_in.status, 0);
  EXPECT_EQ(stood_in.out, "open: ok\nget: DTR,RTS,CTS\nclose: ok\n");
}

TEST(VportBenchGuard, PortAccessAndRealTimeNeverReachTheKernel) {
  VportDir dir;
  const RunResult r = dir.run(under_vport({}, probe({"iopl", "ioperm", "fifo", "nice", "fifo"})));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "iopl: EPERM\nioperm: EPERM\nfifo: ok\nnice: ok\nfifo: ok\n");
  EXPECT_EQ(r.err,
            "mova-vport: iopl: direct I/O port access is refused under mova-vport (EPERM)\n"
            "mova-vport: sched_setscheduler: a higher or real-time priority is answered without "
            "reaching the kernel under mova-vport\n" +
                std::string(unopened_summary));
}

}  // namespace
}  // namespace mova::test::vport
