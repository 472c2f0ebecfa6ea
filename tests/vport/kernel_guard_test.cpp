// What the kernel keeps from a command under mova-vport: no device node
// opens by any route past the C library (a raw system call, io_uring, a file
// handle, libc's open looked up by hand, a child without the preloaded
// library, a static program), and the calls only privilege allows fail as
// for an unprivileged user.
//
// Every node is made in the test's own folder, with numbers of drivers that
// serve no device here (the last minor of the serial, parallel-printer and
// i.MX serial drivers, and a dynamic major nothing holds), so that without
// the guard the kernel itself answers ENXIO. Where the kernel lacks the
// mechanism, mova-vport's note says which guard is left.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string_view>

#include "tests/vport/vport_blackbox.h"

namespace mova::test::vport {
namespace {

std::string escape_probe_path() { return MOVA_ESCAPE_PROBE_PATH; }

const char* const unopened_summary =
    "mova-vport: 0 modem-control calls, 0 line changes (by 0 calls), 0 line reads, 0 us with the "
    "port open, 0 protocol violations; the command never opened the port\n";

// A character-device major that no driver holds on this machine.
unsigned free_dynamic_major() {
  std::ifstream devices("/proc/devices");
  std::set<unsigned> used;
  std::string line;
  bool characters = false;
  while (std::getline(devices, line)) {
    if (line.starts_with("Character")) characters = true;
    if (line.starts_with("Block")) characters = false;
    unsigned major = 0;
    if (characters && std::istringstream(line) >> major) used.insert(major);
  }
  for (unsigned major = 234; major <= 254; ++major) {
    if (!used.contains(major)) return major;
  }
  return 0;
}

struct Node {
  const char* name;
  unsigned major;
  unsigned minor;
};

// The nodes, made in dir; false when this user cannot make device nodes.
bool make_nodes(const VportDir& dir, std::vector<Node>& nodes) {
  nodes = {{"ttyS-none", 4, 255}, {"lp-none", 6, 255}, {"ttymxc-none", 207, 255}};
  if (const unsigned major = free_dynamic_major()) nodes.push_back({"dynamic", major, 0});
  for (const Node& node : nodes) {
    // Open to everyone, so that only the guard refuses an unprivileged user.
    if (::mknod(dir.file(node.name).c_str(), S_IFCHR | 0666, makedev(node.major, node.minor)) != 0 ||
        ::chmod(dir.file(node.name).c_str(), 0666) != 0) {
      return false;
    }
  }
  return true;
}

// The probe's lines for a node whose every open was refused by the guard.
std::string refused_lines(bool static_probe) {
  std::string lines = "raw openat: EACCES\nio_uring openat: EACCES\nopen_by_handle_at: EPERM\n";
  if (!static_probe) lines += "dlopen'd open: EACCES\n";
  return lines + "empty environment: EACCES\niopl: EPERM\nsched_setscheduler: EPERM\n"
                 "setpriority: EACCES\n";
}

const char* const no_namespace_note =
    "mova-vport: note: the kernel cannot close the device nodes to the command here";

// Stderr without the notes a kernel that lacks Landlock or seccomp brings:
// the mount namespace closes the nodes without them, and each such note
// says which guard is left.
std::string without_partial_guard_notes(const std::string& err) {
  const std::string_view partial[] = {
      "mova-vport: note: the kernel closes the device nodes to the command, but without Landlock",
      "mova-vport: note: this kernel's Landlock cannot limit device ioctls",
      "mova-vport: note: without seccomp"};
  std::string rest = err;
  for (bool found = true; found;) {
    found = false;
    for (const std::string_view note : partial) {
      if (!rest.starts_with(note)) continue;
      const std::size_t end = rest.find('\n');
      rest.erase(0, end == std::string::npos ? rest.size() : end + 1);
      found = true;
    }
  }
  return rest;
}

// Runs the probe on every node under mova-vport, as the user running the
// tests and, when that is root, as nobody.
void expect_every_route_refused(const VportDir& dir, const std::vector<Node>& nodes,
                                const std::string& probe_program, bool static_probe,
                                const std::string& as_user) {
  for (const Node& node : nodes) {
    RunSpec spec;
    spec.program = probe_program;
    spec.args = {"all", dir.file(node.name).string()};
    spec = under_vport({}, spec);
    if (!as_user.empty()) {
      spec.args.insert(spec.args.begin(), {"--reuid=" + as_user, "--regid=" + as_user,
                                           "--clear-groups", spec.program});
      spec.program = "/usr/bin/setpriv";
    }
    const RunResult r = dir.run(spec);
    SCOPED_TRACE(std::string(node.name) + (as_user.empty() ? "" : " as " + as_user));
    EXPECT_EQ(r.status, 0) << r.err;
    if (r.err.starts_with(no_namespace_note)) {
      // The note is the whole verdict where the kernel offers no guard.
      EXPECT_NE(r.err.find("only the preloaded library keeps it from real ports"), std::string::npos);
      continue;
    }
    EXPECT_EQ(r.out, refused_lines(static_probe));
    EXPECT_EQ(without_partial_guard_notes(r.err), unopened_summary);
  }
}

TEST(VportKernelGuard, NoRoutePastTheLibraryOpensADeviceNode) {
  VportDir dir;
  std::vector<Node> nodes;
  if (!make_nodes(dir, nodes)) GTEST_SKIP() << "making a device node needs root";
  ::chmod(dir.path().c_str(), 0755);
  // Without mova-vport the kernel answers for the absent device itself.
  const std::string dynamic = dir.file(nodes.back().name).string();
  RunSpec plain;
  plain.program = escape_probe_path();
  plain.args = {"openat", dynamic};
  EXPECT_EQ(dir.run(plain).out, "raw openat: ENXIO\n");

  expect_every_route_refused(dir, nodes, escape_probe_path(), false, "");
  if (::geteuid() == 0 && ::access("/usr/bin/setpriv", X_OK) == 0) {
    expect_every_route_refused(dir, nodes, escape_probe_path(), false, "65534");
  }
}

TEST(VportKernelGuard, AStaticProgramIsToldAndKeptFromDeviceNodes) {
  VportDir dir;
  std::vector<Node> nodes;
  if (!make_nodes(dir, nodes)) GTEST_SKIP() << "making a device node needs root";
  const std::string built = dir.file("static-probe").string();
  const std::string compile = std::string(MOVA_CXX_COMPILER) + " -std=c++20 -static -O1 " +
                              "-DMOVA_STATIC_PROBE -o " + built + " " + MOVA_ESCAPE_PROBE_SOURCE +
                              " 2>" + dir.file("cc.err").string();
  if (std::system(compile.c_str()) != 0) {
    GTEST_SKIP() << "the compiler cannot link a static program here (no static C library?)";
  }
  RunSpec spec;
  spec.program = built;
  spec.args = {"all", dir.file(nodes.front().name).string()};
  const RunResult r = dir.run(under_vport({}, spec));
  EXPECT_EQ(r.status, 0);
  if (r.err.find(no_namespace_note) != std::string::npos) return;
  EXPECT_EQ(r.out, refused_lines(true));
  EXPECT_EQ(r.err, "mova-vport: note: " + built +
                       " is statically linked: it will not see the virtual port, and the kernel "
                       "keeps it from real ones\n" +
                       unopened_summary);
}

}  // namespace
}  // namespace mova::test::vport
