/*
 * Reads one character at a time, holding back a CR until the next character shows whether an LF
 * follows. Failures print a message and set the flag that callers test.
 */
#include "core/text_line.h"

#include "core/messages.h"

namespace mova {

unsigned read_text_line(std::FILE* stream, LineBuffer& buffer, Console& console, bool& abort_flag) {
  unsigned count = 0;
  bool cr_seen = false;
  while (true) {
    const int c = std::fgetc(stream);
    if (c == EOF && std::ferror(stream) != 0) {
      console.put_line(tr("ファイルリードエラー！"));
      abort_flag = true;
    }
    if (abort_flag) return count;
    if (cr_seen) {
      if (c != '\n') {
        console.put_line(tr("ＬＦコードが有りません！"));
        abort_flag = true;
      }
      return count;
    }
    // A last line without a line end is still a line; at the very end of the file this gives an
    // empty one.
    if (c == EOF) {
      buffer.text[count] = '\0';
      return count;
    }
    if (c == '\r') {
      buffer.text[count] = '\0';
      cr_seen = true;
      continue;
    }
    if (c == '\n') {
      // Files written on Linux end their lines in a bare LF.
      buffer.text[count] = '\0';
      return count;
    }
    buffer.text[count] = static_cast<char>(c);
    ++count;
    // The 255th character goes to index 254, leaving index 255, the last of the array, for the
    // zero byte.
    if (count == LineBuffer::capacity + 1) {
      buffer.text[count] = '\0';
      console.put_line(tr("１行のデータが長すぎます！"));
      abort_flag = true;
      return count;
    }
  }
}

}  // namespace mova
