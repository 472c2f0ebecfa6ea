// Which signal of a PC's serial port carries each programmer line: the
// wiring of one circuit, as data. The signals are named as on an RS-232
// connector; a USB bridge in bit-bang mode (the FT232R) names its pins the
// same way, so one wiring can describe a circuit on either.
#pragma once

#include <sys/ioctl.h>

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

// The modem-control bit (TIOCM_*) of a signal; 0 for TxD, which only the
// break drives, and for RxD, which a tty cannot drive or read.
constexpr int modem_bit(SerialSignal signal) {
  switch (signal) {
    case SerialSignal::rts:
      return TIOCM_RTS;
    case SerialSignal::dtr:
      return TIOCM_DTR;
    case SerialSignal::cts:
      return TIOCM_CTS;
    case SerialSignal::dsr:
      return TIOCM_DSR;
    case SerialSignal::dcd:
      return TIOCM_CAR;
    case SerialSignal::ri:
      return TIOCM_RNG;
    case SerialSignal::txd:
    case SerialSignal::rxd:
      break;
  }
  return 0;
}

}  // namespace mova
