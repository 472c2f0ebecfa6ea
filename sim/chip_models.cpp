#include "sim/chip_models.h"

#include <cstdio>
#include <vector>

#include "sim/pic12.h"
#include "sim/pic14.h"

namespace mova::sim {

namespace {

// The PIC16F84: Begin Erase/Programming Cycle in 10 ms; Bulk Erase Program
// and Data Memory act at once on their own area; no device ID.
constexpr Pic14Model pic16f84_model{
    .name = "pic16f84",
    .program_words = 1024,
    .data_bytes = 64,
    .commands = pic16f84_commands,
    .user_space_wraps = false,
    .erase_program_us = 10'000,
    .program_only_us = std::nullopt,
    .data_write_us = std::nullopt,
    .data_write_erases = false,
    .bulk_erase = {.erase_us = std::nullopt,
                   .takes_config_word = false,
                   .ids_by_counter = std::nullopt,
                   .takes_protected_data = false},
    .device_id = std::nullopt,
    .protect_bits = 0x3FF0,
    .data_protect_bits = 0x3FF0,
    .config_unimplemented_bits = 0,
};
// The PIC16F84A: a faster cycle 8, Begin Programming Only in 4 ms, and the
// device ID 0x0560 with a 5-bit revision.
constexpr Pic14Model pic16f84a_model = [] {
  Pic14Model model = pic16f84_model;
  model.name = "pic16f84a";
  model.commands = pic16f84a_commands;
  model.erase_program_us = 8'000;
  model.program_only_us = 4'000;
  model.device_id = 0x0560 | 0x02;
  return model;
}();
// The PIC16C84: protection in bit 4 alone.
constexpr Pic14Model pic16c84_model = [] {
  Pic14Model model = pic16f84_model;
  model.name = "pic16c84";
  model.protect_bits = model.data_protect_bits = 0x0010;
  return model;
}();

// The PIC16F628A: 2K words, 128 EEPROM bytes. Code 8 programs without
// erasing in Tprog (4 ms), the EEPROM in Tdprog (6 ms) erasing the byte
// itself (inferred); the bulk erases run Tera (6 ms) and take the IDs with
// program memory while the counter is in 0x2000-0x200F, the EEPROM too
// while CPD protects it. CP is bit 13, CPD bit 8; bits 12-9 read 1.
constexpr Pic14Model pic16f628a_model{
    .name = "pic16f628a",
    .program_words = 2048,
    .data_bytes = 128,
    .commands = pic16f62xa_commands,
    .user_space_wraps = true,
    .erase_program_us = std::nullopt,
    .program_only_us = 4'000,
    .data_write_us = 6'000,
    .data_write_erases = true,
    .bulk_erase = {.erase_us = 6'000,
                   .takes_config_word = true,
                   .ids_by_counter = std::array<std::uint16_t, 2>{0x2000, 0x200F},
                   .takes_protected_data = true},
    .device_id = 0x1060 | 0x03,
    .protect_bits = 0x2000,
    .data_protect_bits = 0x0100,
    .config_unimplemented_bits = 0x1E00,  // the documents disagree: 1 or 0
};
// The PIC16F648A: 4K words, 256 EEPROM bytes.
constexpr Pic14Model pic16f648a_model = [] {
  Pic14Model model = pic16f628a_model;
  model.name = "pic16f648a";
  model.program_words = 4096;
  model.data_bytes = 256;
  model.device_id = 0x1100 | 0x03;
  return model;
}();

// The PIC16F627A: 1K words, 128 EEPROM bytes; its device ID as the
// programming document gives it (one programmer's notes say a real chip's
// differs).
constexpr Pic14Model pic16f627a_model = [] {
  Pic14Model model = pic16f628a_model;
  model.name = "pic16f627a";
  model.program_words = 1024;
  model.device_id = 0x1040 | 0x03;
  return model;
}();

constexpr Pic14Model pic14_models[] = {pic16f84_model,   pic16f84a_model,  pic16c84_model,
                                       pic16f627a_model, pic16f628a_model, pic16f648a_model};

// The one-time-programmable 12C508/509: 100 us pulses count, the
// configuration word takes about 10 ms of them; the calibration word is
// protected with the rest; no erase.
constexpr Pic12Model pic12c509_model{
    .name = "pic12c509",
    .program_words = 1024,
    .protected_from = 0x040,
    .protected_to = 1024,
    .config_counter = 0xFFF,
    .counter_span = 0x800,  // counting wraps to 0, never to 0xFFF (inferred)
    .id_region_words = 4,
    .calibration_backup = false,
    .command_bits = 0x3F,
    .commands = pic12c5xx_commands,
    .hold_us = 2,
    .write = Pic12Write::eprom_pulses,
    .write_us = 100,
    .config_write_us = 10'000,
    .busy_after_end_us = 0,
    .erase = std::nullopt,
    .config_unimplemented_bits = 0,
};
constexpr Pic12Model pic12c508_model = [] {
  Pic12Model model = pic12c509_model;
  model.name = "pic12c508";
  model.program_words = 512;
  model.protected_to = 512;
  return model;
}();

// The flash 12F508/509: a 2 ms write from Begin to End, 100 us before the
// next command, Bulk Erase (10 ms) by the counter's place; the calibration
// word has a backup after the ID words; codes are matched on bits 3-0;
// configuration bits 11-5 read 1; the first clock comes 5 us after Vpp.
constexpr Pic12Model pic12f509_model{
    .name = "pic12f509",
    .program_words = 1024,
    .protected_from = 0x040,
    .protected_to = 1023,  // the calibration word stays readable (inferred)
    .config_counter = 0x7FF,
    .counter_span = 0x800,  // from the word before the configuration word on to 0 (inferred)
    .id_region_words = 5,
    .calibration_backup = true,
    .command_bits = 0x0F,
    .commands = pic12f5xx_commands,
    .hold_us = 5,
    .write = Pic12Write::flash_timed,
    .write_us = 2'000,  // a shorter write is incomplete (inferred)
    .config_write_us = 2'000,
    .busy_after_end_us = 100,
    .erase = Pic12EraseScope{.erase_us = 10'000},
    .config_unimplemented_bits = 0xFE0,
};
constexpr Pic12Model pic12f508_model = [] {
  Pic12Model model = pic12f509_model;
  model.name = "pic12f508";
  model.program_words = 512;
  model.protected_to = 511;
  model.config_counter = 0x3FF;
  model.counter_span = 0x400;
  return model;
}();

constexpr Pic12Model pic12_models[] = {pic12c508_model, pic12c509_model, pic12f508_model,
                                       pic12f509_model};

constexpr std::uint16_t default_osccal = 0xC40;

// The match is exact, case included. The pointer leads into the constant table, so it stays valid
// for the whole run.
const Pic14Model* find_pic14(std::string_view name) {
  for (const Pic14Model& model : pic14_models) {
    if (model.name == name) return &model;
  }
  return nullptr;
}

const Pic12Model* find_pic12(std::string_view name) {
  for (const Pic12Model& model : pic12_models) {
    if (model.name == name) return &model;
  }
  return nullptr;
}

std::string names_of(std::span<const std::string_view> names) {
  std::string list;
  for (const std::string_view name : names) {
    if (!list.empty()) list += ", ";
    list += name;
  }
  return list;
}

// A key that only some 12-bit models take, refused for the named one.
std::string twelve_bit_only(const char* key, std::string_view name, bool eprom_only = false) {
  std::vector<std::string_view> taking;
  for (const Pic12Model& model : pic12_models) {
    if (!eprom_only || model.write == Pic12Write::eprom_pulses) taking.push_back(model.name);
  }
  return std::string(key) + " is for the 12-bit " + (eprom_only ? "EPROM " : "") + "models (" +
         names_of(taking) + "), not the " + std::string(name);
}

}  // namespace

std::span<const Pic14Model> pic14_model_rows() { return pic14_models; }
std::span<const Pic12Model> pic12_model_rows() { return pic12_models; }

std::vector<std::string_view> chip_model_names() {
  std::vector<std::string_view> names;
  for (const Pic14Model& model : pic14_models) names.push_back(model.name);
  for (const Pic12Model& model : pic12_models) names.push_back(model.name);
  return names;
}

std::string chip_model_list() {
  return names_of(chip_model_names());
}

bool is_chip_model(std::string_view name) {
  return find_pic14(name) != nullptr || find_pic12(name) != nullptr;
}

std::unique_ptr<SerialChip> make_chip(std::string_view name, const ChipOptions& options,
                                      std::string& error) {
  std::unique_ptr<SerialChip> chip;
  if (const Pic14Model* model = find_pic14(name)) {
    if (options.osccal) {
      error = twelve_bit_only("osccal=", name);
      return nullptr;
    }
    if (options.pulses) {
      error = twelve_bit_only("pulses=", name, true);
      return nullptr;
    }
    chip = std::make_unique<Pic14>(*model);
  } else if (const Pic12Model* model12 = find_pic12(name)) {
    // A flash word is written once, in a timed write: it takes no pulses.
    if (options.pulses && model12->write != Pic12Write::eprom_pulses) {
      error = twelve_bit_only("pulses=", name, true);
      return nullptr;
    }
    Pic12Chip properties;
    properties.osccal = options.osccal.value_or(default_osccal);
    properties.pulses = options.pulses.value_or(1);
    chip = std::make_unique<Pic12>(*model12, properties);
  } else {
    error = "chip= takes one of: " + chip_model_list() + ", none";
    return nullptr;
  }
  if (options.fail_address && !chip->set_failing_cell(*options.fail_address)) {
    char address[16];
    std::snprintf(address, sizeof address, "0x%04X", *options.fail_address);
    error = "fail=" + std::string(address) + " is not a memory cell of the " + std::string(name);
    return nullptr;
  }
  return chip;
}

}  // namespace mova::sim
