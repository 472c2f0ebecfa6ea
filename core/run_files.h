// The two files a run opens: the HEX file (input, or a new output file for a
// read-out) and mova.ini.
#pragma once

#include <cstdio>
#include <string>

#include "core/file_refusal.h"

namespace mova {

enum class OutputOpen { opened, exists, failed };

struct RunFiles {
  std::FILE* hex_stream = nullptr;
  std::FILE* settings_stream = nullptr;
  bool hex_is_output = false;
  // The read-out file this run created, until the run keeps or removes it.
  std::string output_name;
  // Why the last open failed.
  FileRefusal refusal;

  // Inputs must be regular files: a FIFO or a device would block the run in
  // open() or feed it endless data, so they are refused like a missing file.
  bool open_input(const std::string& name);
  // Creates a new file and never replaces one: exclusive creation, so a file
  // that exists (readable or not, or one that appears in between) is refused.
  OutputOpen create_output(const std::string& name);
  bool open_settings();
  // Closes every open stream. Returns false when the output file could not
  // be completed (a write error that shows only on the final flush or close).
  bool close_all_files();
  // The read-out completed: its file stays.
  void keep_output() { output_name.clear(); }
  // Closes the files and removes a read-out file that was not kept. The run
  // created it exclusively, so it is ours, and a partial read-out under the
  // user's name would only block the retry.
  void remove_unkept_output();

  RunFiles() = default;
  RunFiles(const RunFiles&) = delete;
  RunFiles& operator=(const RunFiles&) = delete;
  ~RunFiles() { close_all_files(); }
};

}  // namespace mova
