// A file written under a temporary name beside its final name and renamed
// into place only once it is complete, so that whoever reads the name sees
// either the old file or a whole new one, never a part.
#pragma once

#include <sys/types.h>

#include <cstdio>
#include <string>

namespace mova {

class ReplacingFile {
 public:
  ReplacingFile() = default;
  ~ReplacingFile();
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  // Creates the temporary file beside path, with this mode. Returns false
  // with errno set when it cannot.
  bool open(const std::string& path, mode_t mode);
  std::FILE* stream() { return stream_; }
  const std::string& path() const { return path_; }
  // Flushes the text to the disk and renames it over the final name, which
  // need not exist. Returns false with errno set (the first error met while
  // writing, if any) and removes the temporary file when it cannot.
  bool commit();
  // Makes the text the final name only if nothing has that name yet; an
  // existing file is left as it is and counts as success.
  bool commit_if_absent();
  // Removes the temporary file; the final name is left as it was.
  void abandon();

 private:
  bool finish_writing();

  std::string path_;
  std::string temporary_;
  std::FILE* stream_ = nullptr;
};

// The permission bits a new file gets under the process's umask.
mode_t new_file_mode();

}  // namespace mova
