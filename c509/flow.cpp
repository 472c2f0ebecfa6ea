#include "c509/flow.h"

#include <memory>
#include <string>

#include "c509/c509_run.h"
#include "c509/chip_table.h"
#include "core/messages.h"

namespace mova::c509 {

std::string_view Flow::banner_title() const {
  return tr("ＰＩＣ１２Ｃ５０９ シリアルポートライター　  Ｖｒ０．０２");
}

namespace {

// The parts only /p chooses, one line each, under /8's line.
void print_part_lines(Console& console) {
  for (const ChipRow* row : chip_rows) {
    if (!row->choosing_option.starts_with("/p")) continue;
    std::string line = "  " + std::string(row->choosing_option);
    line.resize(19, ' ');
    console.put_line(line + std::string(row->display_name));
  }
}

}  // namespace

void Flow::print_usage(Console& console) const {
  static constexpr std::string_view lines[] = {
      // TRANSLATORS: the usage screen's lines; the descriptions of the
      // options begin in one column, and fit within the 50-column rules.
      tr_noop("\n ******* 使用法 ******* \n"),
      tr_noop("C:>mova509 [ｵﾌﾟｼｮﾝ] [ｵﾌﾟｼｮﾝ] [filename]"),
      "--------------------------------------------------",
      tr_noop("  filename         プログラム書き込み"),
      tr_noop("  /v filename      ヴェリファイチェック"),
      tr_noop("  /r filename      プログラム読みだし"),
      tr_noop("  /e               イレーズチェック"),
      tr_noop("  /b               一括消去（フラッシュ品）"),
      tr_noop("  /8               Ｃ５０８モード"),
      tr_noop("  /d               校正確認表示"),
      tr_noop("  /cXXX filename   校正値付き書き込み（１６進数）"),
      tr_noop("（デホルトの入力ファイル名は [XXXXXXXX.hex] です）"),
      tr_noop("（！ファイルは カレントディレクトリ 内のみです！）"),
      "--------------------------------------------------",
  };
  for (std::string_view line : lines) {
    console.put_line(tr(line));
    if (line.starts_with("  /8")) print_part_lines(console);
  }
}

std::span<const ErasedRead> Flow::erased_reads() const {
  // Program, ID and configuration words all read erased with every bit of
  // a program word set.
  const ChipRow& chip = chip_row(options_);
  reads_[0] = {chip.commands.read_data, chip.program_word_bits};
  return reads_;
}

int Flow::run_operation(Session& session) {
  auto run = std::make_unique<C509Run>(session, options_);
  if (options_.opt_read) return read_out(*run);
  if (options_.opt_blank_check) return blank_check(*run);
  if (options_.opt_show_cal) return show_calibration(*run);
  if (options_.opt_erase) return erase_chip(*run);
  return program_and_verify(*run);
}

}  // namespace mova::c509
