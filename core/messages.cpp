#include "core/messages.h"

#include <libintl.h>
#include <locale.h>

#include <cstdlib>
#include <string>

#include "core/format_conversions.h"

namespace mova {

namespace {

// The locale that names the messages' language, used only while a text is
// looked up; null until the catalogs are opened, or when the environment
// names a locale that is not installed (then the texts stay Japanese, as
// gettext leaves them in the C locale).
locale_t messages_locale = nullptr;

// gettext joins each LANGUAGE entry to the catalog directory as it stands,
// so "../../x" or "/tmp/x" would load a catalog from anywhere on the
// machine. Only names are kept: an entry with a slash, or one beginning
// with a dot, is dropped, and LANGUAGE goes when nothing is left.
void keep_language_names() {
  const char* value = std::getenv("LANGUAGE");
  if (value == nullptr) return;
  const std::string list = value;
  std::string kept;
  std::size_t start = 0;
  while (start <= list.size()) {
    std::size_t end = list.find(':', start);
    if (end == std::string::npos) end = list.size();
    const std::string entry = list.substr(start, end - start);
    if (!entry.empty() && entry.front() != '.' && entry.find('/') == std::string::npos) {
      if (!kept.empty()) kept += ':';
      kept += entry;
    }
    start = end + 1;
  }
  if (kept == list) return;
  if (kept.empty()) {
    ::unsetenv("LANGUAGE");
  } else {
    ::setenv("LANGUAGE", kept.c_str(), 1);
  }
}

}  // namespace

void use_message_catalogs(const std::string& directory) {
  keep_language_names();
  bindtextdomain(message_domain, directory.c_str());
  // The console converts to Shift_JIS where the terminal needs it, so the
  // catalog's texts come as UTF-8 whatever the locale's codeset.
  bind_textdomain_codeset(message_domain, "UTF-8");
  if (messages_locale != nullptr) freelocale(messages_locale);
  messages_locale = newlocale(LC_MESSAGES_MASK, "", nullptr);
}

const char* tr(const char* japanese) {
  if (messages_locale == nullptr || japanese[0] == '\0') return japanese;
  const locale_t previous = uselocale(messages_locale);
  const char* text = dgettext(message_domain, japanese);
  uselocale(previous);
  // The code passes the arguments its own text asks for; a translation
  // that asks for others is not used.
  if (text != japanese && !same_conversions(japanese, text)) return japanese;
  return text;
}

std::string_view tr(std::string_view japanese) {
  if (messages_locale == nullptr || japanese.empty()) return japanese;
  const std::string id(japanese);
  const char* text = tr(id.c_str());
  // Without a translation gettext hands back the id it was given: the copy.
  return text == id.c_str() ? japanese : std::string_view(text);
}

}  // namespace mova
