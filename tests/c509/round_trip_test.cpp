// Programming a new chip, verifying it and reading it back, on both models,
// and where the oscillator calibration word comes from.
#include <gtest/gtest.h>

#include <string>

#include "tests/c509/c509_blackbox.h"
#include "tests/support/socket_notes.h"

namespace mova::test::c509 {
namespace {

struct Model {
  std::string chip;     // simulator model
  std::string option;   // "/8" for the 12C508, else none
  std::string suffix;   // of the fixture and expected files
  MisreadClue mode;
};

// /p with the part's name chooses the same as /8, with or without "pic".
const Model models[] = {{"pic12c509", "", "509", c509_mode},
                        {"pic12c508", "/8", "508", c508_mode},
                        {"pic12c508", "/p12c508", "508", c508_mode},
                        {"pic12c509", "/pPIC12C509", "509", c509_mode}};

std::vector<std::string> with_mode(const Model& model, std::vector<std::string> args) {
  if (!model.option.empty()) args.insert(args.begin(), model.option);
  return args;
}

// The file's calibration word is absent: the chip keeps its own. The chip
// then verifies against the file and reads back into a new file.
TEST(Mova509RoundTrip, ProgramVerifyAndReadBack) {
  for (const Model& model : models) {
    SCOPED_TRACE(model.chip + " " + model.option);
    ChipDir dir;
    dir.put("prog" + model.suffix + ".hex", "prog.hex");

    const RunResult program = dir.run_on(model.chip, with_mode(model, {"prog"}), "1\n");
    EXPECT_EQ(program.out, transcript("program" + model.suffix + ".txt"));
    EXPECT_EQ(program.err, "");
    EXPECT_EQ(program.status, 0);
    EXPECT_EQ(dir.read("chip.img"), expected_image("programmed" + model.suffix + ".img"));

    const RunResult verify = dir.run_on(model.chip, with_mode(model, {"/v", "prog"}));
    EXPECT_EQ(verify.out, transcript("verify" + model.suffix + ".txt"));
    EXPECT_EQ(verify.status, 0);

    const RunResult read = dir.run_on(model.chip, with_mode(model, {"/r", "out"}));
    EXPECT_EQ(read.out, transcript("read" + model.suffix + ".txt"));
    EXPECT_EQ(read.err, "");
    EXPECT_EQ(read.status, 0);
    EXPECT_EQ(dir.read("out.hex"), expected_image("programmed" + model.suffix + ".img"));
    EXPECT_EQ(dir.read("chip.img"), expected_image("programmed" + model.suffix + ".img"));
  }
}

// A chip whose calibration word is erased (osccal=0xFFF, a windowed part)
// reads like an empty socket or a 508 in 509 mode: a burn stops before the
// write prompt, even when the file gives the word, with the file's warning
// shown and nothing written. The /c value goes in, with a longer warning
// when the file gave one too; verifying prints no warning.
TEST(Mova509RoundTrip, CalibrationWordFromTheFileOrTheCommandLine) {
  for (const Model& model : models) {
    SCOPED_TRACE(model.chip + " " + model.option);
    const std::string osccal = "osccal=0xFFF";
    const std::string erased_note = calibration_erased_note(model.mode);
    {
      ChipDir dir;
      dir.put("cal" + model.suffix + ".hex", "cal.hex");
      const RunResult stopped = dir.run_on(model.chip, with_mode(model, {"cal"}), "0\n", osccal);
      EXPECT_EQ(stopped.out, transcript("cal_from_file" + model.suffix + ".txt") + erased_prompt);
      EXPECT_EQ(stopped.err, erased_note + burn_stopped_note(model.mode));
      EXPECT_EQ(stopped.status, 1);
      EXPECT_EQ(dir.read("chip.img"), expected_image("cal_erased" + model.suffix + ".img"));

      // The file's own word, given with /c, once the user has confirmed.
      const RunResult program =
          dir.run_on(model.chip, with_mode(model, {"/cC40", "cal"}), "1\n1\n", osccal);
      EXPECT_EQ(program.err, erased_note);
      EXPECT_EQ(program.status, 0);
      EXPECT_EQ(dir.read("chip.img"), expected_image("cal_from_file" + model.suffix + ".img"));

      const RunResult verify = dir.run_on(model.chip, with_mode(model, {"/v", "cal"}), "", osccal);
      EXPECT_EQ(verify.out, transcript("cal_verify" + model.suffix + ".txt"));
      EXPECT_EQ(verify.err, "");
      EXPECT_EQ(verify.status, 0);
    }
    {
      ChipDir dir;
      dir.put("cal" + model.suffix + ".hex", "cal.hex");
      const RunResult program =
          dir.run_on(model.chip, with_mode(model, {"/cC25", "cal"}), "1\n1\n", osccal);
      EXPECT_EQ(program.out, transcript("cal_replaced" + model.suffix + ".txt"));
      EXPECT_EQ(program.err, erased_note);
      EXPECT_EQ(program.status, 0);
      EXPECT_EQ(dir.read("chip.img"), expected_image("cal_replaced" + model.suffix + ".img"));
    }
  }
}

}  // namespace
}  // namespace mova::test::c509
