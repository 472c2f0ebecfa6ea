/*
 * Backs a Console with two temporary files shared by descriptor: answers are written to one
 * beforehand, and output is read back from the other.
 */
#include "tests/support/console_capture.h"

#include <stdexcept>

namespace mova::test {

namespace {

std::FILE* temporary_file(const std::string& content) {
  std::FILE* file = std::tmpfile();
  if (file == nullptr) throw std::runtime_error("tmpfile failed");
  std::fwrite(content.data(), 1, content.size(), file);
  // The Console gets only the descriptor, so the text must leave the stdio buffer.
  std::fflush(file);
  std::rewind(file);
  return file;
}

}  // namespace

ConsoleCapture::ConsoleCapture(const std::string& input)
    : out_(temporary_file("")),
      in_(temporary_file(input)),
      console_(std::make_unique<Console>(fileno(out_), fileno(in_), Console::Encoding::utf8)) {}

ConsoleCapture::~ConsoleCapture() {
  // The Console goes first, while its descriptors are still open.
  console_.reset();
  std::fclose(out_);
  std::fclose(in_);
}

std::string ConsoleCapture::output() {
  console_->flush();
  std::string text;
  std::rewind(out_);
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, out_)) > 0) text.append(buffer, n);
  // Leaves the shared offset at the end, so later output is appended.
  std::fseek(out_, 0, SEEK_END);
  return text;
}

HexInputSession::HexInputSession(const std::string& hex_text, const std::string& input)
    : capture(input), session(capture.console(), port, FrameGap::four_bit_delays) {
  session.files.hex_stream = temporary_file(hex_text);
}

}  // namespace mova::test
