// The virtual port, driven by hand through the C library as a programmer
// program drives a serial port: what each call answers, the exclusive-use
// rules, and that every other path keeps its own behaviour.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>

#include "tests/support/vcd.h"
#include "tests/vport/vport_blackbox.h"

namespace mova::test::vport {
namespace {

// The lines at open (DTR and RTS up, CTS reading DTR back), TIOCMSET,
// requests only a serial driver knows, a break that a write leaves alone and
// that tcsendbreak's quarter second ends, a read with nothing to read.
TEST(VportPort, AnswersAsASerialPortDoes) {
  VportDir dir;
  const RunResult r = dir.run(
      under_vport({"--chip=pic16f84", "--clock=virtual", "--trace=lines.vcd"},
                  probe({"open", "isatty", "tcgetattr", "stat", "get", "set:-", "get", "serial",
                         "miwait", "brk:on", "write", "read", "sendbreak", "close"})));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out,
            "open: ok\nisatty: yes\ntcgetattr: ok\nstat: character device\nget: DTR,RTS,CTS\n"
            "set:-: ok\nget: -\nserial: ENOTTY\nmiwait: ENOTTY\nbrk:on: ok\nwrite: 1\n"
            "read: EAGAIN\nsendbreak: ok\nclose: ok\n");
  expect_timed_text(
      r.err,
      "mova-vport: 5 modem-control calls, 4 line changes (by 2 calls), 2 line reads, 250004 us with the "
      "port open, 0 protocol violations, virtual clock (sleeps asked for 0 us)\n");
  const Vcd vcd = parse_vcd(dir.read("lines.vcd"));
  std::vector<std::uint64_t> vpp_changes;
  for (const VcdChange& change : vcd.changes) {
    if (change.wire == "vpp") vpp_changes.push_back(change.time);
  }
  ASSERT_EQ(vpp_changes.size(), 2u) << "the write did not end the break";
  EXPECT_GE(vpp_changes[1] - vpp_changes[0], 250'000u) << "a quarter of a second";
  EXPECT_LT(vpp_changes[1] - vpp_changes[0], 250'100u);
  // The last close hung the port up.
  EXPECT_EQ(vcd.final_values().at("clock"), '0');
  EXPECT_EQ(vcd.final_values().at("data"), '0');
  EXPECT_EQ(vcd.final_values().at("vpp"), '0');
}

// TIOCEXCL keeps every further opener out but one with CAP_SYS_ADMIN, as on
// a real port; the lock keeps out even that one. Both end with the last close.
TEST(VportPort, SecondOpenerIsRefusedAsOnARealPort) {
  VportDir dir;
  const bool admin = ::geteuid() == 0;
  const std::string second = "run:" + movaf84_path() + " /e </dev/null";
  const RunResult r = dir.run(under_vport(
      {"--chip=pic16f84"},
      probe({"open", "excl", "flock", "open", second, "close", "close", "open", "close"})));
  EXPECT_EQ(r.status, 0);
  std::string expected = "open: ok\nexcl: ok\nflock: ok\n";
  expected += admin ? "open: ok\n" : "open: EBUSY\n";
  EXPECT_TRUE(r.out.rfind(expected, 0) == 0) << r.out;
  const std::string refusal =
      admin ? "movaf84: MOVA_PORT=tty:/dev/ttyMOVA0: the serial port is in use by another "
              "program, which holds its lock\n"
            : "movaf84: MOVA_PORT=tty:/dev/ttyMOVA0: the serial port is in use by another "
              "program (open: Device or resource busy)\n";
  EXPECT_NE(r.err.find(refusal), std::string::npos) << r.err;
  EXPECT_NE(r.out.find(second + ": 3\n"), std::string::npos) << r.out;
  EXPECT_TRUE(r.out.ends_with("close: ok\nclose: ok\nopen: ok\nclose: ok\n"))
      << "the port is free again after its last close: " << r.out;
}

// The run as a user without privilege: as itself, or as nobody when the
// tests run as root, so that the exception a real port makes for
// CAP_SYS_ADMIN plays no part. None when root cannot change user here.
std::optional<RunSpec> unprivileged(const VportDir& dir, RunSpec spec) {
  if (::geteuid() != 0) return spec;
  if (::access("/usr/bin/setpriv", X_OK) != 0) return std::nullopt;
  ::chmod(dir.path().c_str(), 0755);
  spec.args.insert(spec.args.begin(),
                   {"--reuid=65534", "--regid=65534", "--clear-groups", spec.program});
  spec.program = "/usr/bin/setpriv";
  return spec;
}

// Taken for exclusive use, the port is busy to every other opener until its
// last close; a holder that was killed keeps no one out.
TEST(VportPort, ExclusiveUseKeepsOthersOutUntilItsHolderIsGone) {
  VportDir dir;
  const std::string other = probe_path() + " " + port_path + " open";
  std::optional<RunSpec> spec = unprivileged(
      dir, under_vport({"--chip=pic16f84"},
                       probe({"open", "excl", "run:" + other, "close", "run:" + other})));
  if (!spec) GTEST_SKIP() << "no way to run as a user without privilege";
  RunResult r = dir.run(*spec);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "open: ok\nexcl: ok\nopen: EBUSY\nrun:" + other + ": 0\nclose: ok\nopen: ok\nrun:" +
                       other + ": 0\n");

  RunSpec script;
  script.program = "/bin/sh";
  script.args = {"-c", probe_path() + " " + port_path + " open excl end:KILL; " + other};
  spec = unprivileged(dir, under_vport({"--chip=pic16f84"}, script));
  r = dir.run(*spec);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(r.out.ends_with("end:KILL: now\nopen: ok\n")) << r.out;
}

// A pseudo-terminal opened by its own name is no virtual port: the serial
// backend refuses it exactly as without mova-vport.
TEST(VportPort, OtherPathsKeepTheirOwnBehaviour) {
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(::grantpt(master), 0);
  ASSERT_EQ(::unlockpt(master), 0);
  const std::string pty = ::ptsname(master);
  VportDir dir;
  const RunSpec plain = movaf84({"/e"}, {{"MOVA_PORT", "tty:" + pty}});
  const RunResult without = dir.run(plain);
  const RunResult with = dir.run(under_vport({"--chip=pic16f84"}, plain));
  ::close(master);
  EXPECT_EQ(without.status, 3);
  EXPECT_EQ(with.status, 3);
  EXPECT_EQ(without.err, "movaf84: MOVA_PORT=tty:" + pty +
                             ": the device has no modem-control lines to drive the programmer "
                             "with (TIOCMGET: Inappropriate ioctl for device)\n");
  EXPECT_EQ(with.err, "mova-vport: note: MOVA_PORT=tty:" + pty +
                          " is kept, so movaf84 and mova509 use that and not the virtual port "
                          "(MOVA_PORT=tty:/dev/ttyMOVA0)\n" +
                          without.err +
                          "mova-vport: 0 modem-control calls, 0 line changes (by 0 calls), 0 line "
                          "reads, 0 us with the port open, 0 protocol violations; the command "
                          "never opened the port\n");
}

// The port's path names no file, before, while and after the command runs;
// a path that names one is refused before anything starts.
TEST(VportPort, NothingIsCreatedUnderThePath) {
  VportDir dir;
  const std::string path = dir.file("ttyV").string();
  const RunResult r =
      dir.run(under_vport({"--path=" + path}, probe({"stat", "open", "close"}, path)));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "stat: character device\nopen: ok\nclose: ok\n");
  EXPECT_FALSE(dir.exists("ttyV"));

  dir.write("taken", "");
  const std::string taken = dir.file("taken").string();
  const RunResult refused = dir.run(under_vport({"--path=" + taken}, probe({"open"}, taken)));
  EXPECT_EQ(refused.status, 2);
  EXPECT_EQ(refused.out, "");
  EXPECT_EQ(refused.err, "mova-vport: --path=" + taken +
                             " names a file that exists; the virtual port must name none\n");
}

}  // namespace
}  // namespace mova::test::vport
