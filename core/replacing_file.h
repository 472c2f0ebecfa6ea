// A file written under a temporary name beside its final name and renamed
// into place only once it is complete, so that whoever reads the name sees
// either the old file or a whole new one, never a part.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdio>
#include <functional>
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
  // From now on commit() replaces only a file this accepts (given what the
  // final name leads to); any other is left as it is and commit() fails with
  // EEXIST. A name that is free is taken without replacing whatever another
  // process makes there meanwhile.
  void replace_only(std::function<bool(const struct stat& found)> accepted);

 private:
  bool finish_writing();

  std::string path_;
  std::string temporary_;
  std::FILE* stream_ = nullptr;
  std::function<bool(const struct stat& found)> accepted_;
};

// The permission bits a new file gets under the process's umask.
mode_t new_file_mode();

}  // namespace mova
