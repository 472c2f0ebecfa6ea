// A bench that cannot reach the machine: the command's opens of real serial
// and parallel ports are refused before they reach the kernel, unless the
// virtual port stands in for that path; direct port access and real-time
// scheduling never reach the kernel either. Each is told once.
//
// The ports named here must not exist on the machine that runs the tests:
// were the refusal to break, their real open would fail harmlessly.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "tests/vport/vport_blackbox.h"

namespace mova::test::vport {
namespace {

bool exists(const char* path) {
  struct stat st {};
  return ::lstat(path, &st) == 0;
}

const char* const unopened_summary =
    "mova-vport: 0 modem-control calls, 0 line changes (by 0 calls), 0 line reads, 0 us with the "
    "port open, 0 protocol violations; the command never opened the port\n";

TEST(VportBenchGuard, RealPortsAreRefusedByName) {
  for (const char* path : {"/dev/ttyUSB7", "/dev/ttyACM7", "/dev/serial/by-id/usb-mova-test"}) {
    if (exists(path)) GTEST_SKIP() << path << " exists here; the test needs it absent";
  }
  VportDir dir;
  const RunResult r = dir.run(under_vport(
      {"--chip=pic16f84"},
      probe({"openpath:/dev/ttyUSB7", "openpath:/dev/serial/by-id/usb-mova-test",
             "openpath:/dev/ttyACM7", "openpath:mova.ini"})));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out,
            "openpath:/dev/ttyUSB7: EACCES\nopenpath:/dev/serial/by-id/usb-mova-test: EACCES\n"
            "openpath:/dev/ttyACM7: EACCES\nopenpath:mova.ini: ok\n");
  EXPECT_EQ(r.err,
            std::string("mova-vport: refused to open /dev/ttyUSB7: a real serial or parallel "
                        "port is never opened under mova-vport (EACCES); the virtual port is "
                        "/dev/ttyMOVA0\n") +
                unopened_summary);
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
  const RunResult refused = dir.run(under_vport({}, probe({"openpath:link"})));
  EXPECT_EQ(refused.out, "openpath:link: EACCES\n");
  EXPECT_TRUE(refused.err.starts_with("mova-vport: refused to open link: ")) << refused.err;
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
