// A chip that exists only here: a 14-bit part with twice the PIC16F84's
// program memory, described by one row of movaf84's table and one of the
// simulator's, and nothing else. movaf84 programs and verifies it whole,
// the words above the 16F84's 1K included.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include "core/hex_writer.h"
#include "f84/f84_run.h"
#include "port/registers.h"
#include "sim/chip_models.h"
#include "sim/pic14.h"
#include "sim/programmer.h"
#include "tests/support/console_capture.h"

namespace mova {
namespace {

constexpr f84::ChipRow test_2k_row = [] {
  f84::ChipRow row = f84::pic16f84_row;
  row.name = "test2k";
  row.areas[0] = f84::program_memory(0x7FF);
  return row;
}();

const sim::Pic14Model test_2k_model = [] {
  sim::Pic14Model model = sim::pic14_model_rows()[0];
  model.name = "test2k";
  model.program_words = 2048;
  return model;
}();

TEST(TestChipRow, ProgramsAndVerifiesThroughBothTables) {
  // The file, written by the HEX writer from the row's own areas.
  ProgramImage file_image;
  const DeviceLimits limits = f84::limits_of(test_2k_row);
  init_image(file_image, limits);
  for (int a = 0; a <= 0x7FF; a += 0x101)
    file_image.program_cells[a] = static_cast<std::uint16_t>(0x1000 + a);
  file_image.program_cells[0x7FF] = 0x2ABC;
  file_image.config_cells[0] = 0x0005;
  file_image.config_cells[7] = 0x3FF9;  // XT oscillator, no code protection
  file_image.data_cells[63] = 0x00A5;
  test::ConsoleCapture writer;
  std::FILE* hex = std::tmpfile();
  ASSERT_NE(hex, nullptr);
  ASSERT_EQ(write_hex_file(hex, file_image, limits, writer.console()), 0);
  std::rewind(hex);

  auto chip = std::make_unique<sim::Pic14>(test_2k_model);
  sim::Pic14& socket = *chip;
  sim::ProgrammerOptions programmer_options;
  std::vector<std::string> messages;
  programmer_options.message = [&](const std::string& line) { messages.push_back(line); };
  sim::Programmer programmer(programmer_options, std::move(chip));
  Registers registers;
  registers.attach(&programmer);
  test::ConsoleCapture capture("1\n");
  Session session(capture.console(), registers, FrameGap::four_bit_delays);
  session.files.hex_stream = hex;  // the session closes it
  f84::RunOptions options;
  options.file_name = "test2k.hex";
  auto run = std::make_unique<f84::F84Run>(session, options, test_2k_row);

  EXPECT_EQ(f84::program_and_verify(*run), 0) << capture.output();
  EXPECT_NE(capture.output().find("code --- [ 2048] step"), std::string::npos) << capture.output();
  registers.attach(nullptr);
  programmer.close();
  EXPECT_TRUE(messages.empty()) << messages.front();

  const std::vector<sim::MemoryArea> memory = socket.memory();
  ASSERT_EQ(memory[0].cells.size(), 2048u);
  for (std::size_t a = 0; a < 2048; ++a) {
    ASSERT_EQ(memory[0].cells[a], file_image.program_cells[a] & 0x3FFF) << std::hex << a;
  }
  EXPECT_EQ(memory[1].cells[0], 0x0005);
  EXPECT_EQ(memory[2].cells[0], 0x3FF9);
  EXPECT_EQ(memory[3].cells[63], 0x00A5);
}

}  // namespace
}  // namespace mova
