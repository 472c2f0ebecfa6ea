#include "sim/programmer_keys.h"

#include <cstdint>

#include "core/hex_digit.h"
#include "sim/chip_models.h"
#include "sim/image_hex.h"

namespace mova::sim {

namespace {

struct SimKeys {
  std::string chip;
  std::optional<std::string> image;
  sim::ChipOptions chip_options;
  sim::ProgrammerOptions programmer;
};

// An equals sign with nothing after it still gives a value, so "strict=" is refused just as
// "strict=1" is.
bool take_flag(const ProgrammerKey& key, bool& flag, std::string& error) {
  if (key.value) {
    error = key.name + " is a flag and takes no value";
    return false;
  }
  flag = true;
  return true;
}

// "0x" and one to four hex digits, at most max.
std::optional<std::uint32_t> parse_hex(const std::optional<std::string>& value, std::uint32_t max) {
  // The length test comes first, as the prefix test indexes the first two characters. It also caps
  // the number at four digits, so result cannot overflow. "0xC40" gives 12 * 256 + 4 * 16 = 3136,
  // within a max of 0xFFF.
  if (!value || value->size() < 3 || value->size() > 6 || (*value)[0] != '0' ||
      ((*value)[1] != 'x' && (*value)[1] != 'X')) {
    return std::nullopt;
  }
  std::uint32_t result = 0;
  for (std::size_t i = 2; i < value->size(); ++i) {
    const int digit = hex_digit_value((*value)[i]);
    if (digit < 0) return std::nullopt;
    result = result * 16 + static_cast<std::uint32_t>(digit);
  }
  if (result > max) return std::nullopt;
  return result;
}

std::optional<unsigned> parse_count(const std::optional<std::string>& value, unsigned low,
                                    unsigned high) {
  // Three characters keep the sum at 999 or less. Leading zeros use up that room: "007" is 7, but
  // "0100" is refused.
  if (!value || value->empty() || value->size() > 3) return std::nullopt;
  unsigned result = 0;
  for (char c : *value) {
    if (c < '0' || c > '9') return std::nullopt;
    result = result * 10 + static_cast<unsigned>(c - '0');
  }
  if (result < low || result > high) return std::nullopt;
  return result;
}

bool take_key(const ProgrammerKey& key, SimKeys& keys, std::string& error) {
  const std::string& name = key.name;
  if (name == "chip") {
    if (!key.value || (*key.value != "none" && !sim::is_chip_model(*key.value))) {
      error = "chip= takes one of: " + sim::chip_model_list() + ", none";
      return false;
    }
    keys.chip = *key.value;
  } else if (name == "image") {
    if (!key.value || key.value->empty()) {
      error = "image= takes the name of the file that keeps the chip";
      return false;
    }
    keys.image = *key.value;
  } else if (name == "osccal") {
    const std::optional<std::uint32_t> value = parse_hex(key.value, 0xFFF);
    if (!value) {
      error = "osccal= takes a 12-bit word written 0xNNN, as osccal=0xC40";
      return false;
    }
    keys.chip_options.osccal = static_cast<std::uint16_t>(*value);
  } else if (name == "pulses") {
    // A failed parse leaves the field empty and ends the whole setup, so later an empty field
    // means that the key was not given.
    keys.chip_options.pulses = parse_count(key.value, 1, 100);
    if (!keys.chip_options.pulses) {
      error = "pulses= takes a number from 1 to 100";
      return false;
    }
  } else if (name == "fail") {
    // Whether the chip has a cell there cannot be judged yet, since chip= may come later in the
    // list.
    keys.chip_options.fail_address = parse_hex(key.value, 0xFFFF);
    if (!keys.chip_options.fail_address) {
      error = "fail= takes a chip word address written 0xADDR, as fail=0x0010";
      return false;
    }
  } else if (name == "realtime") {
    return take_flag(key, keys.programmer.realtime, error);
  } else if (name == "strict") {
    return take_flag(key, keys.programmer.strict, error);
  } else if (name == "stats") {
    return take_flag(key, keys.programmer.stats, error);
  } else {
    error = "unknown key '" + name + "' for the simulator";
    return false;
  }
  return true;
}

// These keys describe a chip, so they make no sense with an empty socket; the flags belong to the
// programmer and stay allowed. With several given, this fixed order decides which is named, not
// the order in the text.
const char* chip_key_without_chip(const SimKeys& keys) {
  if (keys.image) return "image=";
  if (keys.chip_options.osccal) return "osccal=";
  if (keys.chip_options.pulses) return "pulses=";
  if (keys.chip_options.fail_address) return "fail=";
  return nullptr;
}

bool valid_key_name(std::string_view name) {
  if (name.empty()) return false;
  for (char c : name) {
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
  }
  return true;
}

}  // namespace

std::optional<std::vector<ProgrammerKey>> parse_programmer_keys(std::string_view text,
                                                                std::string& error) {
  std::vector<ProgrammerKey> keys;
  std::size_t start = 0;
  // Letting start equal the size gives a trailing comma one more round: "chip=none," yields an
  // empty last item, which is refused as malformed. An empty text skips the loop and has no keys.
  while (start <= text.size() && !text.empty()) {
    std::size_t end = text.find(',', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view item = text.substr(start, end - start);
    ProgrammerKey key;
    // The first equals sign splits the item, so "image=a=b" names the file "a=b". A value cannot
    // contain a comma.
    const std::size_t eq = item.find('=');
    if (eq == std::string_view::npos) {
      key.name = std::string(item);
    } else {
      key.name = std::string(item.substr(0, eq));
      key.value = std::string(item.substr(eq + 1));
    }
    if (!valid_key_name(key.name)) {
      error = "has a malformed key '" + std::string(item) + "'";
      return std::nullopt;
    }
    for (const ProgrammerKey& seen : keys) {
      if (seen.name == key.name) {
        error = "repeats the key '" + key.name + "'";
        return std::nullopt;
      }
    }
    keys.push_back(std::move(key));
    start = end + 1;
    if (end == text.size()) break;
  }
  return keys;
}

std::optional<std::string> image_file(const std::vector<ProgrammerKey>& keys) {
  // The keys may not have been through take_key() yet: a bare "image" counts as none here, while
  // "image=" returns an empty name.
  for (const ProgrammerKey& key : keys) {
    if (key.name == "image" && key.value) return key.value;
  }
  return std::nullopt;
}

std::unique_ptr<Programmer> open_programmer(const std::vector<ProgrammerKey>& setting_keys,
                                            std::function<void()> strict_stop, std::string& error,
                                            ImageUse use) {
  SimKeys keys;
  for (const ProgrammerKey& key : setting_keys) {
    if (!take_key(key, keys, error)) return nullptr;
  }
  if (keys.chip.empty()) {
    error = "the simulator needs chip=MODEL (or chip=none for an empty socket)";
    return nullptr;
  }
  keys.programmer.strict_stop = std::move(strict_stop);
  if (keys.chip == "none") {
    if (const char* key = chip_key_without_chip(keys)) {
      error = std::string(key) + " needs a chip in the socket, not chip=none";
      return nullptr;
    }
    return std::make_unique<sim::Programmer>(keys.programmer, nullptr);
  }
  std::unique_ptr<sim::SerialChip> chip = sim::make_chip(keys.chip, keys.chip_options, error);
  if (!chip) return nullptr;
  std::unique_ptr<sim::ImageFile> image;
  if (keys.image) {
    std::string why;
    image = sim::ImageFile::open(*keys.image, sim::format_image_hex(chip->memory()), use, why);
    if (!image) {
      error = "the chip image " + *keys.image + " " + why;
      return nullptr;
    }
    if (!sim::parse_image_hex(image->text(), chip->memory(), why)) {
      error = "the chip image " + *keys.image + " does not hold a " + keys.chip + ": " + why;
      return nullptr;
    }
  }
  return std::make_unique<sim::Programmer>(keys.programmer, std::move(chip), std::move(image));
}

}  // namespace mova::sim
