// The wiring picture the README shows (docs/wiring.svg) against the wiring
// rows: in each socket, every programmer line's serial signal, DB9 pin and
// FT232R bit, and the chip pin it reaches; and the chips each socket names
// against the programs' chip tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "c509/chip_table.h"
#include "f84/chip_table.h"
#include "port/ftdi_wiring.h"
#include "port/serial_wiring.h"
#include "tests/support/blackbox.h"

namespace mova::test {
namespace {

// A signal as the picture names it, and its pin on a DB9 connector.
struct SignalFacts {
  const char* name;
  const char* db9;
};
SignalFacts facts_of(SerialSignal signal) {
  switch (signal) {
    case SerialSignal::txd: return {"TxD (break)", "3"};
    case SerialSignal::rxd: return {"RxD", "2"};
    case SerialSignal::rts: return {"RTS", "7"};
    case SerialSignal::cts: return {"CTS", "8"};
    case SerialSignal::dtr: return {"DTR", "4"};
    case SerialSignal::dsr: return {"DSR", "6"};
    case SerialSignal::dcd: return {"DCD", "1"};
    case SerialSignal::ri: return {"RI", "9"};
  }
  return {"?", "?"};
}

// The FT232R's bit-bang bits, D0 to D7.
const char* const ftdi_bit_names[] = {"TXD", "RXD", "RTS#", "CTS#", "DTR#", "DSR#", "DCD#", "RI#"};

// Appended: GCC 12 in Release misreads "D" + std::string&& (-Wrestrict).
std::string ftdi_label(const FtdiPin& pin) {
  std::string label = "D";
  label += std::to_string(pin.bit);
  label += ' ';
  label += ftdi_bit_names[pin.bit];
  return label;
}

struct Line {
  const char* id;  // the picture's data-line
  SerialSignal signal;
  FtdiPin ftdi;
};

struct Socket {
  const char* id;  // the picture's socket-ID
  std::vector<std::string> chips;
  std::map<std::string, std::string> chip_pins;  // data-line -> pin number
};

template <typename Rows>
std::vector<std::string> display_names(const Rows& rows) {
  std::vector<std::string> names;
  for (const auto* row : rows) names.emplace_back(row->display_name);
  return names;
}

// The text of each data-role in one part of the picture.
std::map<std::string, std::string> roles_in(const std::string& part) {
  std::map<std::string, std::string> roles;
  static const std::regex role(R"re(data-role="([a-z0-9-]+)">([^<]*)<)re");
  for (auto it = std::sregex_iterator(part.begin(), part.end(), role); it != std::sregex_iterator();
       ++it) {
    roles[(*it)[1]] = (*it)[2];
  }
  return roles;
}

// The part of the picture from the opening tag to the closing text after it.
std::string group(const std::string& svg, const std::string& opening, const std::string& closing) {
  const std::size_t start = svg.find(opening);
  if (start == std::string::npos) return "";
  const std::size_t end = svg.find(closing, start);
  return svg.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

std::vector<std::string> split_list(const std::string& text) {
  std::vector<std::string> items;
  std::size_t from = 0;
  while (from <= text.size()) {
    const std::size_t comma = text.find(", ", from);
    items.push_back(text.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
    if (comma == std::string::npos) break;
    from = comma + 2;
  }
  return items;
}

TEST(WiringPicture, LabelsAgreeWithTheWiringRows) {
  const std::string svg = read_file(std::string(MOVA_SOURCE_DIR) + "/docs/wiring.svg");
  ASSERT_FALSE(svg.empty());
  EXPECT_NE(read_file(std::string(MOVA_SOURCE_DIR) + "/README.md").find("](docs/wiring.svg)"),
            std::string::npos)
      << "the README shows the picture";

  // The FT232R cable drives the same connector pins through its transceiver.
  const FtdiWiring cable{};
  EXPECT_EQ(cable, ftdi_wiring_through_transceiver(rs232_wiring));
  EXPECT_NE(svg.find("pins=" + cable.text()), std::string::npos);
  for (const FtdiPin& pin : {cable.clock, cable.data, cable.vpp, cable.data_in}) {
    EXPECT_FALSE(pin.on_when_high) << "the picture says every line is ON while its bit is 0";
  }

  const Line lines[] = {
      {"clock", rs232_wiring.clock, cable.clock},
      {"data", rs232_wiring.data, cable.data},
      {"vpp", rs232_wiring.vpp, cable.vpp},
      {"data_in", rs232_wiring.data_in, cable.data_in},
  };
  // Pin numbers from the chips' data sheets; each family's successors keep
  // their predecessors' pinout.
  const Socket sockets[] = {
      {"18", display_names(f84::chip_rows),
       {{"clock", "12"}, {"data", "13"}, {"vpp", "4"}, {"data_in", "13"}}},
      {"8", display_names(c509::chip_rows),
       {{"clock", "6"}, {"data", "7"}, {"vpp", "4"}, {"data_in", "7"}}},
  };
  for (const Socket& socket : sockets) {
    SCOPED_TRACE(std::string(socket.id) + "-pin socket");
    const std::string part =
        group(svg, std::string("<g id=\"socket-") + socket.id + "\">", "\n  </g>");
    ASSERT_FALSE(part.empty());

    std::vector<std::string> shown = split_list(roles_in(part.substr(0, part.find("<g ", 1)))["chips"]);
    std::vector<std::string> chips = socket.chips;
    std::sort(shown.begin(), shown.end());
    std::sort(chips.begin(), chips.end());
    EXPECT_EQ(shown, chips) << "docs/wiring.svg names each chip of the program's table once";

    for (const Line& line : lines) {
      SCOPED_TRACE(line.id);
      auto roles = roles_in(group(part, std::string("<g data-line=\"") + line.id + "\">", "</g>"));
      EXPECT_EQ(roles["serial"], facts_of(line.signal).name);
      EXPECT_EQ(roles["db9"], facts_of(line.signal).db9);
      EXPECT_EQ(roles["ftdi"], ftdi_label(line.ftdi));
      EXPECT_EQ(roles["pin"], socket.chip_pins.at(line.id));
    }
  }
}

}  // namespace
}  // namespace mova::test
