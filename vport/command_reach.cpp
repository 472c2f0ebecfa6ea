#include "vport/command_reach.h"

#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

namespace mova::vport {

namespace {

constexpr unsigned char own_class = sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32;

// The program exec runs for this name: a name with a slash as it is, any
// other the first executable file of that name on PATH.
std::string program_file(const std::string& command) {
  if (command.find('/') != std::string::npos) return command;
  const char* path = std::getenv("PATH");
  std::string_view folders = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
  for (;;) {
    const std::size_t colon = folders.find(':');
    std::string folder(folders.substr(0, colon));
    const std::string candidate = (folder.empty() ? "." : folder) + "/" + command;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    if (colon == std::string_view::npos) return "";
    folders.remove_prefix(colon + 1);
  }
}

bool read_at(int fd, void* into, std::size_t size, off_t at) {
  return ::pread(fd, into, size, at) == static_cast<ssize_t>(size);
}

struct ElfFacts {
  bool elf = false;
  unsigned char word_class = 0;
  unsigned machine = 0;
  std::optional<std::string> interpreter;  // none: statically linked
};

ElfFacts examine(const std::string& file) {
  ElfFacts facts;
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return facts;
  ElfW(Ehdr) header{};
  if (!read_at(fd, header.e_ident, EI_NIDENT, 0) ||
      std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0) {
    ::close(fd);
    return facts;
  }
  facts.elf = true;
  facts.word_class = header.e_ident[EI_CLASS];
  if (facts.word_class != own_class || !read_at(fd, &header, sizeof header, 0)) {
    ::close(fd);
    return facts;
  }
  facts.machine = header.e_machine;
  for (unsigned i = 0; i < header.e_phnum; ++i) {
    ElfW(Phdr) segment{};
    if (!read_at(fd, &segment, sizeof segment,
                 static_cast<off_t>(header.e_phoff + i * sizeof segment))) {
      break;
    }
    if (segment.p_type != PT_INTERP || segment.p_filesz == 0 || segment.p_filesz > 4096) continue;
    std::vector<char> name(segment.p_filesz);
    if (read_at(fd, name.data(), name.size(), static_cast<off_t>(segment.p_offset))) {
      facts.interpreter = std::string(name.data(), ::strnlen(name.data(), name.size()));
    }
  }
  ::close(fd);
  return facts;
}

}  // namespace

std::optional<std::string> why_port_unseen(const std::string& command) {
  const std::string file = program_file(command);
  if (file.empty()) return std::nullopt;
  const ElfFacts facts = examine(file);
  if (!facts.elf) return std::nullopt;
  if (facts.word_class != own_class) {
    return std::string("is a ") + (facts.word_class == ELFCLASS32 ? "32" : "64") + "-bit program";
  }
  static const ElfFacts own = examine("/proc/self/exe");
  if (facts.machine != own.machine) return std::string("is built for another machine");
  if (!facts.interpreter) return std::string("is statically linked");
  if (own.interpreter && *facts.interpreter != *own.interpreter) {
    return "loads with another dynamic loader (" + *facts.interpreter + ")";
  }
  return std::nullopt;
}

}  // namespace mova::vport
