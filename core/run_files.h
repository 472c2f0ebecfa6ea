// The two files a run opens: the HEX file (input, or a new output file for a
// read-out) and mova.ini.
#pragma once

#include <cstdio>
#include <string>

namespace mova {

enum class OutputOpen { opened, exists, failed };

struct RunFiles {
  std::FILE* hex_stream = nullptr;
  std::FILE* settings_stream = nullptr;
  bool hex_is_output = false;

  bool open_input(const std::string& name);
  // Creates a new file and never replaces one: exclusive creation, so a file
  // that exists (readable or not, or one that appears in between) is refused.
  OutputOpen create_output(const std::string& name);
  bool open_settings();
  // Closes every open stream. Returns false when the output file could not
  // be completed (a write error that shows only on the final flush or close).
  bool close_all_files();

  RunFiles() = default;
  RunFiles(const RunFiles&) = delete;
  RunFiles& operator=(const RunFiles&) = delete;
  ~RunFiles() { close_all_files(); }
};

}  // namespace mova
