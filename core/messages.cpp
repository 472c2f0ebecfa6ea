#include "core/messages.h"

#include <libintl.h>
#include <locale.h>

namespace mova {

namespace {

// The locale that names the messages' language, used only while a text is
// looked up; null until the catalogs are opened, or when the environment
// names a locale that is not installed (then the texts stay Japanese, as
// gettext leaves them in the C locale).
locale_t messages_locale = nullptr;

}  // namespace

void use_message_catalogs(const std::string& directory) {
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
