/*
 * Keeps the memory, address counter and write cycles of one simulated chip, driven by the calls
 * its base class makes as it decodes the pins. Command codes go through one table to an operation;
 * loads fill a latch, and a begin-cycle command copies latch and counter into a pending cycle. No
 * timer ends a cycle: the next command, the fall of Vpp or finish() compares the time and
 * completes the write. A command or fall that comes too early drops it and reports a violation.
 */
#include "sim/pic14.h"

#include "sim/command_table.h"

namespace mova::sim {

namespace {

// Facts shared by the whole family.
constexpr std::uint32_t hold_us = 5;  // Vpp rise to first clock edge
constexpr std::uint16_t counter_at_entry = 0x0000;
constexpr std::uint16_t configuration_base = 0x2000;  // where Load Configuration puts the counter
constexpr std::uint16_t counter_last = 0x3FFF;        // then back to configuration_base (inferred)
constexpr std::uint16_t id_words = 4;                 // at configuration_base
constexpr std::uint16_t device_id_address = 0x2006;
constexpr std::uint16_t config_address = 0x2007;
constexpr std::uint32_t data_image_address = 0x2100;  // where a HEX file keeps the data EEPROM
constexpr std::uint16_t erased_word = 0x3FFF;
constexpr std::uint16_t erased_byte = 0xFF;
constexpr std::uint16_t unimplemented_word = 0x3FFF;  // reserved and absent locations (inferred)
constexpr std::uint32_t protect_disable_us = 10'000;  // the wait the disable sequence asks for

enum class Op : std::uint8_t {
  load_configuration,
  load_program,
  load_data,
  read_program,
  read_data,
  increment,
  erase_program_cycle,
  program_only_cycle,
  bulk_erase_program,
  bulk_erase_data,
  disable_setup_1,
  disable_setup_2,
};

using Command = CommandRow<Op>;

// clang-format off
constexpr Command commands[] = {
    {0x00, Frame::data_in,  Op::load_configuration,  "Load Configuration"},
    {0x01, Frame::none,     Op::disable_setup_1,     "Bulk Erase Setup 1"},
    {0x02, Frame::data_in,  Op::load_program,        "Load Data for Program Memory"},
    {0x03, Frame::data_in,  Op::load_data,           "Load Data for Data Memory"},
    {0x04, Frame::data_out, Op::read_program,        "Read Data from Program Memory"},
    {0x05, Frame::data_out, Op::read_data,           "Read Data from Data Memory"},
    {0x06, Frame::none,     Op::increment,           "Increment Address"},
    {0x07, Frame::none,     Op::disable_setup_2,     "Bulk Erase Setup 2"},
    {0x08, Frame::none,     Op::erase_program_cycle, "Begin Erase/Programming Cycle"},
    {0x09, Frame::none,     Op::bulk_erase_program,  "Bulk Erase Program Memory"},
    {0x0B, Frame::none,     Op::bulk_erase_data,     "Bulk Erase Data Memory"},
    {0x18, Frame::none,     Op::program_only_cycle,  "Begin Programming Only Cycle"},
};
// clang-format on

// The chip's command, or null for a code it ignores.
const Command* find_command(const Pic14Model& model, std::uint8_t code) {
  // Hiding the row here makes the name, the frame kind and the execution agree that a model with
  // program_only_us 0 has no command 0x18.
  const Command* row = find_command_row<Op>(commands, code);
  if (row != nullptr && row->op == Op::program_only_cycle && model.program_only_us == 0) {
    return nullptr;
  }
  return row;
}

}  // namespace

std::string_view pic14_command_name(const Pic14Model& model, std::uint8_t code) {
  const Command* c = find_command(model, code);
  return c != nullptr ? c->name : std::string_view();
}

Pic14::Pic14(const Pic14Model& model)
    : SerialChip(hold_us),
      model_(model),
      program_(model.program_words, erased_word),
      ids_{erased_word, erased_word, erased_word, erased_word},
      config_{erased_word},
      data_(model.data_bytes, erased_byte) {}

// The areas must refer to the live cells: set_failing_cell() keeps a pointer into one, and an
// image is parsed into them. Resizing program_ or data_ later would leave that pointer dangling.
std::vector<MemoryArea> Pic14::memory() {
  return {{0, program_, erased_word},
          {configuration_base, ids_, erased_word},
          {config_address, config_, erased_word},
          {data_image_address, data_, erased_byte}};
}

bool Pic14::code_protected() const {
  // A single protect bit at 1 leaves the chip open. The cell is tested afresh each time, so a
  // write to it counts from the next access on.
  return (config_[0] & model_.protect_bits) == 0;
}

bool Pic14::is_id_cell(const std::uint16_t* cell) const {
  return cell >= ids_.data() && cell < ids_.data() + ids_.size();
}

std::uint16_t* Pic14::program_space_cell(std::uint16_t address) {
  // The mask folds the counter onto the array and needs a power-of-two size: with 1024 words,
  // 0x0405 lands on cell 5.
  if (address < configuration_base) return &program_[address & (model_.program_words - 1u)];
  if (address - configuration_base < id_words) return &ids_[address - configuration_base];
  if (address == config_address) return &config_[0];
  return nullptr;
}

std::uint16_t Pic14::read_program_space(std::uint16_t address) const {
  if (address < configuration_base) {
    // Protection blanks program words to 0, while the ID words, configuration word and device ID
    // below stay readable.
    return code_protected() ? 0 : program_[address & (model_.program_words - 1u)];
  }
  if (address - configuration_base < id_words) return ids_[address - configuration_base];
  if (address == config_address) return config_[0];
  if (address == device_id_address && model_.device_id) return *model_.device_id;
  return unimplemented_word;
}

void Pic14::entered(std::uint64_t /*time_us*/) {
  counter_ = counter_at_entry;
  setup_step_ = 0;
}

void Pic14::left(std::uint64_t time_us) {
  // Settling comes first so that a cycle whose time is up is written, not reported as lost.
  settle(time_us);
  if (cycle_) {
    note(time_us, "Vpp fell during a programming cycle " + cycle_text(*cycle_));
    cycle_.reset();
  }
}

// Any clocking during a cycle disturbs it.
void Pic14::command_starting(std::uint64_t time_us) {
  settle(time_us);
  if (cycle_) {
    note(time_us, "command during a programming cycle " + cycle_text(*cycle_));
    cycle_.reset();
  }
}

std::string Pic14::cycle_text(const Cycle& cycle) const {
  return "(begun at " + std::to_string(cycle.start) + " us, " +
         std::to_string(cycle.end - cycle.start) + " us long); " +
         (cycle.kind == CycleKind::protect_disable ? "the chip erase is lost"
                                                   : "the write is lost");
}

Frame Pic14::frame_of(std::uint8_t code) const {
  const Command* c = find_command(model_, code);
  return c != nullptr ? c->frame : Frame::none;
}

void Pic14::command(std::uint8_t code, std::uint64_t time_us) {
  // Every command, even an ignored one, clears the sequence progress, and the setup cases rebuild
  // it from the saved step. At the configuration word, codes 1, 7, 8 give steps 1, 2 and then the
  // disable; 1, 6, 7, 8 ends in an ordinary cycle.
  const int step = setup_step_;
  setup_step_ = 0;
  const Command* c = find_command(model_, code);
  if (c == nullptr) {
    ignored(code, time_us, model_.name);
    return;
  }
  switch (c->op) {
    case Op::increment:
      // 0x1FFF runs on into 0x2000, and from there the counter loops within configuration space
      // until programming mode is entered again.
      counter_ =
          static_cast<std::uint16_t>(counter_ == counter_last ? configuration_base : counter_ + 1);
      break;
    case Op::erase_program_cycle:
      // Commands 1 and 7 at the configuration word turn the next cycle into
      // the code-protect disable.
      if (step == 2 && counter_ == config_address) {
        // Load Configuration and seven increments reach 0x2007; they must precede commands 1 and
        // 7, as an increment in between clears the step.
        start_cycle(CycleKind::protect_disable, protect_disable_us, time_us);
      } else {
        start_cycle(CycleKind::erase_program, model_.erase_program_us, time_us);
      }
      break;
    case Op::program_only_cycle:
      start_cycle(CycleKind::program_only, model_.program_only_us, time_us);
      break;
    case Op::bulk_erase_program:
      for (std::uint16_t& cell : program_) store(cell, erased_word);
      break;
    case Op::bulk_erase_data:
      for (std::uint16_t& cell : data_) store(cell, erased_byte);
      break;
    case Op::disable_setup_1:
      setup_step_ = 1;
      break;
    case Op::disable_setup_2:
      setup_step_ = step == 1 ? 2 : 0;
      break;
    default:
      break;  // loads and reads act on their frames
  }
}

void Pic14::loaded(std::uint8_t code, std::uint16_t word, std::uint64_t /*time_us*/) {
  const Command* c = find_command(model_, code);
  if (c == nullptr) return;
  if (c->op == Op::load_configuration) {
    // The counter moves when the frame ends, and the word is latched too: a cycle begun right
    // after writes it to the first ID location.
    counter_ = configuration_base;
    latch_ = {word, false};
  } else if (c->op == Op::load_program) {
    latch_ = {word, false};
  } else if (c->op == Op::load_data) {
    // Data cells hold 8 bits, so 0x3FA5 is latched as 0xA5.
    latch_ = {static_cast<std::uint16_t>(word & 0xFF), true};
  }
}

// No cycle can be pending here, since command_starting() settled or dropped it at the first clock
// of this command.
std::uint16_t Pic14::read(std::uint8_t code, std::uint64_t /*time_us*/) {
  const Command* c = find_command(model_, code);
  if (c != nullptr && c->op == Op::read_data) {
    return code_protected() ? 0 : data_[counter_ & (model_.data_bytes - 1u)];
  }
  return read_program_space(counter_);
}

void Pic14::start_cycle(CycleKind kind, std::uint32_t duration_us, std::uint64_t time_us) {
  cycle_ = Cycle{kind, time_us, time_us + duration_us, counter_, latch_};
}

// Cycles run on their own inside the chip; their end is looked at whenever
// something next happens on the pins.
void Pic14::settle(std::uint64_t time_us) {
  // The end itself counts as done: a disable begun at 500 us is complete at 10500.
  if (cycle_ && time_us >= cycle_->end) {
    const Cycle done = *cycle_;
    cycle_.reset();
    complete(done);
  }
}

void Pic14::finish(std::uint64_t time_us) {
  settle(time_us);
}

void Pic14::complete(const Cycle& cycle) {
  if (cycle.kind == CycleKind::protect_disable) {
    erase_all();
    return;
  }
  // The latch, not the counter, picks the memory: after a data load, address 0x2007 on a chip with
  // 64 data bytes means data cell 7.
  std::uint16_t* cell = cycle.latch.data_memory ? &data_[cycle.address & (model_.data_bytes - 1u)]
                                                : program_space_cell(cycle.address);
  if (cell == nullptr) return;
  // Only the disable sequence opens a protected chip, so its memory and
  // configuration word take no write; the ID words stay writable (inferred).
  if (code_protected() && !is_id_cell(cell)) return;
  // Programming alone can clear bits but not set them: 0x3F0F with 0x30FF latched becomes 0x300F.
  // The erasing cycle replaces the whole word.
  const std::uint16_t value = cycle.kind == CycleKind::program_only
                                  ? static_cast<std::uint16_t>(*cell & cycle.latch.value)
                                  : cycle.latch.value;
  store(*cell, value);
}

// Returning the configuration word to 0x3FFF is what lifts protection. A failing cell survives
// this erase as well, so with fail=0x2007 a protected chip stays protected.
void Pic14::erase_all() {
  for (std::uint16_t& cell : program_) store(cell, erased_word);
  for (std::uint16_t& cell : ids_) store(cell, erased_word);
  store(config_[0], erased_word);
  for (std::uint16_t& cell : data_) store(cell, erased_byte);
}

}  // namespace mova::sim
