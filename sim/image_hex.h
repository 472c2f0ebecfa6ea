// The text of a chip image: Intel HEX with CR LF line ends, in the programs'
// byte-address layout (byte address = 2 x word address, low byte first),
// every area in full, 8 words per record, upper-case digits.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "sim/memory_area.h"

namespace mova::sim {

std::string format_image_hex(std::span<const MemoryArea> areas);

// Fills the areas from the text. The text must give every cell of the areas
// exactly once and nothing else; on any fault the areas are left as they
// were and error holds a sentence naming the line.
bool parse_image_hex(std::string_view text, std::span<const MemoryArea> areas, std::string& error);

}  // namespace mova::sim
