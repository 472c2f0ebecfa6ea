// The texts the programs show on the console are written in Japanese, the
// programs' own language, and are also the message ids of the translation
// catalogs (gettext domain "mova"): a locale whose language has a catalog
// shows its texts, every other locale the Japanese ones.
#pragma once

#include <string>
#include <string_view>

namespace mova {

inline constexpr char message_domain[] = "mova";

// Looks the texts up in the catalogs under `directory`
// (DIR/LANG/LC_MESSAGES/mova.mo) for the language that LANGUAGE, LC_ALL,
// LC_MESSAGES and LANG choose, as gettext does. The process's own locale is
// left as it is: numbers, the console's encoding and the C library's error
// texts do not change with it. Until this is called, every text is shown as
// written. A LANGUAGE entry that is a path rather than a language name
// (it holds a slash or begins with a dot) is dropped from LANGUAGE here.
void use_message_catalogs(const std::string& directory);

// The text in the user's language, UTF-8 like the Japanese one; the id
// itself when the catalog has no text for it, or one whose conversions
// take other arguments than the id's (core/format_conversions.h). An empty
// id stays empty.
const char* tr(const char* japanese) __attribute__((format_arg(1)));
std::string_view tr(std::string_view japanese);

// Marks a text that is kept in a table for the catalog; the code that
// shows it passes it through tr().
constexpr const char* tr_noop(const char* japanese) {
  return japanese;
}

}  // namespace mova
