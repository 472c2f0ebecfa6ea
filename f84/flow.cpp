#include "f84/flow.h"

#include <memory>

#include "f84/f84_run.h"

namespace mova::f84 {

std::string_view Flow::banner_title() const {
  return "ＰＩＣ１６Ｆ８４ シリアルポートライター　    Ｖｒ０．０２";
}

void Flow::print_usage(Console& console) const {
  static constexpr std::string_view lines[] = {
      "\n ******* 使用法 ******* \n",
      "C:>movaf84 [ｵﾌﾟｼｮﾝ] [ｵﾌﾟｼｮﾝ] [filename]",
      "--------------------------------------------------",
      "  filename     プログラム書き込み",
      "  /v filename  ヴェリファイチェック",
      "  /r filename  プログラム読みだし",
      "  /e           チップイレーズ",
      "  /a\t     Ｆ８４Ａ モード",
      "  /c\t     Ｃ８４   モード",
      "（デホルトの入力ファイル名は [XXXXXXXX.hex] です）",
      "（！ファイルは カレントディレクトリ 内のみです！）",
      "--------------------------------------------------",
  };
  for (std::string_view line : lines) console.put_line(line);
}

int Flow::run_operation(Session& session) {
  auto run = std::make_unique<F84Run>(session, options_);
  if (options_.opt_read) return read_out(*run);
  if (options_.opt_erase) return erase_chip(*run);
  return program_and_verify(*run);
}

}  // namespace mova::f84
