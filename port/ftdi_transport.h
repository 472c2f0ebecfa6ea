// The seam between the FT232R stream engine and the device: a chunk of
// bit-bang bytes goes out, and its samples come back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace mova {

class FtdiTransport {
 public:
  virtual ~FtdiTransport() = default;
  // Writes the bytes in synchronous bit-bang mode and fills samples (as
  // many as bytes) with one sample per byte: the pins just before that byte
  // was applied. Returns false with error set to one phrase when the device
  // failed; the engine then stops the run. taken is then how many samples
  // came back: the bytes the device surely applied.
  virtual bool exchange(std::span<const std::uint8_t> bytes, std::span<std::uint8_t> samples,
                        std::size_t& taken, std::string& error) = 0;
  // All lines off, the pins handed back to the UART where the wiring makes
  // that safe, the device released. Best effort on every step; false with
  // error set to the first step that failed.
  virtual bool release(std::string& error) = 0;
};

}  // namespace mova
