#include "sim/pic12.h"

#include <string>

namespace mova::sim {

namespace {

// Facts shared by the whole family.
constexpr std::uint16_t config_image_address = 0xFFF;  // where HEX files hold the word
constexpr std::uint16_t erased_word = 0xFFF;
constexpr std::uint16_t unimplemented_word = 0xFFF;  // beyond the ID region (inferred)
constexpr std::uint16_t protect_bit = 0x008;         // CP: 0 = protected
constexpr std::uint16_t word_bits = 0xFFF;


std::string us(std::uint64_t time_us) { return std::to_string(time_us) + " us"; }

}  // namespace

std::string_view pic12_command_name(const Pic12Model& model, std::uint8_t code) {
  const Pic12Command* c =
      find_command_row<Pic12Op>(model.commands, static_cast<std::uint8_t>(code & model.command_bits));
  return c != nullptr ? c->name : std::string_view();
}

Pic12::Pic12(const Pic12Model& model, const Pic12Chip& chip)
    : SerialChip(model.hold_us),
      model_(model),
      chip_(chip),
      program_(model.program_words, erased_word),
      ids_(model.id_region_words, erased_word),
      config_{erased_word},
      progress_(model.program_words + model.id_region_words + 1u) {
  program_.back() = chip.osccal;
  if (model.calibration_backup) ids_.back() = chip.osccal;
}

std::vector<MemoryArea> Pic12::memory() {
  return {{0, program_, erased_word},
          {model_.program_words, ids_, erased_word},
          {config_image_address, config_, erased_word}};
}

const Pic12Command* Pic12::find(std::uint8_t code) const {
  return find_command_row<Pic12Op>(model_.commands,
                                   static_cast<std::uint8_t>(code & model_.command_bits));
}

bool Pic12::code_protected() const {
  return (config_[0] & protect_bit) == 0;
}

bool Pic12::protected_cell(std::uint16_t address) const {
  return code_protected() && address >= model_.protected_from && address < model_.protected_to;
}

std::uint16_t* Pic12::cell_at(std::uint16_t address, Progress** progress) {
  std::size_t index = 0;
  std::uint16_t* cell = nullptr;
  if (address == model_.config_counter) {
    index = progress_.size() - 1;
    cell = &config_[0];
  } else if (address < model_.program_words) {
    index = address;
    cell = &program_[index];
  } else if (address - model_.program_words < model_.id_region_words) {
    index = address;
    cell = &ids_[address - model_.program_words];
  }
  if (cell != nullptr && progress != nullptr) *progress = &progress_[index];
  return cell;
}

void Pic12::entered(std::uint64_t /*time_us*/) {
  counter_ = model_.config_counter;
}

void Pic12::left(std::uint64_t time_us) {
  if (write_) {
    note(time_us, "Vpp fell during a programming pulse (begun at " + std::to_string(write_->start) +
                      " us); the pulse does not count");
    write_.reset();
  }
  busy_until_ = 0;
}

// The flash parts need time after End Programming and during an erase; a
// command that comes sooner may find the cell half written.
void Pic12::command_starting(std::uint64_t time_us) {
  if (time_us < busy_until_) {
    note(time_us, "command " + us(busy_until_ - time_us) + " too soon after " + busy_with_);
  }
  busy_until_ = 0;
}

Frame Pic12::frame_of(std::uint8_t code) const {
  const Pic12Command* c = find(code);
  return c != nullptr ? c->frame : Frame::none;
}

void Pic12::command(std::uint8_t code, std::uint64_t time_us) {
  const Pic12Command* c = find(code);
  if (write_ && (c == nullptr || c->op != Pic12Op::end_programming)) {
    note(time_us, "command during a programming pulse (begun at " + std::to_string(write_->start) +
                      " us); the pulse does not count");
    write_.reset();
  }
  if (c == nullptr) {
    ignored(code, time_us, model_.name);
    return;
  }
  switch (c->op) {
    case Pic12Op::increment:
      counter_ = static_cast<std::uint16_t>(counter_ == model_.config_counter
                                                ? 0
                                                : (counter_ + 1) % model_.counter_span);
      break;
    case Pic12Op::begin_programming:
      write_ = Write{time_us, counter_, latch_};
      break;
    case Pic12Op::end_programming:
      end_write(time_us);
      break;
    case Pic12Op::bulk_erase:
      bulk_erase(time_us);
      break;
    case Pic12Op::load:
    case Pic12Op::read:
      break;  // they act on their frames
  }
}

void Pic12::loaded(std::uint8_t /*code*/, std::uint16_t word, std::uint64_t /*time_us*/) {
  latch_ = static_cast<std::uint16_t>(word & word_bits);
}

std::uint16_t Pic12::read(std::uint8_t /*code*/, std::uint64_t /*time_us*/) {
  if (protected_cell(counter_)) return 0;
  const std::uint16_t* cell = cell_at(counter_, nullptr);
  return cell != nullptr ? *cell : unimplemented_word;
}

void Pic12::end_write(std::uint64_t time_us) {
  if (!write_) return;
  const Write write = *write_;
  write_.reset();
  const std::uint64_t length = time_us - write.start;
  Progress* progress = nullptr;
  std::uint16_t* cell = cell_at(write.address, &progress);
  if (model_.write == Pic12Write::flash_timed) {
    busy_until_ = time_us + model_.busy_after_end_us;
    busy_with_ = "End Programming";
  }
  if (cell == nullptr || protected_cell(write.address)) return;
  take_pulse(write, length, *cell, *progress);
}

// A cell takes the bits written 0; the configuration bits the chip lacks
// stay 1.
void Pic12::take_pulse(const Write& write, std::uint64_t length, std::uint16_t& cell,
                       Progress& progress) {
  const auto written = static_cast<std::uint16_t>(
      (cell & write.data) | (is_config(&cell) ? model_.config_unimplemented_bits : 0));
  switch (model_.write) {
    case Pic12Write::eprom_pulses: {
      // A word takes its value once it has had enough pulses of that value;
      // until then it reads as before.
      if (length < model_.write_us) return;
      if (progress.data != write.data || progress.pulses == 0) progress = {write.data, 0, 0};
      ++progress.pulses;
      progress.time_us += length;
      const bool enough = progress.pulses >= chip_.pulses &&
                          (!is_config(&cell) || progress.time_us >= model_.config_write_us);
      if (enough) store(cell, written);
      return;
    }
    case Pic12Write::flash_timed:
      if (length < model_.write_us) {
        note(write.start, "a write of " + us(length) + " from Begin to End Programming; the " +
                              std::string(model_.name) + " needs " + us(model_.write_us) +
                              " and keeps the word as it was");
        return;
      }
      store(cell, written);
      return;
  }
}

// On the configuration word or in program memory the erase takes program
// memory and the configuration word (protection with it); in the ID region
// it takes the ID words and the calibration backup too.
void Pic12::bulk_erase(std::uint64_t time_us) {
  if (!model_.erase) return;
  for (std::uint16_t& cell : program_) store(cell, erased_word);
  store(config_[0], erased_word);
  const bool in_id_region = counter_ != model_.config_counter &&
                            counter_ >= model_.program_words &&
                            counter_ - model_.program_words < model_.id_region_words;
  if (in_id_region) {
    for (std::uint16_t& cell : ids_) store(cell, erased_word);
  }
  for (Progress& progress : progress_) progress = {};
  busy_until_ = time_us + model_.erase->erase_us;
  busy_with_ = "Bulk Erase Program Memory";
}

}  // namespace mova::sim
