// The lines on stderr by which the programs tell what is, or is not, in the
// socket, as the C locale shows them.
#pragma once

#include <string>

namespace mova::test {

inline std::string all_erased_note(const std::string& program) {
  return program +
         ": 読み出したワードはすべて消去状態でした：空のソケットも消去済みのチップと同じに読めます\n";
}

// mova509: the calibration word of the mode reads 0xFFF; a burn asks
// before it goes on, and stops with the second line unless told 1.
struct MisreadClue {
  std::string address;  // of the calibration word
  std::string clue;     // the family's other size, read in this mode
  std::string fix;
};
inline const MisreadClue c509_mode{"0x3FF", "/8 なしで読んだ PIC12C508",
                                   "PIC12C508 なら /8 を付けてください"};
inline const MisreadClue c508_mode{"0x1FF", "/8 付きで読んだ PIC12C509",
                                   "PIC12C509 なら /8 を外してください"};
inline std::string calibration_erased_note(const MisreadClue& mode = c509_mode) {
  return "mova509: 校正値ワード（" + mode.address + " 番地）が 0xFFF（消去状態）です：ソケットが空か、" +
         mode.clue + " か、校正値ごと消去した窓付きの品です\n";
}
inline std::string burn_stopped_note(const MisreadClue& mode = c509_mode) {
  return "mova509: 何も書き込まずに中止しました：ソケットのチップを確かめてください（" + mode.fix +
         "）\n";
}
inline const std::string erased_prompt =
    "校正値ワードが消去状態です。このまま書き込むには １，中止は ０ ---- \n";

// movaf84: what the device ID at 0x2006 tells.
inline const std::string no_device_id_note =
    "movaf84: /a：デバイスＩＤが読めません（0x3FFF）：ソケットが空か、ＩＤのないチップです"
    "（PIC16F84 と PIC16C84 にはＩＤがなく、/a なしのモードで書き込みます）。何もせずに終了します\n";
inline std::string other_device_id_note(const std::string& id) {
  return "movaf84: /a：デバイスＩＤ " + id +
         " は PIC16F84A のもの（0x0560～0x057F）ではありません。何もせずに終了します\n";
}
inline std::string f84a_without_a_note(const std::string& id = "0x0562") {
  return "movaf84: チップは PIC16F84A のデバイスＩＤ " + id +
         " を返しました：/a ならその専用の速い書き込みサイクルで書き込みます\n";
}

// movaf84: a chip that answers with the ID of a part erased another way.
inline std::string other_chip_note(const std::string& chip, const std::string& id,
                                   const std::string& option) {
  return "movaf84: チップは " + chip + " です（デバイスＩＤ " + id + "）：" + option +
         " で選んでください。何もせずに終了します\n";
}

}  // namespace mova::test
