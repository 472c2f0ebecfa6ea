// Reads the value change dumps that MOVA_TRACE writes.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace mova::test {

struct VcdChange {
  std::uint64_t time;
  std::string wire;  // clock, data, vpp, data_in
  char value;        // '0', '1' or 'x'
};

struct Vcd {
  std::string timescale;
  std::vector<VcdChange> changes;  // after the initial $dumpvars
  std::map<std::string, char> initial;
  std::uint64_t last_time = 0;

  // Changes of one wire to the given value.
  int count(const std::string& wire, char value) const;
  // The value of every wire at the end.
  std::map<std::string, char> final_values() const;
};

// Parses the text; fails the current test on anything it does not expect.
Vcd parse_vcd(const std::string& text);

}  // namespace mova::test
