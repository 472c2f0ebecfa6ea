// The PC-98 registers the programs write and read: the 8251A USART command
// register at port 0x32 and the 8255 system port B at 0x33.
//
// One model serves every backend, so none of them decodes register bytes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "core/port_access.h"
#include "port/line_backend.h"

namespace mova {

class Registers : public PortAccess {
 public:
  static constexpr std::uint16_t command_port = 0x32;
  static constexpr std::uint16_t system_port_b = 0x33;
  static constexpr std::uint8_t cts_off_bit = 0x40;  // 0 while CTS is ON

  // Until a backend is attached (the usage screen, parse errors) writes only
  // change the model's state.
  void attach(LineBackend* backend) { backend_ = backend; }
  LineBackend* backend() const { return backend_; }

  void out(std::uint16_t port, std::uint8_t value) override;
  std::uint8_t in(std::uint16_t port) override;
  void in_later(std::uint16_t port, std::uint8_t* value) override;
  void settle_reads() override;
  void delay_iteration() override;

  LineState lines() const { return lines_; }

 private:
  enum class Expect { command, mode, first_sync, second_sync };

  void take_command(std::uint8_t value);
  void take_mode(std::uint8_t value);

  Expect expect_ = Expect::command;  // the BIOS left the USART in command state
  LineState lines_{};
  LineBackend* backend_ = nullptr;
  // Reads whose values the backend gives at settle_reads(): a frame has at
  // most 14, and a full table is settled before it takes another.
  struct PendingRead {
    std::uint8_t* value = nullptr;
    bool cts_on = false;
  };
  std::array<PendingRead, 32> pending_{};
  std::size_t pending_count_ = 0;
};

}  // namespace mova
