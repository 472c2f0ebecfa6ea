#include "core/file_refusal.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "core/messages.h"
#include "core/printable_text.h"
#include "core/stderr_notice.h"

namespace mova {

FileRefusal refusal_of(const char* name, int error_number) {
  struct stat st {};
  if (::stat(name, &st) == 0) {
    if (S_ISDIR(st.st_mode)) return {FileRefusal::Kind::directory, 0};
    if (S_ISFIFO(st.st_mode)) return {FileRefusal::Kind::fifo, 0};
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return {FileRefusal::Kind::device, 0};
    if (S_ISSOCK(st.st_mode)) return {FileRefusal::Kind::socket, 0};
  } else if (errno == ENOENT && ::lstat(name, &st) == 0 && S_ISLNK(st.st_mode)) {
    return {FileRefusal::Kind::dangling_link, 0};
  }
  return {FileRefusal::Kind::system_error, error_number};
}

namespace {

// What stands under the name in place of a regular file.
const char* kind_name(FileRefusal::Kind kind) {
  switch (kind) {
    case FileRefusal::Kind::directory:
      return tr_noop("ディレクトリ");
    case FileRefusal::Kind::fifo:
      return tr_noop("名前付きパイプ（ＦＩＦＯ）");
    case FileRefusal::Kind::device:
      return tr_noop("デバイス");
    case FileRefusal::Kind::socket:
      return tr_noop("ソケット");
    default:
      return nullptr;
  }
}

}  // namespace

void tell_file_refusal(Console& console, std::string_view name, const FileRefusal& refusal) {
  StderrNotice notice(console);
  notice.text(printable_text(name)).text(": ");
  if (const char* kind = kind_name(refusal.kind)) {
    // TRANSLATORS: a directory, a named pipe, a device or a socket.
    notice.format(tr("%sです。読めるのは普通のファイルだけです"), tr(kind));
  } else if (refusal.kind == FileRefusal::Kind::dangling_link) {
    notice.text(tr("シンボリックリンクの先が有りません"));
  } else {
    notice.text(std::strerror(refusal.error_number));
  }
}

}  // namespace mova
