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

int region_rank(mova::Region region) { return static_cast<int>(region); }

void parse_lines(std::string_view text, const mova::DeviceLimits& limits,
                 mova::ProgramImage& image) {
  mova::init_image(image, limits);
  mova::HexReader reader;
  const bool f84 = limits.map == mova::MemoryMap::pic16f84;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);

    const int rank_before = region_rank(reader.region);
    const std::int16_t next_before = reader.next_address;
    const mova::RecordOutcome outcome = mova::parse_hex_record(line, image, limits, reader);
    // The reader only moves forward through the map.
    check(region_rank(reader.region) >= rank_before);
    check(reader.next_address >= next_before);
    if (f84) check(image.config_word == 0xFFFF && !image.has_calibration);
    if (outcome != mova::RecordOutcome::stored) {
      check(outcome == mova::RecordOutcome::end_of_data ||
            !mova::record_error_message(outcome).empty());
      break;
    }
    // A stored record lies inside its area.
    switch (reader.region) {
      case mova::Region::program:
        check(image.program_end <= limits.program_last);
        break;
      case mova::Region::config:
        check(image.config_end <= (f84 ? limits.config_last : limits.program_last + 4));
        break;
      case mova::Region::data:
        check(f84 && image.data_end <= limits.data_last);
        break;
      case mova::Region::config_word:
        check(!f84 && reader.next_address == limits.config_word_address + 1);
        break;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const auto image = std::make_unique<mova::ProgramImage>();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  parse_lines(text, mova::f84::pic16f84_limits(), *image);
  parse_lines(text, mova::c509::pic12c509_limits(false), *image);
  parse_lines(text, mova::c509::pic12c509_limits(true), *image);
  return 0;
}
