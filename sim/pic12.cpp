#include "sim/pic12.h"

#include "sim/command_table.h"

namespace mova::sim {

namespace {

// Facts shared by the whole family.
constexpr std::uint32_t hold_us = 2;             // Vpp rise to first clock edge
constexpr std::uint16_t config_address = 0xFFF;  // also the counter after entry
constexpr std::uint16_t counter_span = 0x800;    // counting wraps to 0, never to 0xFFF (inferred)
constexpr std::uint16_t id_words = 4;            // right after program memory
constexpr std::uint16_t erased_word = 0xFFF;
constexpr std::uint16_t unimplemented_word = 0xFFF;  // beyond the ID words (inferred)
constexpr std::uint16_t protect_bit = 0x008;     // CP: 0 = protected
// A pulse shorter than Microchip's 100 us does not count; the configuration
// word needs about 10 ms of pulse time in all.
constexpr std::uint64_t pulse_us = 100;
constexpr std::uint64_t config_pulse_time_us = 10'000;

enum class Op : std::uint8_t { load, read, increment, begin_programming, end_programming };

using Command = CommandRow<Op>;

// clang-format off
constexpr Command commands[] = {
    {0x02, Frame::data_in,  Op::load,              "Load Data for Program Memory"},
    {0x04, Frame::data_out, Op::read,              "Read Data from Program Memory"},
    {0x06, Frame::none,     Op::increment,         "Increment Address"},
    {0x08, Frame::none,     Op::begin_programming, "Begin Programming"},
    {0x0E, Frame::none,     Op::end_programming,   "End Programming"},
};
// clang-format on

const Command* find_command(std::uint8_t code) {
  return find_command_row<Op>(commands, code);
}

}  // namespace

std::string_view pic12_command_name(std::uint8_t code) {
  const Command* c = find_command(code);
  return c != nullptr ? c->name : std::string_view();
}

Pic12::Pic12(const Pic12Model& model, const Pic12Chip& chip)
    : SerialChip(hold_us),
      model_(model),
      chip_(chip),
      program_(model.program_words, erased_word),
      ids_{erased_word, erased_word, erased_word, erased_word},
      config_{erased_word},
      progress_(model.program_words + id_words + 1u) {
  program_.back() = chip.osccal;
}

std::vector<MemoryArea> Pic12::memory() {
  return {{0, program_, erased_word},
          {model_.program_words, ids_, erased_word},
          {config_address, config_, erased_word}};
}

bool Pic12::code_protected() const {
  return (config_[0] & protect_bit) == 0;
}

bool Pic12::protected_cell(std::uint16_t address) const {
  return code_protected() && address >= model_.protected_from && address < model_.program_words;
}

std::uint16_t* Pic12::cell_at(std::uint16_t address, Progress** progress) {
  std::size_t index = 0;
  std::uint16_t* cell = nullptr;
  if (address < model_.program_words) {
    index = address;
    cell = &program_[index];
  } else if (address - model_.program_words < id_words) {
    index = address;
    cell = &ids_[address - model_.program_words];
  } else if (address == config_address) {
    index = progress_.size() - 1;
    cell = &config_[0];
  }
  if (cell != nullptr && progress != nullptr) *progress = &progress_[index];
  return cell;
}

void Pic12::entered(std::uint64_t /*time_us*/) {
  counter_ = config_address;
}

void Pic12::left(std::uint64_t time_us) {
  if (pulse_) {
    note(time_us, "Vpp fell during a programming pulse (begun at " + std::to_string(pulse_->start) +
                      " us); the pulse does not count");
    pulse_.reset();
  }
}

Frame Pic12::frame_of(std::uint8_t code) const {
  const Command* c = find_command(code);
  return c != nullptr ? c->frame : Frame::none;
}

void Pic12::command(std::uint8_t code, std::uint64_t time_us) {
  const Command* c = find_command(code);
  if (pulse_ && (c == nullptr || c->op != Op::end_programming)) {
    note(time_us, "command during a programming pulse (begun at " + std::to_string(pulse_->start) +
                      " us); the pulse does not count");
    pulse_.reset();
  }
  if (c == nullptr) {
    ignored(code, time_us, model_.name);
    return;
  }
  switch (c->op) {
    case Op::increment:
      counter_ = static_cast<std::uint16_t>(
          counter_ == config_address ? 0 : (counter_ + 1) % counter_span);
      break;
    case Op::begin_programming:
      pulse_ = Pulse{time_us, counter_, latch_};
      break;
    case Op::end_programming:
      end_pulse(time_us);
      break;
    default:
      break;  // loads and reads act on their frames
  }
}

void Pic12::loaded(std::uint8_t /*code*/, std::uint16_t word, std::uint64_t /*time_us*/) {
  latch_ = static_cast<std::uint16_t>(word & 0xFFF);
}

std::uint16_t Pic12::read(std::uint8_t /*code*/, std::uint64_t /*time_us*/) {
  if (protected_cell(counter_)) return 0;
  const std::uint16_t* cell = cell_at(counter_, nullptr);
  return cell != nullptr ? *cell : unimplemented_word;
}

// A word takes its value once it has had enough pulses of that value; until
// then it reads as before. EPROM bits only ever go from 1 to 0.
void Pic12::end_pulse(std::uint64_t time_us) {
  if (!pulse_) return;
  const Pulse pulse = *pulse_;
  pulse_.reset();
  const std::uint64_t length = time_us - pulse.start;
  Progress* progress = nullptr;
  std::uint16_t* cell = cell_at(pulse.address, &progress);
  if (cell == nullptr || protected_cell(pulse.address) || length < pulse_us) return;
  if (progress->data != pulse.data || progress->pulses == 0) *progress = {pulse.data, 0, 0};
  ++progress->pulses;
  progress->time_us += length;
  const bool enough = progress->pulses >= chip_.pulses &&
                      (cell != &config_[0] || progress->time_us >= config_pulse_time_us);
  if (enough) store(*cell, static_cast<std::uint16_t>(*cell & pulse.data));
}

}  // namespace mova::sim
