// Which signal of a PC's serial port carries each programmer line: the
// wiring of one circuit, as data. The signals are named as on an RS-232
// connector; a USB bridge in bit-bang mode (the FT232R) names its pins the
// same way, so one wiring can describe a circuit on either.
#pragma once

#include <cstdint>

namespace mova {

enum class SerialSignal : std::uint8_t {
  txd,  // held at space by a break on a tty
  rxd,
  rts,
  cts,
  dtr,
  dsr,
  dcd,
  ri,
};

struct SerialWiring {
  SerialSignal clock;    // RB6 / GP1
  SerialSignal data;     // RB7 / GP0, through the resistor
  SerialSignal vpp;      // MCLR
  SerialSignal data_in;  // the DATA pin read back
};

// The classic circuit: clock on RTS, data on DTR, Vpp on TxD held at space
// by a break, the DATA pin read back on CTS.
inline constexpr SerialWiring rs232_wiring{SerialSignal::rts, SerialSignal::dtr, SerialSignal::txd,
                                           SerialSignal::cts};

}  // namespace mova
