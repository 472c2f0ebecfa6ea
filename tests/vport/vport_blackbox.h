// Runs under mova-vport: the built programs, or the hand-driven probe, with
// the virtual port around them, in a scratch directory with mova.ini.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "tests/f84/hex_words.h"
#include "tests/support/blackbox.h"

namespace mova::test::vport {

inline std::string vport_path() {
  return MOVA_VPORT_PATH;
}
inline std::string probe_path() {
  return MOVA_PORT_PROBE_PATH;
}
inline constexpr const char* port_path = "/dev/ttyMOVA0";

// mova-vport OPTIONS -- the program's run.
inline RunSpec under_vport(std::vector<std::string> options, RunSpec program) {
  RunSpec spec = std::move(program);
  options.push_back("--");
  options.push_back(spec.program);
  options.insert(options.end(), spec.args.begin(), spec.args.end());
  spec.program = vport_path();
  spec.args = std::move(options);
  return spec;
}

// The probe on the virtual port, step by step.
inline RunSpec probe(std::vector<std::string> steps, const std::string& path = port_path) {
  RunSpec spec;
  spec.program = probe_path();
  spec.args = {path};
  spec.args.insert(spec.args.end(), steps.begin(), steps.end());
  return spec;
}

// The closing line of a run with no redundant call beyond the backend's
// three opening and closing steps, no violation and, on the wall clock, any
// time: what a program that keeps to the protocol leaves on stderr.
inline void expect_clean_summary(const std::string& err, bool virtual_clock) {
  static const std::regex line(
      "mova-vport: ([0-9]+) modem-control calls?, ([0-9]+) line changes? \\(by ([0-9]+) calls?\\), "
      "([0-9]+) line reads?, [0-9]+ us with the port open, 0 protocol violations"
      "(, virtual clock \\(sleeps asked for [0-9]+ us\\))?\n");
  std::smatch match;
  ASSERT_TRUE(std::regex_match(err, match, line)) << err;
  EXPECT_EQ(match[5].matched, virtual_clock) << err;
  // The serial backend turns the break off as it opens the port, and the
  // break and the lines off as it closes it, whatever their state: three
  // calls that change nothing. Every other call changes a line or reads one.
  EXPECT_EQ(std::stoull(match[1]), std::stoull(match[3]) + std::stoull(match[4]) + 3) << err;
  EXPECT_GE(std::stoull(match[2]), std::stoull(match[3])) << err;
}

// Texts with times of the virtual clock in them. Under the sanitizers their
// runtime reads the clock itself now and then (its allocator's
// bookkeeping), and every read moves the virtual clock on: there the times
// are left out of the comparison, everything else is compared whole.
inline void expect_timed_text(const std::string& actual, const std::string& expected) {
#ifdef MOVA_SANITIZED
  static const std::regex time("[0-9]+ us|elapsed: [0-9]+");
  EXPECT_EQ(std::regex_replace(actual, time, "T"), std::regex_replace(expected, time, "T"));
#else
  EXPECT_EQ(actual, expected);
#endif
}

// Where two long texts part, with a little of each from there.
inline std::string first_difference(const std::string& a, const std::string& b) {
  std::size_t at = 0;
  while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
  return "differ at byte " + std::to_string(at) + ": \"" + a.substr(at, 80) + "\" against \"" +
         b.substr(at, 80) + "\"";
}

// An INHX8M file: records of up to eight words from the given word address.
inline std::string hex_records(std::uint32_t address, const std::vector<std::uint16_t>& words) {
  std::string text;
  for (std::size_t first = 0; first < words.size(); first += 8) {
    const std::size_t count = std::min<std::size_t>(8, words.size() - first);
    const std::uint32_t byte_address = 2 * (address + static_cast<std::uint32_t>(first));
    unsigned sum = static_cast<unsigned>(2 * count + (byte_address >> 8) + (byte_address & 0xFF));
    char field[64];
    std::snprintf(field, sizeof field, ":%02X%04X00", static_cast<unsigned>(2 * count),
                  byte_address);
    text += field;
    for (std::size_t i = 0; i < count; ++i) {
      const std::uint16_t w = words[first + i];
      std::snprintf(field, sizeof field, "%02X%02X", w & 0xFF, w >> 8);
      text += field;
      sum += (w & 0xFFu) + (w >> 8);
    }
    std::snprintf(field, sizeof field, "%02X\r\n", (256 - sum % 256) % 256);
    text += field;
  }
  return text;
}

// Every cell of a PIC16F84 different: 1024 program words, the four ID words,
// the configuration word (XT, code protection off) and 64 data EEPROM bytes.
inline std::string full_f84_hex() {
  std::vector<std::uint16_t> program, data;
  for (std::uint16_t a = 0; a < 1024; ++a)
    program.push_back(static_cast<std::uint16_t>((a * 37 + 5) % 16384));
  for (std::uint16_t i = 0; i < 64; ++i)
    data.push_back(static_cast<std::uint16_t>((i * 7 + 3) % 256));
  return hex_records(0, program) + hex_records(0x2000, {1, 2, 3, 4}) +
         hex_records(0x2007, {0x3FF1}) + hex_records(0x2100, data) + ":00000001FF\r\n";
}

// A PIC12C509 in full but for its calibration word: 1023 program words, the
// ID words and the configuration word (internal RC, watchdog on, no protection).
inline std::string full_c509_hex() {
  std::vector<std::uint16_t> program;
  for (std::uint16_t a = 0; a < 1023; ++a)
    program.push_back(static_cast<std::uint16_t>((a * 37 + 5) % 4096));
  return hex_records(0, program) + hex_records(0x400, {1, 2, 3, 4}) + hex_records(0xFFF, {0xFEE}) +
         ":00000001FF\r\n";
}

// The probe's steps that write 0x1234 into the first program word of a
// PIC16F84 by hand and read it back: "fetch: 0x1234" when it took.
inline std::vector<std::string> one_word_written() {
  return {"enter", "cmd:2", "load:0x1234", "cmd:8", "nanosleep:10000", "cmd:4", "fetch"};
}

// A PIC16F84 image, cell by cell: blank but for the words given.
inline void expect_f84_image(const std::string& text,
                             const std::map<int, std::uint16_t>& written) {
  const std::map<int, std::uint16_t> cells = f84::hex_words(text);
  EXPECT_EQ(cells.size(), 1024u + 4 + 1 + 64) << "the image holds every cell";
  for (const auto& [address, word] : cells) {
    const auto it = written.find(address);
    const std::uint16_t expected =
        it != written.end() ? it->second : address >= 0x2100 ? 0xFF : 0x3FFF;
    EXPECT_EQ(word, expected) << "cell " << std::hex << address;
  }
}

// One run of a whole-chip scenario: the arguments and what the user types.
struct ChipStep {
  std::vector<std::string> args;
  std::string input;
};

// A full image written, verified, read out into back.hex, then the chip
// erased (movaf84) or blank-checked (mova509), the prompts answered yes.
inline std::vector<ChipStep> full_chip_steps() {
  return {{{"full"}, "1\n"}, {{"/v", "full"}, ""}, {{"/r", "back"}, ""}, {{"/e"}, "1\n1\n"}};
}

// A scratch directory with mova.ini ("100").
class VportDir : public Scratch {
 public:
  VportDir() { write("mova.ini", "100\r\n"); }
};

}  // namespace mova::test::vport
