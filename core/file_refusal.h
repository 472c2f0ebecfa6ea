// Why a file the run needs could not be opened, and telling it: the
// console's message ("入力ファイルがオープンできません！") says only that it
// failed, so one line on stderr names the file and the reason.
#pragma once

#include <string_view>

#include "core/console.h"

namespace mova {

struct FileRefusal {
  enum class Kind {
    none,
    system_error,   // open() failed: error_number says why
    dangling_link,  // a symbolic link whose target does not exist
    directory,
    fifo,
    device,
    socket,
  };
  Kind kind = Kind::none;
  int error_number = 0;
};

// What stands under the name when open() failed with error_number, or when
// it opened something that is not a regular file.
FileRefusal refusal_of(const char* name, int error_number);

// "program: NAME: reason" on stderr, the name shown printable.
void tell_file_refusal(Console& console, std::string_view name, const FileRefusal& refusal);

}  // namespace mova
