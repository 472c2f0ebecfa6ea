// The serial programming interface that both chip families share: entry
// into programming mode, 6-bit commands and 16-clock data frames, decoded
// from pin edges in simulated time.
//
// DATA is latched on the falling edge of CLOCK, least significant bit first.
// A data frame is a start bit, 14 data bits and a stop bit; on a read the
// chip drives DATA from the frame's 2nd rising clock and releases it at the
// 16th.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "sim/chip.h"
#include "sim/violations.h"

namespace mova::sim {

enum class Frame { none, data_in, data_out };

// What a chip family does with what the decoder assembles.
class CommandSet {
 public:
  virtual ~CommandSet() = default;
  // Vpp rose with CLOCK and DATA low: programming mode, counter reset.
  virtual void entered(std::uint64_t time_us) = 0;
  // Vpp fell while in programming mode.
  virtual void left(std::uint64_t time_us) = 0;
  // The first clock of a command rose; its code is not known yet.
  virtual void command_starting(std::uint64_t /*time_us*/) {}
  // Which frame follows this command code; none for codes the chip ignores.
  virtual Frame frame_of(std::uint8_t code) const = 0;
  // Every command, at the falling edge of its 6th clock.
  virtual void command(std::uint8_t code, std::uint64_t time_us) = 0;
  // The 14 data bits of a frame that came in, at its 16th falling clock.
  virtual void loaded(std::uint8_t code, std::uint16_t word, std::uint64_t time_us) = 0;
  // The 14-bit word that a read command sends out, asked right after command().
  virtual std::uint16_t read(std::uint8_t code, std::uint64_t time_us) = 0;
};

class SerialDecoder {
 public:
  // hold_us: the least time between Vpp rising and the first clock edge.
  // A Vpp rise with CLOCK or DATA high goes to notes: the chip only stays out
  // of programming mode, which is no fault of the protocol.
  SerialDecoder(CommandSet& commands, ViolationLog& violations, NoteLog& notes,
                std::uint32_t hold_us);

  void on_pins(std::uint64_t time_us, const Pins& pins);
  std::optional<bool> driven_data() const;

 private:
  enum class Phase { command, frame };

  void vpp_rose(std::uint64_t time_us, const Pins& pins);
  void vpp_fell(std::uint64_t time_us);
  void clock_rose(std::uint64_t time_us);
  void clock_fell(std::uint64_t time_us, bool bit);
  void check_gap(std::uint64_t time_us, std::uint64_t since, const char* what, const char* after);
  void reset_exchange();
  const char* latching_exchange() const;
  static std::string setup_hold_text(const char* exchange);
  void data_moved_alone(std::uint64_t time_us);

  CommandSet& commands_;
  ViolationLog& violations_;
  NoteLog& notes_;
  std::uint32_t hold_us_;

  Pins pins_{};
  bool in_mode_ = false;
  bool awaiting_first_clock_ = false;
  std::uint64_t entered_at_ = 0;

  Phase phase_ = Phase::command;
  int bits_ = 0;   // command bits, or falling clocks of the frame
  int rises_ = 0;  // rising clocks of the frame
  std::uint16_t shift_ = 0;
  std::uint8_t code_ = 0;
  Frame frame_ = Frame::none;
  std::uint16_t out_word_ = 0;
  std::uint64_t command_end_ = 0;
  std::optional<std::uint64_t> exchange_end_;  // last clock of the previous command or frame
  // DATA must hold still around each falling clock that latches it (100 ns
  // before and after); in whole microseconds that rules out only a change at
  // the very instant of the fall, in the same write or in another one.
  std::optional<std::uint64_t> data_moved_at_;  // the last change of DATA in the mode
  std::optional<std::uint64_t> latched_at_;     // the last falling clock that latched DATA
  const char* latched_in_ = "";                 // in what: "a command" or "a data frame"
};

}  // namespace mova::sim
