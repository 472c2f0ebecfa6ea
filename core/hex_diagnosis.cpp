#include "core/hex_diagnosis.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/hex_digit.h"
#include "core/hex_record_form.h"
#include "core/messages.h"
#include "core/printable_text.h"

namespace mova {

namespace {

// A record is shown whole up to this length, else its start and "...":
// enough for the length, address, type and the first data words.
constexpr std::size_t shown_record = 44;

// The line as it can be shown on a terminal: a byte that is no printable
// ASCII (a control character, a NUL, a byte of another encoding) shows as
// '?', so that what the file holds cannot move the cursor or change colours.
std::string shown(std::string_view line) {
  const bool cut = line.size() > shown_record;
  if (cut) line = line.substr(0, shown_record - 3);
  std::string text;
  for (char c : line) text.push_back(c >= ' ' && c <= '~' ? c : '?');
  if (cut) text += "...";
  return text;
}

int record_type(std::string_view line) {
  return !line.empty() && line[0] == ':' ? hex_byte_at(line, 7) : -1;
}

// The record types of the 32-bit form, by number (02 to 05).
const char* wide_form_kind(int type) {
  switch (type) {
    case 2:
      return tr_noop("拡張セグメントアドレスのレコード");
    case 3:
      return tr_noop("開始セグメントアドレスのレコード");
    case 4:
      return tr_noop("拡張リニアアドレスのレコード");
    case 5:
      return tr_noop("開始リニアアドレスのレコード");
    default:
      return nullptr;
  }
}

const char* area_name(ImageCells cells) {
  switch (cells) {
    case ImageCells::program:
      return tr_noop("プログラムメモリ");
    case ImageCells::config:
      return tr_noop("ＩＤ・コンフィグ領域");
    case ImageCells::data:
      return tr_noop("データＥＥＰＲＯＭ");
    case ImageCells::config_word:
      break;
  }
  return tr_noop("コンフィグワード");
}

}  // namespace

HexDiagnosis::HexDiagnosis(Console& console, std::string_view file_name, const DeviceLimits& limits)
    : console_(console), file_name_(printable_text(file_name)), limits_(limits) {}

bool HexDiagnosis::is_end_record(std::string_view line) {
  return record_type(line) == 1;
}

void HexDiagnosis::saw_line(int line_number, std::string_view line) {
  if (wide_form_line_ != 0) return;
  const int type = record_type(line);
  if (wide_form_kind(type) != nullptr) {
    wide_form_line_ = line_number;
    wide_form_type_ = type;
  }
}

void HexDiagnosis::begin(StderrNotice& notice, int line_number, std::string_view line) const {
  notice.text(file_name_);
  // TRANSLATORS: after the HEX file's name; then the line as it is in the file.
  notice.format(tr(" %d行目"), line_number);
  notice.text(": \"").text(shown(line)).text("\": ");
}

void HexDiagnosis::add_wide_form(StderrNotice& notice, int line_number,
                                 std::string_view line) const {
  int type = wide_form_type_;
  int first = wide_form_line_;
  if (first == 0 || first > line_number) {
    type = record_type(line);
    first = line_number;
  }
  const char* kind = wide_form_kind(type);
  if (kind == nullptr) return;
  // TRANSLATORS: a line number, then the kind of record on it.
  notice.format(tr("；このファイルは３２ビット形式（ＩＮＨＸ３２、%d行目は%s）です。"
                   "このプログラムが読むのは８ビットマージ形式（ＩＮＨＸ８Ｍ）で、"
                   "gpasm -a inhx8m で作れます"),
                first, tr(kind));
}

void HexDiagnosis::refused_record(int line_number, std::string_view line, RecordOutcome outcome,
                                  const HexReader& reader) const {
  StderrNotice notice(console_);
  begin(notice, line_number, line);
  const int words = hex_byte_at(line, 1) < 0 ? 0 : hex_byte_at(line, 1) / 2;
  const auto byte_address = static_cast<std::uint16_t>(
      parse_hex_digits(line.size() > 3 ? line.substr(3, 4) : std::string_view{}));
  const auto word_address = static_cast<std::int16_t>(static_cast<std::int16_t>(byte_address) / 2);
  const int record_last = reader.next_address - 1;
  // A character that is no digit ends the number it stands in, and the
  // fault that follows (an address out of order, a record cut short) is
  // only its consequence: the character is the reason.
  const std::size_t non_hex =
      outcome == RecordOutcome::no_colon ? std::string_view::npos : first_non_hex_column(line);
  if (non_hex < 9 + 4 * static_cast<std::size_t>(words)) {
    add_non_hex(notice, line, non_hex);
    outcome = RecordOutcome::stored;
  }
  switch (outcome) {
    case RecordOutcome::stored:
    case RecordOutcome::end_of_data:
      break;
    case RecordOutcome::no_colon:
      notice.text(
          tr("行が ':' で始まっていません（ＨＥＸファイルのレコードはどれも ':' で始まります）"));
      break;
    case RecordOutcome::cut_in_length:
      notice.text(tr("長さの欄（２〜３桁目）の途中で行が終わっています"));
      break;
    case RecordOutcome::no_data:
      notice.text(
          tr("データの無いレコード（長さ００か０１）がデータより先に有ります。"
             "書き込むものが有りません"));
      break;
    case RecordOutcome::cut_in_address:
      notice.text(tr("アドレスの欄（４〜７桁目）の途中で行が終わっています"));
      break;
    case RecordOutcome::not_ascending:
      if (word_address < 0) {
        notice.format(tr("バイトアドレス %04XH は 8000H 以上で、どのメモリ領域にも入りません"),
                      byte_address);
      } else {
        notice.format(tr("バイトアドレス %04XH（ワード %04XH）が前のレコードの終わり"
                         "（ワード %04XH）より前です。レコードはアドレスの昇順に、重ならずに"
                         "並んでいなければなりません"),
                      byte_address, static_cast<unsigned>(word_address),
                      static_cast<unsigned>(reader.next_address - 1));
      }
      break;
    case RecordOutcome::outside_map:
      notice.format(tr("ワードアドレス %04XH（バイトアドレス %04XH）はこのチップの"
                       "どのメモリ領域にも入りません"),
                    static_cast<unsigned>(word_address), byte_address);
      break;
    case RecordOutcome::too_many_id_words:
      notice.format(tr("ＩＤワードのレコードに %d ワード有ります。ＩＤワードは４つです"), words);
      break;
    case RecordOutcome::outside_config:
      notice.format(tr("ワードアドレス %04XH（バイトアドレス %04XH）はＩＤ・コンフィグ領域"
                       "より先で、次の領域の始まりでもありません"),
                    static_cast<unsigned>(word_address), byte_address);
      break;
    case RecordOutcome::config_word_count:
      notice.format(tr("コンフィグワードのレコードに %d ワード有ります。１ワードだけです"), words);
      break;
    case RecordOutcome::outside_last_area:
      notice.format(tr("ワードアドレス %04XH（バイトアドレス %04XH）は最後のメモリ領域より先です"),
                    static_cast<unsigned>(word_address), byte_address);
      break;
    case RecordOutcome::cut_in_word_digit_1:
    case RecordOutcome::cut_in_word_digit_2:
    case RecordOutcome::cut_in_word_digit_3:
    case RecordOutcome::cut_in_word_digit_4: {
      // Data words start at column 9, four characters each; a NUL ends the
      // line as its end does.
      const std::size_t end = std::min(line.find('\0', 9), line.size());
      const std::size_t data_chars = end > 9 ? end - 9 : 0;
      // TRANSLATORS: which data word, which of its four characters, then the
      // word count that the length field gives.
      notice.format(tr("%d番目のデータワードの%d文字目で行が終わっています。"
                       "レコードが長さの欄（%d ワード）より短いです"),
                    static_cast<int>(data_chars / 4) + 1, static_cast<int>(data_chars % 4) + 1,
                    words);
      break;
    }
    case RecordOutcome::program_overrun:
    case RecordOutcome::config_overrun:
    case RecordOutcome::last_area_overrun: {
      const HexArea& area = limits_.areas[static_cast<std::size_t>(reader.area)];
      // TRANSLATORS: the record's first and last word address, the name of a
      // memory area and its last word address.
      notice.format(tr("レコード（ワード %04XH〜%04XH）が%sの終わり（%04XH）を越えています"),
                    static_cast<unsigned>(word_address), static_cast<unsigned>(record_last),
                    tr(area_name(area.cells)), static_cast<unsigned>(area.last));
      break;
    }
  }
  if (is_inhx16_record(line)) add_inhx16(notice);
  add_wide_form(notice, line_number, line);
}

void HexDiagnosis::add_non_hex(StderrNotice& notice, std::string_view line,
                               std::size_t column) const {
  const auto c = static_cast<unsigned char>(line[column]);
  char shown_char[8];
  if (c > ' ' && c <= '~') {
    std::snprintf(shown_char, sizeof shown_char, "'%c'", c);
  } else {
    std::snprintf(shown_char, sizeof shown_char, "%02XH", c);
  }
  // TRANSLATORS: a column counted from 1 (the ':' is column 1), then the
  // character in quotes, or its byte value as 1BH.
  notice.format(tr("%d桁目の %s は１６進の数字ではありません。このレコードのアドレスも"
                   "ワードも読めません"),
                static_cast<int>(column) + 1, shown_char);
}

void HexDiagnosis::add_inhx16(StderrNotice& notice) const {
  notice.text(
      tr("；このファイルは１６ビット形式（ＩＮＨＸ１６）です。長さの欄をワード数として読むと"
         "チェックサムが合います。このプログラムが読むのは８ビットマージ形式（ＩＮＨＸ８Ｍ）で、"
         "gpasm -a inhx8m で作れます"));
}

void HexDiagnosis::refused_inhx16(int line_number, std::string_view line) const {
  StderrNotice notice(console_);
  begin(notice, line_number, line);
  notice.text(tr("このレコードのワードは８ビットマージ形式のものではありません"));
  add_inhx16(notice);
  notice.text(tr("。何も書き込みません"));
}

void HexDiagnosis::refused_non_hex(int line_number, std::string_view line,
                                   std::size_t column) const {
  StderrNotice notice(console_);
  begin(notice, line_number, line);
  add_non_hex(notice, line, column);
  notice.text(tr("。何も書き込みません"));
}

void HexDiagnosis::warn_unread_records(int line_number, std::string_view line,
                                       int unread_records) const {
  StderrNotice notice(console_);
  notice.text(tr("警告: "));
  begin(notice, line_number, line);
  // TRANSLATORS: the number of records after the line.
  notice.format(tr("１１文字以下のこの行で読み込みが終わり、後に続く %d 個のレコードは"
                   "読まれていません。空行や短いコメントの行を除くか、ファイルを"
                   "確かめてください"),
                unread_records);
}

void HexDiagnosis::refused_line(int line_number, std::string_view line, HexLineFault fault,
                                int error_number) const {
  StderrNotice notice(console_);
  begin(notice, line_number, line);
  switch (fault) {
    case HexLineFault::too_long:
      notice.text(tr("行が２５４文字より長いです"));
      break;
    case HexLineFault::cr_without_lf:
      notice.text(tr("ＣＲの後にＬＦが有りません（行の終わりはＣＲ ＬＦかＬＦです）"));
      break;
    case HexLineFault::read_error:
      notice.format(tr("ファイルが読めません（%s）"), std::strerror(error_number));
      break;
  }
}

void HexDiagnosis::nothing_read(int line_number, std::string_view line, bool at_end_of_file,
                                int unread_records) const {
  StderrNotice notice(console_);
  if (line_number == 1 && line.empty() && at_end_of_file) {
    notice.text(file_name_);
    notice.text(tr(": ファイルが空です"));
    return;
  }
  begin(notice, line_number, line);
  notice.text(
      tr("１１文字以下の行（終わりのレコードか空行）で読み込みが終わり、"
         "その前にデータのレコードが有りません"));
  // TRANSLATORS: the number of records after the line.
  if (unread_records > 0) notice.format(tr("。後に続く %d 個のレコードは読まれていません"), unread_records);
}

void HexDiagnosis::warn_no_end_record(int last_line) const {
  StderrNotice notice(console_);
  // TRANSLATORS: the same start as the checksum warning's.
  notice.text(tr("警告: "));
  notice.text(file_name_);
  notice.format(tr(": %d行目の後でファイルが終わり、終わりのレコード（:00000001FF）が"
                   "有りません。途中で切れたファイルかもしれません。書き込む前に"
                   "確かめてください"),
                last_line);
}

void HexDiagnosis::warn_if_wide_form() const {
  if (wide_form_line_ == 0) return;
  StderrNotice notice(console_);
  notice.text(tr("警告: "));
  notice.text(file_name_);
  // TRANSLATORS: a line number, then the kind of record on it.
  notice.format(tr(": %d行目の%sをデータとして読みました。このファイルは３２ビット形式"
                   "（ＩＮＨＸ３２）です。このプログラムが読むのは８ビットマージ形式"
                   "（ＩＮＨＸ８Ｍ）で、gpasm -a inhx8m で作れます"),
                wide_form_line_, tr(wide_form_kind(wide_form_type_)));
}

}  // namespace mova
