// The HEX writer: record lines, whole read-out files compared byte for byte
// with files made apart from this code, the console counter, and write errors.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/hex_writer.h"
#include "tests/support/blackbox.h"
#include "tests/support/console_capture.h"
#include "tests/support/hex_cases.h"
#include "tests/support/refusing_stream.h"

namespace mova {
namespace {

// The text is cut by out_length, so no terminator after the last character is relied on. Addresses
// go in as word addresses and come out doubled, as the file counts bytes: 0x2007 is printed as
// 400E.
std::string record(std::int16_t word_address, std::uint8_t type,
                   const std::vector<std::uint16_t>& words) {
  OutLine line;
  build_hex_record(line, word_address, type, words);
  return std::string(line.out_line, static_cast<std::size_t>(line.out_length));
}

TEST(HexRecord, LinesAsWritten) {
  // The eight words add up to 0x9F0 and the count byte 0x10 makes 0xA00. The low byte is zero, so
  // the checksum is 00 and not 100.
  EXPECT_EQ(record(0, 0, std::vector<std::uint16_t>(8, 0x3FFF)),
            ":10000000FF3FFF3FFF3FFF3FFF3FFF3FFF3FFF3F00");
  // Each word goes out low byte first, so 0x3FF1 becomes F13F. The sum 02+40+0E+00+F1+3F is 0x180,
  // and the two's complement of its low byte is 80.
  EXPECT_EQ(record(0x2007, 0, {0x3FF1}), ":02400E00F13F80");
  EXPECT_EQ(record(0x400, 0, {0x000F, 0x000F, 0x000F, 0x000F}), ":080800000F000F000F000F00B4");
  EXPECT_EQ(record(0xFFF, 0, {0xFFFF}), ":021FFE00FFFFE3");
  EXPECT_EQ(record(0x2138, 0, {0x00AB, 0x00CD, 0x0001, 0, 0, 0, 0, 0x00EF}),
            ":10427000AB00CD0001000000000000000000EF00D6");
  EXPECT_EQ(record(0, 1, {}), ":00000001FF");
}

TEST(HexRecord, ByteToHexIsUpperCaseHighNibbleFirst) {
  const std::pair<std::uint8_t, std::string> cases[] = {
      {0x00, "00"}, {0x09, "09"}, {0x0A, "0A"}, {0xAF, "AF"}, {0xF0, "F0"}, {0xFF, "FF"}};
  for (const auto& [byte, text] : cases) {
    // Filled with x so that the string built below ends after two digits only if byte_to_hex
    // writes the terminator itself.
    char digits[3] = {'x', 'x', 'x'};
    byte_to_hex(byte, digits);
    EXPECT_EQ(std::string(digits), text);
  }
}

TEST(HexRecord, OutLineHoldsAtMost254Characters) {
  OutLine line;
  for (int i = 0; i < 254; ++i) ASSERT_EQ(append_out_char(line, 'x'), 0);
  // A refused character returns 1 and leaves both the length and the last stored character
  // unchanged.
  EXPECT_EQ(append_out_char(line, 'y'), 1);
  EXPECT_EQ(line.out_length, 254);
  EXPECT_EQ(line.out_line[253], 'x');
}

// Images whose every cell differs from its neighbours, so that a word put in
// the wrong place, the wrong byte order or a skipped cell shows in the file.
// The expected files were made from the same patterns by a separate program.
void fill_f84(ProgramImage& image) {
  // Every 37th cell, from cell 0 on, stays 0xFFFF, so blank words also occur inside otherwise full
  // records. The others are cut to 14 bits: cell 1 is 0x0164, cell 2 is 0x0287.
  for (int i = 0; i < 0x400; ++i) {
    image.program_cells[i] =
        i % 37 == 0 ? 0xFFFF : static_cast<std::uint16_t>((i * 0x0123 + 0x0041) & 0x3FFF);
  }
  // Set after the loop, which would overwrite it. A writer that masked to 14 bits would put 0x3EEF
  // in the file.
  image.program_cells[5] = 0xBEEF;  // written unmasked
  // Cells 4 to 6 hold 0x1111 because the file skips them: the records go from the four words at
  // 0x2000 straight to the word at 0x2007, which is index 7 here.
  const std::uint16_t config[8] = {1, 2, 3, 0xF, 0x1111, 0x1111, 0x1111, 0x3FF1};
  std::copy(std::begin(config), std::end(config), image.config_cells);
  for (int i = 0; i < 64; ++i) image.data_cells[i] = static_cast<std::uint16_t>((i * 3) & 0xFF);
  image.data_cells[10] = 0xFFFF;
  image.data_cells[64] = 0x2222;  // beyond the chip's 64 bytes: never written
}

void fill_c509(ProgramImage& image, int last) {
  for (int i = 0; i <= last; ++i) {
    image.program_cells[i] = static_cast<std::uint16_t>((i * 0x51 + 7) & 0xFFF);
  }
  // These cells are set after the loop so that the pattern does not replace them. The last program
  // cell gets a value of its own, which makes a file ending one word early or late differ from the
  // fixture.
  image.program_cells[last] = 0x0C25;
  image.program_cells[3] = 0xFFFF;
  image.program_cells[last + 1] = 0x3333;  // beyond program memory: never written
  for (int i = 0; i < 4; ++i) image.config_cells[i] = 0x000F;
  // Here the configuration word has its own field, while fill_f84 keeps it in config_cells[7].
  image.config_word = 0x0FEE;
}

struct Written {
  int result;
  std::string file;
  std::string console;
};

Written write_to_temporary_file(const ProgramImage& image, const DeviceLimits& limits) {
  test::ConsoleCapture capture;
  std::FILE* stream = std::tmpfile();
  Written written{};
  // write_hex_file leaves the stream open whatever it returns, so rewinding and closing are done
  // here.
  written.result = write_hex_file(stream, image, limits, capture.console());
  // A stream that was just written must be repositioned or flushed before it is read; rewind does
  // both. The reading has to finish before fclose, which deletes the temporary file.
  std::rewind(stream);
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, stream)) > 0) written.file.append(buffer, n);
  std::fclose(stream);
  written.console = capture.output();
  return written;
}

TEST(WriteHexFile, WholeReadOutFiles) {
  struct Case {
    const char* fixture;
    DeviceLimits limits;
    int lines;
  };
  for (const Case& c : {Case{"pic16f84.hex", f84::limits_of(f84::pic16f84_row), 139},
                        Case{"pic12c509.hex", c509::limits_of(c509::pic12c509_row), 131},
                        Case{"pic12c508.hex", c509::limits_of(c509::pic12c508_row), 67}}) {
    SCOPED_TRACE(c.fixture);
    ProgramImage image;
    init_image(image, c.limits);
    if (c.limits.areas.back().cells == ImageCells::data) {
      fill_f84(image);
    } else {
      fill_c509(image, c.limits.program_last);
    }
    const Written written = write_to_temporary_file(image, c.limits);
    EXPECT_EQ(written.result, 0);
    EXPECT_EQ(written.file, test::test_file(std::string("core/fixtures/readout/") + c.fixture));
    EXPECT_EQ(written.console, test::writer_console(c.lines));
  }
}

TEST(WriteHexFile, ErasedImageIsWrittenInFull) {
  ProgramImage image;
  init_image(image, f84::limits_of(f84::pic16f84_row));
  const Written written = write_to_temporary_file(image, f84::limits_of(f84::pic16f84_row));
  ASSERT_EQ(written.result, 0);
  EXPECT_EQ(written.file.substr(0, 45), ":10000000FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF00\r\n");
  EXPECT_NE(written.file.find("\r\n:08400000FFFFFFFFFFFFFFFFC0\r\n:02400E00FFFFB2\r\n"),
            std::string::npos);
  EXPECT_EQ(written.file.substr(written.file.size() - 13), ":00000001FF\r\n");
}

TEST(WriteHexFile, FailureOnTheFirstLineStopsAtOnce) {
  std::FILE* stream = test::open_refusing_stream();
  ASSERT_NE(stream, nullptr);
  test::ConsoleCapture capture;
  ProgramImage image;
  init_image(image, f84::limits_of(f84::pic16f84_row));
  EXPECT_EQ(write_hex_file(stream, image, f84::limits_of(f84::pic16f84_row), capture.console()), 1);
  EXPECT_EQ(capture.output(), "\nプログラムデータファイル作成\nファイルライトエラー！\n");
  std::fclose(stream);
}

TEST(WriteHexFile, FailureThatShowsOnlyWhenFlushedIsStillAFailure) {
  // A buffer large enough for the whole file: every line is taken, and the
  // stream refuses the data only when it is flushed at the end.
  static char buffer[1 << 16];
  std::FILE* stream = test::open_refusing_stream(buffer, sizeof buffer);
  ASSERT_NE(stream, nullptr);
  test::ConsoleCapture capture;
  ProgramImage image;
  init_image(image, f84::limits_of(f84::pic16f84_row));
  EXPECT_EQ(write_hex_file(stream, image, f84::limits_of(f84::pic16f84_row), capture.console()), 1);
  EXPECT_EQ(capture.output(), test::writer_console(139) + "ファイルライトエラー！\n");
  std::fclose(stream);
}

}  // namespace
}  // namespace mova
