#include "core/file_name.h"

namespace mova {

bool take_file_name(std::string_view argument, FileArgument& file, Console& console) {
  bool good = true;
  if (file.has_file_name) {
    console.put_line("ファイル名が複数有ります！");
    good = false;
  }
  file.has_file_name = true;
  const std::size_t dot = argument.find('.');
  const std::size_t base_length = dot == std::string_view::npos ? argument.size() : dot;
  // Files are taken from the current directory only: a path is not a name.
  if (base_length > 8 || argument.find('/') != std::string_view::npos) {
    console.put_line("ファイル名に誤りが有ります！");
    return false;
  }
  if (dot != std::string_view::npos) {
    file.file_name = std::string(argument.substr(0, 13));
  } else {
    file.file_name = std::string(argument) + ".hex";
  }
  return good;
}

}  // namespace mova
