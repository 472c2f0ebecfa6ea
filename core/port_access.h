// The seam between the programmer core and the hardware.
//
// The core never touches a device itself: it writes bytes to I/O ports and
// reads bytes from them, exactly as the programs do on a PC-98, and it pays
// for each delay-loop iteration through this interface. Everything below
// (register decoding, serial port, simulator, trace) lives in port/ and sim/.
#pragma once

#include <cstdint>

namespace mova {

class PortAccess {
 public:
  virtual ~PortAccess() = default;
  // Write one byte to an I/O port (only 0x32, the 8251A command register, is used).
  virtual void out(std::uint16_t port, std::uint8_t value) = 0;
  // Read one byte from an I/O port (only 0x33, the 8255 system port B, is used).
  virtual std::uint8_t in(std::uint16_t port) = 0;
  // A read of an I/O port whose value is needed only once settle_reads()
  // has returned; *value is set by then. The read still happens at this
  // point of the sequence, but a backend that sends its line changes in
  // batches (a USB bit-bang stream) answers a whole frame's reads in one
  // exchange. The default reads at once.
  virtual void in_later(std::uint16_t port, std::uint8_t* value) { *value = in(port); }
  virtual void settle_reads() {}
  // One iteration of a calibrated delay loop. On every backend it costs 1 us
  // (real or simulated), which is why timer_base 100 gives 0.1 ms per unit.
  virtual void delay_iteration() = 0;
};

}  // namespace mova
