/*
 * Translates between the programmer's lines and the bits of a bit-bang byte, in both directions. A
 * wiring comes either from the RS-232 signal table or from parsed text. Each conversion then goes
 * through a pin's bit number and its polarity, so an inverting cable and a bare board share the
 * same code. The functions keep no state, and parsing is where distinct bits are enforced.
 */
#include "port/ftdi_wiring.h"

#include <array>

namespace mova {

namespace {

std::uint8_t mask_of(const FtdiPin& pin) {
  return static_cast<std::uint8_t>(1u << pin.bit);
}

// The level counts as ON when it equals the pin's polarity. With data in on 3-, a sample of 0x15
// has bit 3 clear, so high is false, matches on_when_high false, and the line is ON.
bool pin_on(const FtdiPin& pin, std::uint8_t pins) {
  const bool high = (pins & mask_of(pin)) != 0;
  return high == pin.on_when_high;
}

// The FT232R's pin of each RS-232 signal, as bits of the bit-bang byte.
struct SignalPin {
  SerialSignal signal;
  std::uint8_t bit;
};
constexpr SignalPin signal_pins[] = {
    {SerialSignal::txd, 0}, {SerialSignal::rxd, 1}, {SerialSignal::rts, 2}, {SerialSignal::cts, 3},
    {SerialSignal::dtr, 4}, {SerialSignal::dsr, 5}, {SerialSignal::dcd, 6}, {SerialSignal::ri, 7},
};

// Polarity is fixed at ON while low because the transceiver inverts every signal. A value missing
// from the table falls through to the default pin, bit 0.
FtdiPin through_transceiver(SerialSignal signal) {
  for (const SignalPin& pin : signal_pins) {
    if (pin.signal == signal) return FtdiPin{pin.bit, false};
  }
  return FtdiPin{};
}

}  // namespace

FtdiWiring ftdi_wiring_through_transceiver(const SerialWiring& wiring) {
  return FtdiWiring{through_transceiver(wiring.clock), through_transceiver(wiring.data),
                    through_transceiver(wiring.vpp), through_transceiver(wiring.data_in)};
}

std::uint8_t FtdiWiring::output_mask() const {
  return static_cast<std::uint8_t>(mask_of(clock) | mask_of(data) | mask_of(vpp));
}

std::uint8_t FtdiWiring::byte_for(const LineState& lines) const {
  std::uint8_t byte = 0;
  const auto put = [&byte](const FtdiPin& pin, bool on) {
    // A bit is set when the wanted state matches the polarity, so an OFF line on a low-active pin
    // gives a 1. On the default wiring, all off is 0x15 and turning the clock on clears bit 2,
    // giving 0x11.
    if (on == pin.on_when_high) byte = static_cast<std::uint8_t>(byte | mask_of(pin));
  };
  put(clock, lines.clock);
  put(data, lines.data);
  put(vpp, lines.vpp);
  return byte;
}

LineState FtdiWiring::lines_of(std::uint8_t pins) const {
  return LineState{pin_on(clock, pins), pin_on(data, pins), pin_on(vpp, pins)};
}

bool FtdiWiring::data_in_of(std::uint8_t sample) const {
  return pin_on(data_in, sample);
}

bool FtdiWiring::uart_idle_is_off() const {
  return !clock.on_when_high && !data.on_when_high && !vpp.on_when_high;
}

std::string FtdiWiring::text() const {
  std::string out;
  for (const FtdiPin& pin : {clock, data, vpp, data_in}) {
    if (!out.empty()) out += ':';
    out += static_cast<char>('0' + pin.bit);
    out += pin.on_when_high ? '+' : '-';
  }
  return out;
}

std::optional<FtdiWiring> parse_ftdi_wiring(std::string_view text, std::string& error) {
  // "N+:N+:N+:N+": four entries of two characters and three separators.
  const bool shaped = text.size() == 11 && text[2] == ':' && text[5] == ':' && text[8] == ':';
  std::array<FtdiPin, 4> pins{};
  std::uint8_t used = 0;
  for (std::size_t i = 0; i < pins.size(); ++i) {
    // Badly shaped text becomes an empty entry, so it fails the size test below before any
    // character is indexed. In well-shaped text entry i starts at 3 * i: the Vpp entry, i = 2, is
    // at offset 6.
    const std::string_view entry = shaped ? text.substr(3 * i, 2) : std::string_view();
    if (entry.size() != 2 || entry[0] < '0' || entry[0] > '7' ||
        (entry[1] != '+' && entry[1] != '-')) {
      error =
          "takes four entries clock:data:vpp:in, each a bit 0-7 and + (ON while high) or - "
          "(ON while low), as 2-:4-:0-:3-";
      return std::nullopt;
    }
    pins[i].bit = static_cast<std::uint8_t>(entry[0] - '0');
    pins[i].on_when_high = entry[1] == '+';
    const auto mask = static_cast<std::uint8_t>(1u << pins[i].bit);
    // In "2-:2-:0-:3-" the first entry leaves 0x04 in used, and the second finds it there and is
    // refused.
    if ((used & mask) != 0) {
      error = "gives bit " + std::string(1, entry[0]) + " to two lines";
      return std::nullopt;
    }
    used = static_cast<std::uint8_t>(used | mask);
  }
  return FtdiWiring{pins[0], pins[1], pins[2], pins[3]};
}

}  // namespace mova
