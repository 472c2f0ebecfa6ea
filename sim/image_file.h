// The file that keeps a simulated chip between runs.
//
// The file is locked (flock) for the whole run, so a second run on the same
// chip is refused instead of losing one run's writes. It is only ever
// replaced whole: the new text goes to a temporary file in the same
// directory, which is then renamed over it, so a run killed at any moment
// leaves either the old file or the new one.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>

namespace mova::sim {

// Whether the run may change the chip. A read-only image (no write
// permission in its mode, for root too, or on a read-only file system) is
// refused to a run that may change it, before anything reaches the chip,
// and serves a run that only reads it.
enum class ImageUse { may_change, reads_only };

class ImageFile {
 public:
  // Opens and locks the file. A missing file is first created with
  // blank_text (a new chip). Returns nullptr and a sentence in error when
  // the file cannot be opened, another run holds it, or it is read-only and
  // the run may change the chip.
  static std::unique_ptr<ImageFile> open(const std::string& path, const std::string& blank_text,
                                         ImageUse use, std::string& error);
  ~ImageFile();
  ImageFile(const ImageFile&) = delete;
  ImageFile& operator=(const ImageFile&) = delete;

  const std::string& path() const { return path_; }
  // The file's text as it was when it was locked.
  const std::string& text() const { return text_; }
  // Replaces the file whole with this text; false and a sentence in error
  // when it cannot, and the old file stays. A read-only image is never
  // replaced.
  bool save(const std::string& text, std::string& error);

 private:
  ImageFile(std::string path, int fd, mode_t mode, std::string text, std::string read_only);

  std::string path_;
  int fd_;  // holds the lock
  mode_t mode_;
  std::string text_;
  std::string read_only_;  // why the file may not be replaced; empty when it may
};

}  // namespace mova::sim
