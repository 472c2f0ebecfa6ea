#include "sim/pic14.h"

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

using Op = Pic14Op;

bool matches(const Pic14Command& row, std::uint8_t code) {
  return (code | row.dont_care) == (row.code | row.dont_care);
}

// The chip's command, or null for a code it ignores.
const Pic14Command* find_command(const Pic14Model& model, std::uint8_t code) {
  for (const Pic14Command& row : model.commands) {
    if (matches(row, code)) return &row;
  }
  return nullptr;
}

std::string_view lost_text(Pic14::CycleKind kind) {
  switch (kind) {
    case Pic14::CycleKind::protect_disable:
      return "the chip erase is lost";
    case Pic14::CycleKind::bulk_program:
    case Pic14::CycleKind::bulk_data:
      return "the erase is lost";
    case Pic14::CycleKind::erase_program:
    case Pic14::CycleKind::program_only:
      break;
  }
  return "the write is lost";
}

}  // namespace

std::string_view pic14_command_name(const Pic14Model& model, std::uint8_t code) {
  const Pic14Command* c = find_command(model, code);
  return c != nullptr ? c->name : std::string_view();
}

Pic14::Pic14(const Pic14Model& model)
    : SerialChip(hold_us),
      model_(model),
      program_(model.program_words, erased_word),
      ids_{erased_word, erased_word, erased_word, erased_word},
      config_{erased_word},
      data_(model.data_bytes, erased_byte) {
  config_[0] = static_cast<std::uint16_t>(config_[0] | model.config_unimplemented_bits);
}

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

bool Pic14::data_protected() const {
  return (config_[0] & model_.data_protect_bits) == 0;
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
         std::to_string(cycle.end - cycle.start) + " us long); " + std::string(lost_text(cycle.kind));
}

Frame Pic14::frame_of(std::uint8_t code) const {
  const Pic14Command* c = find_command(model_, code);
  return c != nullptr ? c->frame : Frame::none;
}

void Pic14::command(std::uint8_t code, std::uint64_t time_us) {
  const int step = setup_step_;
  setup_step_ = 0;
  const Pic14Command* c = find_command(model_, code);
  if (c == nullptr) {
    ignored(code, time_us, model_.name);
    return;
  }
  switch (c->op) {
    case Op::increment:
      if (counter_ == counter_last) {
        counter_ = configuration_base;
      } else if (model_.user_space_wraps && counter_ == model_.program_words - 1u) {
        counter_ = 0;
      } else {
        ++counter_;
      }
      break;
    case Op::erase_program_cycle:
      // Commands 1 and 7 at the configuration word turn the next cycle into
      // the code-protect disable.
      if (step == 2 && counter_ == config_address) {
        start_cycle(CycleKind::protect_disable, protect_disable_us, time_us);
      } else {
        start_write(CycleKind::erase_program, model_.erase_program_us.value(), time_us);
      }
      break;
    case Op::program_only_cycle:
      start_write(CycleKind::program_only, model_.program_only_us.value(), time_us);
      break;
    case Op::bulk_erase_program:
      if (model_.bulk_erase.erase_us) {
        start_cycle(CycleKind::bulk_program, *model_.bulk_erase.erase_us, time_us);
      } else {
        bulk_erase_program(counter_);
      }
      break;
    case Op::bulk_erase_data:
      if (model_.bulk_erase.erase_us) {
        start_cycle(CycleKind::bulk_data, *model_.bulk_erase.erase_us, time_us);
      } else {
        for (std::uint16_t& cell : data_) store(cell, erased_byte);
      }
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
  const Pic14Command* c = find_command(model_, code);
  if (c == nullptr) return;
  if (c->op == Op::load_configuration) {
    counter_ = configuration_base;
    latch_ = {word, false};
  } else if (c->op == Op::load_program) {
    latch_ = {word, false};
  } else if (c->op == Op::load_data) {
    latch_ = {static_cast<std::uint16_t>(word & 0xFF), true};
  }
}

std::uint16_t Pic14::read(std::uint8_t code, std::uint64_t /*time_us*/) {
  const Pic14Command* c = find_command(model_, code);
  if (c != nullptr && c->op == Op::read_data) {
    return data_protected() ? 0 : data_[counter_ & (model_.data_bytes - 1u)];
  }
  return read_program_space(counter_);
}

void Pic14::start_cycle(CycleKind kind, std::uint32_t duration_us, std::uint64_t time_us) {
  cycle_ = Cycle{kind, time_us, time_us + duration_us, counter_, latch_};
}

// A write into the data EEPROM takes the model's data write time.
void Pic14::start_write(CycleKind kind, std::uint32_t duration_us, std::uint64_t time_us) {
  const bool data = latch_.data_memory;
  start_cycle(kind, data ? model_.data_write_us.value_or(duration_us) : duration_us, time_us);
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
  switch (cycle.kind) {
    case CycleKind::protect_disable:
      erase_all();
      return;
    case CycleKind::bulk_program:
      bulk_erase_program(cycle.address);
      return;
    case CycleKind::bulk_data:
      for (std::uint16_t& cell : data_) store(cell, erased_byte);
      return;
    case CycleKind::erase_program:
    case CycleKind::program_only:
      write(cycle);
      return;
  }
}

void Pic14::write(const Cycle& cycle) {
  if (cycle.latch.data_memory) {
    // The data EEPROM takes no write while it is protected (inferred).
    if (data_protected()) return;
    std::uint16_t& cell = data_[cycle.address & (model_.data_bytes - 1u)];
    const bool erases = cycle.kind == CycleKind::erase_program || model_.data_write_erases;
    store(cell, erases ? cycle.latch.value : static_cast<std::uint16_t>(cell & cycle.latch.value));
    return;
  }
  std::uint16_t* cell = program_space_cell(cycle.address);
  if (cell == nullptr) return;
  // Only an erase opens a protected chip, so its program memory and
  // configuration word take no write; the ID words stay writable (inferred).
  if (code_protected() && !is_id_cell(cell)) return;
  std::uint16_t value = cycle.kind == CycleKind::program_only
                            ? static_cast<std::uint16_t>(*cell & cycle.latch.value)
                            : cycle.latch.value;
  if (cell == &config_[0]) value = static_cast<std::uint16_t>(value | model_.config_unimplemented_bits);
  store(*cell, value);
}

// Program memory always; what else goes is the model's and depends on the
// counter and on the data EEPROM's protection before the erase.
void Pic14::bulk_erase_program(std::uint16_t counter) {
  const Pic14BulkErase& scope = model_.bulk_erase;
  const bool data_was_protected = data_protected();
  for (std::uint16_t& cell : program_) store(cell, erased_word);
  if (scope.takes_config_word) store(config_[0], erased_word);
  if (scope.ids_by_counter && counter >= (*scope.ids_by_counter)[0] &&
      counter <= (*scope.ids_by_counter)[1]) {
    for (std::uint16_t& cell : ids_) store(cell, erased_word);
  }
  if (scope.takes_protected_data && data_was_protected) {
    for (std::uint16_t& cell : data_) store(cell, erased_byte);
  }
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
