// A recording double of the port seam: every byte written, and the delay
// iterations counted between writes.
#pragma once

#include <cstdint>
#include <vector>

#include "core/port_access.h"

namespace mova::test {

struct PortWrite {
  std::uint16_t port;
  std::uint8_t value;
  std::uint64_t iterations_before;  // delay iterations since the previous write
  friend bool operator==(const PortWrite&, const PortWrite&) = default;
};

class RecordingPort : public PortAccess {
 public:
  void out(std::uint16_t port, std::uint8_t value) override {
    writes.push_back({port, value, pending});
    pending = 0;
  }
  std::uint8_t in(std::uint16_t) override { return input_value; }
  void delay_iteration() override {
    ++pending;
    ++total_iterations;
  }

  std::vector<std::uint8_t> bytes() const {
    std::vector<std::uint8_t> values;
    for (const PortWrite& w : writes) values.push_back(w.value);
    return values;
  }

  std::vector<PortWrite> writes;
  std::uint64_t pending = 0;
  std::uint64_t total_iterations = 0;
  std::uint8_t input_value = 0xFF;
};

}  // namespace mova::test
