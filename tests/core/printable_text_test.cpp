// Text from outside shown on a terminal: control bytes as '?', the
// characters of the console's encoding kept, a long text cut on a character
// boundary.
#include <gtest/gtest.h>

#include <string>

#include "core/printable_text.h"

namespace mova {
namespace {

TEST(PrintableText, ControlBytesShowAsQuestionMarksAndLongTextIsCut) {
  struct Case {
    const char* name;
    std::string text;
    std::size_t longest;
    std::string shown;
  };
  const Case cases[] = {
      {"plain", "prog.hex", 64, "prog.hex"},
      {"escape_sequence", "a\x1b[2J.hex", 64, "a?[2J.hex"},
      {"bell_delete_and_line_ends", std::string("a\x07\x7f\r\n\0b", 7), 64, "a?????b"},
      {"utf8_kept", "ブリンク.hex", 64, "ブリンク.hex"},
      {"shift_jis_kept", "\x83\x75\x83\x8A.hex", 64, "\x83\x75\x83\x8A.hex"},
      {"exactly_the_length", std::string(10, 'x'), 10, std::string(10, 'x')},
      {"cut", std::string(11, 'x'), 10, std::string(7, 'x') + "..."},
      // Seven bytes would end inside the third character (3 bytes each).
      {"cut_on_a_character", "ブリンクです", 10, "ブリ..."},
      {"control_bytes_in_a_cut_text", "\x1b" + std::string(20, 'x'), 10, "?xxxxxx..."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(printable_text(c.text, c.longest), c.shown) << c.name;
  }
}

}  // namespace
}  // namespace mova
