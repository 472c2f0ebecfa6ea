#include "f84/flow.h"

#include <memory>
#include <string>

#include "core/messages.h"
#include "f84/chip_table.h"
#include "f84/f84_run.h"

namespace mova::f84 {

std::string_view Flow::banner_title() const {
  return tr("ＰＩＣ１６Ｆ８４ シリアルポートライター　    Ｖｒ０．０２");
}

void Flow::print_usage(Console& console) const {
  static constexpr std::string_view head[] = {
      // TRANSLATORS: the usage screen's lines; the descriptions of the
      // options begin in one column, and fit within the 50-column rules.
      tr_noop("\n ******* 使用法 ******* \n"),
      tr_noop("C:>movaf84 [ｵﾌﾟｼｮﾝ] [ｵﾌﾟｼｮﾝ] [filename]"),
      "--------------------------------------------------",
      tr_noop("  filename     プログラム書き込み"),
      tr_noop("  /v filename  ヴェリファイチェック"),
      tr_noop("  /r filename  プログラム読みだし"),
      tr_noop("  /e           チップイレーズ"),
      tr_noop("  /a\t     Ｆ８４Ａ モード"),
      tr_noop("  /c\t     Ｃ８４   モード"),
  };
  static constexpr std::string_view tail[] = {
      tr_noop("（デホルトの入力ファイル名は [XXXXXXXX.hex] です）"),
      tr_noop("（！ファイルは カレントディレクトリ 内のみです！）"),
      "--------------------------------------------------",
  };
  for (std::string_view line : head) console.put_line(tr(line));
  // The parts that /p alone chooses, one line each.
  for (const ChipRow* row : chip_rows) {
    if (row == chip_rows[0] || row->option != nullptr) continue;
    console.format(tr("  %-12s %s モード\n"), std::string(row->choosing_option).c_str(),
                   std::string(row->display_name).c_str());
  }
  for (std::string_view line : tail) console.put_line(tr(line));
}

std::span<const ErasedRead> Flow::erased_reads() const {
  const ChipRow& chip = chip_row(options_);
  reads_[0] = {chip.commands.read_program_data, program_masks(Stage::verify).rom};
  reads_[1] = {chip.commands.read_data_memory, 0x00FF};
  return reads_;
}

int Flow::run_operation(Session& session) {
  // The run holds the whole program image by value, so it is kept off the stack and freed on every
  // return path.
  auto run = std::make_unique<F84Run>(session, options_);
  if (options_.opt_read) return read_out(*run);
  if (options_.opt_erase) return erase_chip(*run);
  // Writing and verifying share this path; program_and_verify itself looks at opt_verify.
  return program_and_verify(*run);
}

}  // namespace mova::f84
