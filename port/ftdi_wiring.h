// Which bit of the FT232R's bit-bang byte drives which programmer line.
//
// In bit-bang mode the chip's eight UART pins become D0-D7. A line is ON
// either when its bit is 1 (a bare board at TTL level) or when it is 0: an
// RS-232 cable's transceiver inverts every signal, so a 0 bit puts TxD at
// space (Vpp on, as the serial backend's break does) and RTS#, DTR# at the
// positive level, and CTS# reads 0 while CTS is positive.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "port/line_backend.h"
#include "port/serial_wiring.h"

namespace mova {

struct FtdiPin {
  std::uint8_t bit = 0;       // 0-7: D0 TXD, D1 RXD, D2 RTS#, D3 CTS#, D4 DTR#, ...
  bool on_when_high = false;  // false: the line is ON while the bit is 0
  friend bool operator==(const FtdiPin&, const FtdiPin&) = default;
};

struct FtdiWiring {
  FtdiPin clock{2, false};    // RTS#
  FtdiPin data{4, false};     // DTR#
  FtdiPin vpp{0, false};      // TXD
  FtdiPin data_in{3, false};  // CTS#
  friend bool operator==(const FtdiWiring&, const FtdiWiring&) = default;

  // The outputs, as ftdi_set_bitmode's mask wants them (1 = output).
  std::uint8_t output_mask() const;
  // The byte that puts the three output lines as asked; the bits of the
  // pins that are no outputs are 0 (inputs ignore them). All off on the
  // RS-232 cable: 0x15.
  std::uint8_t byte_for(const LineState& lines) const;
  // The output lines a byte (or the pins' levels) stands for.
  LineState lines_of(std::uint8_t pins) const;
  // The data-in line of a sample: true while it is ON (the DATA pin high).
  bool data_in_of(std::uint8_t sample) const;
  // Whether every pin high leaves every output line off. Outside bit-bang
  // mode the pins are high: the UART holds TXD at mark and RTS#, DTR# not
  // asserted, and pull-ups hold its inputs. Only then is handing the pins
  // back to the UART at the end safe.
  bool uart_idle_is_off() const;
  // "clock:data:vpp:in", each a bit and + (ON while high) or - (ON while low).
  std::string text() const;
};

// A circuit wired to the signals of an RS-232 connector, on a cable whose
// FT232R drives them through its transceiver: each signal on the pin of
// its name, every line ON while its pin is low.
FtdiWiring ftdi_wiring_through_transceiver(const SerialWiring& wiring);

// Parses the text form: four entries "N+" or "N-" separated by ':' in the
// order clock, data, Vpp, data in, as "2-:4-:0-:3-" (the RS-232 cable). The
// four bits must differ. Returns nothing and sets error to one phrase that
// follows the key's name.
std::optional<FtdiWiring> parse_ftdi_wiring(std::string_view text, std::string& error);

}  // namespace mova
