// Every process of the command finds the port: one that closed every
// descriptor it inherited (as Python's subprocess does by default) finds it
// by its path and shares the virtual clock; one that inherited the port
// itself as a descriptor across exec has the port, not a bare tty.
#include <gtest/gtest.h>

#include "tests/vport/vport_blackbox.h"

namespace mova::test::vport {
namespace {

TEST(VportChildren, AProcessThatClosedItsDescriptorsFindsThePort) {
  VportDir dir;
  const std::string nested = probe_path() + " " + port_path + " open get nanosleep:5000 close";
  const RunResult r = dir.run(
      under_vport({"--chip=pic16f84", "--clock=virtual"}, probe({"closefds", "run:" + nested})));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "closefds: ok\nopen: ok\nget: DTR,RTS,CTS\nnanosleep:5000: ok\nclose: ok\nrun:" +
                       nested + ": 0\n");
  expect_timed_text(r.err,
                    "mova-vport: 1 modem-control call, 0 line changes (by 0 calls), 1 line read, "
                    "5000 us with the port open, 0 protocol violations, virtual clock (sleeps "
                    "asked for 5000 us)\n");
}

TEST(VportChildren, APortDescriptorInheritedAcrossExecStaysThePort) {
  VportDir dir;
  RunSpec spec;
  spec.program = vport_path();
  spec.args = {"--chip=pic16f84", "--clock=virtual", "--",
               "/bin/sh", "-c",
               "exec " + probe_path() + " /nonexistent fd:0 get set:- get brk:on brk:off < " +
                   port_path};
  const RunResult r = dir.run(spec);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "fd:0: ok\nget: DTR,RTS,CTS\nset:-: ok\nget: -\nbrk:on: ok\nbrk:off: ok\n");
}

}  // namespace
}  // namespace mova::test::vport
