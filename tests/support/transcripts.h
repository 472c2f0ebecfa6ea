// Pieces of the programs' console output that many transcripts begin with.
#pragma once

#include <cstdio>
#include <string>

namespace mova::test {

inline const std::string f84_banner =
    "ＰＩＣ１６Ｆ８４ シリアルポートライター　    Ｖｒ０．０２\n(C) mova contributors\n\n";
inline const std::string c509_banner =
    "ＰＩＣ１２Ｃ５０９ シリアルポートライター　  Ｖｒ０．０２\n(C) mova contributors\n\n";

// What the run prints after reading mova.ini holding timer_base.
inline std::string timer_line(int timer_base) {
  char text[64];
  std::snprintf(text, sizeof text, "タイマー基準値 ------ [ %5d ]\n", timer_base);
  return text;
}

// The timer test's three lines and its prompt, answered.
inline const std::string timer_test_intro =
    "＊ 書き込みタイマーテストモード ＊\n\n"
    "警告：ライターにＰＩＣを絶対にセットしないでください破損します！\n\n"
    "約１０秒で終了すればタイマー設定値はＯＫです。\n\n"
    "テスト実行は １，中止は ０ ---- \n";

inline std::string timer_test_counter() {
  std::string text;
  for (int step = 0; step < 20; ++step) text += "[ " + std::to_string(step / 2) + " ]\r";
  return text;
}

}  // namespace mova::test
