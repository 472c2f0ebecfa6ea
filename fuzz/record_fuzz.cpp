// Fuzz target: HEX record lines through the record parser, with the memory
// maps of all three chips. The input is split into lines at LF, as the line
// reader would hand them over; each line goes on from the state the previous
// one left, so region changes and the ascending rule are reached too.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "c509/memory_map.h"
#include "core/hex_reader.h"
#include "f84/memory_map.h"

namespace {

void check(bool condition) {
  if (!condition) __builtin_trap();
}

void parse_lines(std::string_view text, const mova::DeviceLimits& limits,
                 mova::ProgramImage& image) {
  mova::init_image(image, limits);
  mova::HexReader reader;
  const bool has_config_word_cell =
      mova::area_at(limits.areas, limits.config_word_address)->cells ==
      mova::ImageCells::config_word;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);

    const int area_before = reader.area;
    const std::int16_t next_before = reader.next_address;
    const mova::RecordOutcome outcome = mova::parse_hex_record(line, image, limits, reader);
    // The reader only moves forward through the map.
    check(reader.area >= area_before);
    check(reader.next_address >= next_before);
    if (!has_config_word_cell) check(image.config_word == 0xFFFF);
    if (limits.calibration_address < 0) check(!image.has_calibration);
    if (outcome != mova::RecordOutcome::stored) {
      check(outcome == mova::RecordOutcome::end_of_data ||
            !mova::record_error_message(outcome).empty());
      break;
    }
    // A stored record lies inside its area.
    const mova::HexArea& area = limits.areas[static_cast<std::size_t>(reader.area)];
    if (const std::int16_t* mark = mova::mark_of(image, area.cells)) {
      check(*mark <= area.last);
    } else {
      check(reader.next_address == area.last + 1);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const auto image = std::make_unique<mova::ProgramImage>();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (const mova::f84::ChipRow* row : mova::f84::chip_rows) {
    parse_lines(text, mova::f84::limits_of(*row), *image);
  }
  for (const mova::c509::ChipRow* row : mova::c509::chip_rows) {
    parse_lines(text, mova::c509::limits_of(*row), *image);
  }
  return 0;
}
