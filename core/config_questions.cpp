/*
 * Composes a configuration word from numbered answers by OR-ing the bits of the chosen entries.
 * ask_config_word repeats whole passes of ask_pass until one is valid and its displayed word is
 * confirmed; the end of input leaves both functions at once.
 */
#include "core/config_questions.h"

#include "core/confirm.h"
#include "core/messages.h"

namespace mova {

namespace {

enum class PassResult { valid, invalid, ended };

PassResult ask_pass(Console& console, std::span<const ConfigQuestion> questions,
                    std::uint16_t& word) {
  // A repeated pass starts from zero, so no bits of a rejected one survive.
  word = 0;
  bool valid = true;
  for (const ConfigQuestion& question : questions) {
    console.print(tr(question.lead));
    console.print(tr(question.prompt));
    const Answer answer = console.read_answer();
    if (answer.kind == AnswerKind::end_of_input) return PassResult::ended;
    // A bad answer spoils the pass, but the remaining questions are still asked.
    if (answer.kind == AnswerKind::not_a_number || answer.value >= question.choices) {
      valid = false;
    } else if (answer.value > 0) {
      // The index runs from 1 to choices - 1, so choices may be at most 4, the size of bits.
      word = static_cast<std::uint16_t>(word | question.bits[static_cast<std::size_t>(answer.value)]);
    }
  }
  return valid ? PassResult::valid : PassResult::invalid;
}

}  // namespace

std::optional<std::uint16_t> ask_config_word(
    Console& console, std::span<const ConfigQuestion> questions,
    const std::function<void(Console&, std::uint16_t)>& print_config_word) {
  while (true) {
    console.put_line(tr("\n＊＊　コンフィグレーション設定　＊＊\n"));
    std::uint16_t word = 0;
    const PassResult pass = ask_pass(console, questions, word);
    if (pass == PassResult::ended) return std::nullopt;
    if (pass == PassResult::invalid) continue;
    console.put_line(tr("\nコンフィグレーションの設定は以下のようになっています\n"));
    print_config_word(console, word);
    const Answer answer = confirm_answer(console, tr("ＯＫならば １，再設定は ０ ---- "));
    if (answer.kind == AnswerKind::end_of_input) return std::nullopt;
    // Any other answer, a non-number included, starts again at the first question.
    if (answer.is(1)) return word;
  }
}

}  // namespace mova
