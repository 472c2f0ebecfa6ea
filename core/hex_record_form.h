// Two signs that a line which the reader would take as a record does not
// hold what its words would say: the record is of gpasm's 16-bit form, or a
// field the reader reads holds a character that is no hex digit. The reader
// itself takes such a record at its word (it never examines checksums, and
// a number ends at its first non-digit), so the loader asks these before a
// record's words are trusted.
#pragma once

#include <cstddef>
#include <string_view>

namespace mova {

// True for a record of the 16-bit form (INHX16, gpasm -a inhx16): its length
// field counts words and its address is a word address, so its checksum
// stands two characters per word further on than that of an 8-bit merged
// record, and fits only there. A record whose checksum fits where the 8-bit
// form puts it is never taken for one.
bool is_inhx16_record(std::string_view line);

// The first column (0 is the ':') of the length, address, type, data and
// checksum fields, as far as the line goes, that holds no hex digit; npos
// when every one does. The end of the line, or a NUL in it, ends the search.
std::size_t first_non_hex_column(std::string_view line);

}  // namespace mova
