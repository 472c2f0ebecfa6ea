/*
 * Turns a dump into named wire changes by reading it token by token, split at white space. Header
 * sections fill the table from identifier codes to wire names, each time stamp sets the time for
 * the value changes after it, and the queries then walk the recorded changes in order.
 */
#include "tests/support/vcd.h"

#include <gtest/gtest.h>

#include <sstream>

namespace mova::test {

int Vcd::count(const std::string& wire, char value) const {
  int n = 0;
  for (const VcdChange& c : changes) n += (c.wire == wire && c.value == value) ? 1 : 0;
  return n;
}

// Later changes overwrite earlier ones, so this relies on changes being in time order; a wire that
// never changed keeps its initial value.
std::map<std::string, char> Vcd::final_values() const {
  std::map<std::string, char> values = initial;
  for (const VcdChange& c : changes) values[c.wire] = c.value;
  return values;
}

Vcd parse_vcd(const std::string& text) {
  Vcd vcd;
  std::map<std::string, std::string> names;  // identifier code -> wire name
  std::istringstream in(text);
  std::string token;
  bool in_dumpvars = false;
  bool definitions_done = false;
  std::uint64_t now = 0;
  bool previous_time_seen = false;
  while (in >> token) {
    if (token == "$timescale") {
      std::string unit, end;
      in >> vcd.timescale >> unit >> end;
      vcd.timescale += " " + unit;
    } else if (token == "$var") {
      std::string type, width, code, name, end;
      in >> type >> width >> code >> name >> end;
      EXPECT_EQ(width, "1");
      names[code] = name;
    } else if (token == "$enddefinitions") {
      in >> token;
      definitions_done = true;
    } else if (token == "$dumpvars") {
      in_dumpvars = true;
    } else if (token == "$end") {
      // Closes $dumpvars; the other sections consume their own $end.
      in_dumpvars = false;
    } else if (token[0] == '$') {
      while (in >> token && token != "$end") {
      }
    } else if (token[0] == '#') {
      const std::uint64_t t = std::stoull(token.substr(1));
      // The first stamp has no predecessor, so even #0 is accepted.
      if (previous_time_seen) {
        EXPECT_GT(t, now) << "time stamps must increase";
      }
      previous_time_seen = true;
      now = t;
      vcd.last_time = t;
    } else {
      EXPECT_TRUE(definitions_done);
      // A scalar change has no space inside: "1!" gives value '1' and code "!".
      const char value = token[0];
      const std::string code = token.substr(1);
      EXPECT_EQ(names.count(code), 1u) << token;
      if (in_dumpvars) {
        vcd.initial[names[code]] = value;
      } else {
        vcd.changes.push_back({now, names[code], value});
      }
    }
  }
  return vcd;
}

}  // namespace mova::test
