// A Console on temporary files, for unit tests: the answers it reads are
// given up front, and everything it printed can be taken back as text.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "core/console.h"
#include "core/port_access.h"
#include "core/run_flow.h"

namespace mova::test {

class ConsoleCapture {
 public:
  explicit ConsoleCapture(const std::string& input = "");
  ~ConsoleCapture();
  ConsoleCapture(const ConsoleCapture&) = delete;
  ConsoleCapture& operator=(const ConsoleCapture&) = delete;

  Console& console() { return *console_; }
  // Everything printed so far.
  std::string output();

 private:
  std::FILE* out_;
  std::FILE* in_;
  std::unique_ptr<Console> console_;
};

// A port with nothing behind it, for operations that never reach the chip.
class NoPort : public PortAccess {
 public:
  void out(std::uint16_t, std::uint8_t) override {}
  std::uint8_t in(std::uint16_t) override { return 0xFF; }
  void delay_iteration() override {}
};

// A run's Session whose HEX input is the given text.
struct HexInputSession {
  explicit HexInputSession(const std::string& hex_text, const std::string& input = "");
  NoPort port;
  ConsoleCapture capture;
  Session session;
};

}  // namespace mova::test
