/*
 * Looks for the translation catalogs near the running executable, testing each candidate directory
 * for the English catalog, and opens them from the first that has it.
 */
#include "app/message_catalogs.h"

#include <sys/stat.h>
#include <unistd.h>

#include "core/messages.h"

#ifndef MOVA_LOCALEDIR_FROM_BINDIR
#define MOVA_LOCALEDIR_FROM_BINDIR "../share/locale"
#endif
#ifndef MOVA_INSTALL_LOCALEDIR
#define MOVA_INSTALL_LOCALEDIR "/usr/local/share/locale"
#endif

namespace mova {

namespace {

bool holds_english_catalog(const std::string& directory) {
  struct stat info {};
  const std::string catalog = directory + "/en/LC_MESSAGES/" + std::string(message_domain) + ".mo";
  // stat follows symbolic links, so a link to a regular file counts too.
  return ::stat(catalog.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

std::string message_catalog_directory(const std::string& executable) {
  const std::size_t slash = executable.rfind('/');
  if (slash == std::string::npos) return MOVA_INSTALL_LOCALEDIR;
  // The slash is kept: "/opt/bin/mova" gives "/opt/bin/", then "/opt/bin/locale" as the first
  // candidate.
  const std::string own_directory = executable.substr(0, slash + 1);
  const std::string build_tree = own_directory + "locale";
  if (holds_english_catalog(build_tree)) return build_tree;
  const std::string prefix = own_directory + MOVA_LOCALEDIR_FROM_BINDIR;
  if (holds_english_catalog(prefix)) return prefix;
  return MOVA_INSTALL_LOCALEDIR;
}

void open_message_catalogs() {
  char path[4096];
  // readlink writes no terminating null, so the length comes from n. On failure the empty name
  // holds no slash, which selects the configured directory.
  const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
  const std::string executable = n > 0 ? std::string(path, static_cast<std::size_t>(n)) : "";
  use_message_catalogs(message_catalog_directory(executable));
}

}  // namespace mova
