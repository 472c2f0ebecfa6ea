// Every chip row of movaf84 through the runs a user makes, on the strict
// simulated chip of the row's name: a full image (every program word, ID
// word, the configuration word and every data EEPROM byte) programmed,
// verified and read out, then the chip erased and its blank check run.
// Whole stdout, stderr and status of each run, the chip image cell by cell
// after the write and after the erase, and the read-out file, against the
// expected files under transcripts/rows/ and images/rows/. A row added to
// the table joins the cases by being a row.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/hex_writer.h"
#include "f84/chip_table.h"
#include "f84/memory_map.h"
#include "tests/f84/f84_blackbox.h"
#include "tests/support/console_capture.h"
#include "tests/support/socket_notes.h"

namespace mova::test::f84 {
namespace {

// A configuration word that sets a field of each kind and leaves every
// protection off, so that the verify stage reads everything back.
std::uint16_t unprotected_word(const mova::f84::ChipRow& row) {
  std::uint16_t word = row.config_unused_bits;
  for (const mova::f84::ConfigField& field : row.config_fields) {
    // The second choice: XT, and the other fields' "off"/"on" flipped from
    // their first value, protection off among them.
    word = static_cast<std::uint16_t>(word | field.choices[1].bits);
  }
  return word;
}

// The file: every cell of every area holds a value told apart from its
// neighbours and from the erased one.
std::string full_image_file(const mova::f84::ChipRow& row) {
  const DeviceLimits limits = mova::f84::limits_of(row);
  auto image = std::make_unique<ProgramImage>();
  init_image(*image, limits);
  for (int a = 0; a <= row.program().last; ++a) {
    image->program_cells[a] = static_cast<std::uint16_t>((a * 0x0123 + 0x0456) & 0x3FFE);
  }
  for (int i = 0; i < 4; ++i) image->config_cells[i] = static_cast<std::uint16_t>(0x5 + i);
  image->config_cells[row.config_word_address - row.config().base] = unprotected_word(row);
  for (int i = 0; i <= row.data().last - row.data().base; ++i) {
    image->data_cells[i] = static_cast<std::uint16_t>((i * 7 + 3) & 0xFF);
  }
  ConsoleCapture writer;
  std::FILE* stream = std::tmpfile();
  EXPECT_NE(stream, nullptr);
  if (stream == nullptr) return "";
  EXPECT_EQ(write_hex_file(stream, *image, limits, writer.console()), 0);
  std::string text;
  std::rewind(stream);
  for (int c = std::fgetc(stream); c != EOF; c = std::fgetc(stream)) text += static_cast<char>(c);
  std::fclose(stream);
  return text;
}

std::vector<std::string> with_row_option(const mova::f84::ChipRow& row,
                                         std::vector<std::string> args) {
  if (!row.choosing_option.empty()) args.insert(args.begin(), std::string(row.choosing_option));
  return args;
}

struct RowRun {
  const char* step;  // the expected files' suffix
  std::vector<std::string> args;
  std::string input;
  bool image_after = false;  // the chip image is compared after this run
};

class Movaf84EveryRow : public testing::TestWithParam<const mova::f84::ChipRow*> {};

TEST_P(Movaf84EveryRow, FullImageProgramVerifyReadOutErase) {
  const mova::f84::ChipRow& row = *GetParam();
  const std::string name(row.name);
  ChipDir dir;
  const std::string file = full_image_file(row);
  dir.write("full.hex", file);

  const RowRun runs[] = {
      {"program", {"full"}, "1\n", true},
      {"verify", {"/v", "full"}, ""},
      {"read", {"/r", "back"}, ""},
      {"erase", {"/e"}, "1\n1\n", true},
      {"blank_verify", {"/v", "full"}, ""},
  };
  for (const RowRun& run : runs) {
    SCOPED_TRACE(run.step);
    const RunResult r = dir.run_on(name, with_row_option(row, run.args), run.input);
    expect_file(r.out, "transcripts/rows/" + name + "_" + run.step + ".txt");
    const std::string step(run.step);
    if (step == "blank_verify") {
      // The erased chip: the first program word differs, and the run says so;
      // that word read erased, as an empty socket's would.
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.err, all_erased_note("movaf84"));
    } else {
      EXPECT_EQ(r.status, 0);
      // A bulk-erased data EEPROM reads 0xFF like the rest: every word the
      // erase's checks read was erased.
      const bool all_erased = step == "erase" && row.erase.data == mova::f84::DataErase::bulk_erase;
      EXPECT_EQ(r.err, all_erased ? all_erased_note("movaf84") : "");
    }
    if (run.image_after) {
      expect_file(dir.read("chip.hex"), "images/rows/" + name + "_" + run.step + ".hex");
    }
  }
  // What was read out is the file, cell for cell (the HEX writer's own
  // layout on both sides).
  EXPECT_EQ(dir.read("back.hex"), file);
}

INSTANTIATE_TEST_SUITE_P(Movaf84, Movaf84EveryRow, testing::ValuesIn(mova::f84::chip_rows),
                         [](const auto& p) { return std::string(p.param->name); });

}  // namespace
}  // namespace mova::test::f84

namespace mova::f84 {
// A row's case prints as the row's name.
inline void PrintTo(const ChipRow* row, std::ostream* os) {
  *os << row->name;
}
}  // namespace mova::f84
