// The serial commands a run sent, decoded from its line trace (MOVA_TRACE),
// with the chip's address counter as it stood when each one went out.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tests/support/vcd.h"

namespace mova::test::f84 {

struct SentCommand {
  int counter;  // the address the command acts on (for Increment Address, the one it leaves)
  std::uint8_t code;
  std::uint16_t data;  // the 14 data bits of a load; 0 otherwise
};

inline bool carries_frame(std::uint8_t code) { return code == 0 || (code >= 2 && code <= 5); }

// Bits are taken on each falling clock edge while Vpp is on; every rise of
// Vpp resets the counter, Load Configuration sets it to 0x2000, Increment
// Address adds one.
inline std::vector<SentCommand> sent_commands(const Vcd& trace) {
  std::vector<SentCommand> sent;
  std::map<std::string, char> level = trace.initial;
  std::vector<int> bits;
  int counter = 0;
  for (const VcdChange& change : trace.changes) {
    const char before = level[change.wire];
    level[change.wire] = change.value;
    if (change.wire == "vpp" && before == '0' && change.value == '1') {
      counter = 0;
      bits.clear();
    }
    if (change.wire != "clock" || before != '1' || change.value != '0' || level["vpp"] != '1') {
      continue;
    }
    bits.push_back(level["data"] == '1' ? 1 : 0);
    if (bits.size() < 6) continue;
    std::uint8_t code = 0;
    for (int i = 0; i < 6; ++i) code = static_cast<std::uint8_t>(code | bits[static_cast<std::size_t>(i)] << i);
    const std::size_t length = carries_frame(code) ? 22 : 6;
    if (bits.size() < length) continue;
    std::uint16_t data = 0;
    if (code == 0 || code == 2 || code == 3) {
      for (int i = 0; i < 14; ++i) data = static_cast<std::uint16_t>(data | bits[static_cast<std::size_t>(7 + i)] << i);
    }
    if (code == 0) counter = 0x2000;
    sent.push_back({counter, code, data});
    if (code == 6) ++counter;
    bits.clear();
  }
  return sent;
}

// The programming cycles (commands 8 and 0x18) and where each began.
inline std::vector<SentCommand> programming_cycles(const std::vector<SentCommand>& sent) {
  std::vector<SentCommand> cycles;
  for (const SentCommand& c : sent) {
    if (c.code == 8 || c.code == 0x18) cycles.push_back(c);
  }
  return cycles;
}

}  // namespace mova::test::f84
