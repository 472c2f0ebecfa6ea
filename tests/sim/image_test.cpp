// The file that keeps a simulated chip between runs: its text, its
// checks, its lock, and that it is always whole.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/frames.h"
#include "core/run_stop.h"
#include "sim/image_file.h"
#include "sim/image_hex.h"
#include "tests/app/backend_bench.h"
#include "tests/sim/sim_bench.h"
#include "tests/support/blackbox.h"
#include "tests/support/case_name.h"

namespace mova::test {
namespace {

using test::PrintTo;

// Builds a port string that keeps the chip in chip.hex of the given scratch directory. The tail is
// appended untouched, so it has to bring its own comma, as ",strict" does. Equal arguments give an
// equal string, which lets a test reopen the same file and also expect the string back in an error
// text.
std::string image_port(const std::string& model, const Scratch& dir, const std::string& more = "") {
  return "sim:chip=" + model + ",image=" + dir.file("chip.hex").string() + more;
}

// Pairs a model with the image a new chip of it must give. The three 14-bit models share one
// fixture, so their blank images have to be the same byte for byte.
struct BlankCase {
  const char* model;
  const char* fixture;
};

// GoogleTest finds this by argument type and uses it to print the parameter; without it the struct
// would show up as raw bytes.
void PrintTo(const BlankCase& c, std::ostream* out) { *out << c.model << " as " << c.fixture; }

class BlankImage : public ::testing::TestWithParam<BlankCase> {};

// The fixtures were written by hand from the layout: every area in full,
// 8 words a record, the calibration word 0x0C40 last in 12-bit program memory.
TEST_P(BlankImage, IsWrittenForANewChip) {
  // Declared before the port, so it is destroyed after it and the directory object outlives the
  // run that uses it.
  Scratch dir;
  BackendBench port(image_port(GetParam().model, dir));
  ASSERT_TRUE(port.backend) << port.error;
  const std::string expected = test_file(std::string("sim/images/") + GetParam().fixture);
  EXPECT_EQ(dir.read("chip.hex"), expected) << "made at once, so the run holds its lock";
  port.close();
  // Closing a run that programmed nothing must leave the same bytes as opening it did.
  EXPECT_EQ(dir.read("chip.hex"), expected);
  // The directory listing is compared whole, so a temporary or lock file left beside the image
  // fails the test.
  EXPECT_EQ(dir.files(), std::vector<std::string>{"chip.hex"});
}

// The model name serves as test name, which works because no model is listed twice and GoogleTest
// wants unique names of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Image, BlankImage,
                         ::testing::Values(BlankCase{"pic16f84", "blank_14bit.hex"},
                                           BlankCase{"pic16f84a", "blank_14bit.hex"},
                                           BlankCase{"pic16c84", "blank_14bit.hex"},
                                           BlankCase{"pic12c508", "blank_pic12c508.hex"},
                                           BlankCase{"pic12c509", "blank_pic12c509.hex"}),
                         [](const auto& p) { return std::string(p.param.model); });

TEST(Image, KeepsWhatOneRunWroteForTheNext) {
  Scratch dir;
  {
    // This run is not closed by hand: it ends when the block does, and its destructor has to have
    // the file written before the text is read below.
    BackendBench run(image_port("pic16f84", dir));
    ASSERT_TRUE(run.backend) << run.error;
    enter_program_mode(run.hw);
    load_word(run.hw, 2, 0x2806);
    send_command(run.hw, 8);
    wait_10ms(run.hw);
    // Command 3 loads a data memory byte, so this cycle writes EEPROM byte 0 although the address
    // is the same 0 as for the program word before it.
    load_word(run.hw, 3, 0x5A);
    send_command(run.hw, 8);
    wait_10ms(run.hw);
    // Command 0 moves the address to 0x2000 and loads the latch as well, so the next cycle writes
    // the first ID word. It comes last because the address has then left program memory.
    load_word(run.hw, 0, 0x0001);
    send_command(run.hw, 8);
    wait_10ms(run.hw);
    lines_off(run.hw);
  }
  const std::string text = dir.read("chip.hex");
  // The first record is 45 characters with its CR LF. Words go low byte first, so 0x2806 appears
  // as 0628. The bytes before the checksum add up to 0x8F0, and the two's complement of 0xF0 gives
  // the closing 10.
  EXPECT_EQ(text.substr(0, 45), ":100000000628FF3FFF3FFF3FFF3FFF3FFF3FFF3F10\r\n");
  BackendBench next(image_port("pic16f84", dir));
  ASSERT_TRUE(next.backend) << next.error;
  enter_program_mode(next.hw);
  EXPECT_EQ(read_word(next.hw, 4), 0x2806u);
  EXPECT_EQ(read_word(next.hw, 5), 0x5Au);
  // Used here just to reach 0x2000: the 0x3FFF stays in the latch because no cycle command
  // follows.
  load_word(next.hw, 0, 0x3FFF);
  EXPECT_EQ(read_word(next.hw, 4), 0x0001u);
  lines_off(next.hw);
  next.close();
  // The second run only read, so closing it has to give back the text of the first one exactly.
  EXPECT_EQ(dir.read("chip.hex"), text);
}

TEST(Image, TextRoundTripsEveryCell) {
  for (const char* model : {"pic16f84a", "pic12c509"}) {
    auto written = new_chip(model);
    // A fixed start value makes the cell contents the same in each run of the test, so a failure
    // can be repeated.
    std::uint16_t seed = 0x1234;
    for (const sim::MemoryArea& area : written->memory()) {
      for (std::uint16_t& cell : area.cells) {
        // The sequence runs on from one area to the next, so the areas do not get the same
        // pattern. From 0x1234 the first step is 4660 * 75 + 74 = 349574, which the cast cuts to
        // 21894, or 0x5586.
        seed = static_cast<std::uint16_t>(seed * 75 + 74);
        // The remainder keeps the value within what the cell takes, its maximum included: with a
        // limit of 0x3FFF, 0x5586 becomes 0x1586. A wider value would be refused by the parser.
        cell = static_cast<std::uint16_t>(seed % (area.max_value + 1u));
      }
    }
    const std::string text = sim::format_image_hex(written->memory());
    auto read = new_chip(model);
    std::string error;
    ASSERT_TRUE(sim::parse_image_hex(text, read->memory(), error)) << error;
    EXPECT_EQ(sim::format_image_hex(read->memory()), text);
    // Equal texts alone would not prove much: a value dropped by the formatter would be missing
    // from both. The cells are therefore compared directly as well, area by area, relying on two
    // chips of one model listing their areas in the same order.
    const auto a = written->memory();
    const auto b = read->memory();
    for (std::size_t i = 0; i < a.size(); ++i) {
      EXPECT_TRUE(std::equal(a[i].cells.begin(), a[i].cells.end(), b[i].cells.begin())) << model;
    }
  }
}

// One way to break a good image. The fixture may belong to another model than the one opened, and
// the last field is the exact end of the error message, line number included.
struct MalformedCase {
  const char* name;
  const char* model;
  const char* fixture;
  std::function<std::string(std::string)> spoil;
  const char* why;
};

// Swaps one line, counted from 1, for other text. The old CR LF goes too, so the new text must
// bring its own, and an empty one deletes the line. The text must have that many CR LF lines,
// since the search results are used unchecked.
std::string replace_line(std::string text, int line, const std::string& with) {
  std::size_t start = 0;
  for (int i = 1; i < line; ++i) start = text.find("\r\n", start) + 2;
  const std::size_t end = text.find("\r\n", start) + 2;
  return text.replace(start, end - start, with);
}

class Malformed : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(Malformed, IsRefusedAndLeftAsItWas) {
  const MalformedCase& c = GetParam();
  Scratch dir;
  const std::string text = c.spoil(test_file(std::string("sim/images/") + c.fixture));
  dir.write("chip.hex", text);
  BackendBench port(image_port(c.model, dir));
  EXPECT_FALSE(port.backend);
  // The whole message is compared, so the port string, the file path, the model and the reason
  // must all be there in this order.
  EXPECT_EQ(port.error, "MOVA_PORT=" + image_port(c.model, dir) + ": the chip image " +
                            dir.file("chip.hex").string() + " does not hold a " + c.model + ": " +
                            c.why);
  // A refused file has to survive untouched, as it may be the user's only copy of that chip.
  EXPECT_EQ(dir.read("chip.hex"), text);
  EXPECT_EQ(dir.files(), std::vector<std::string>{"chip.hex"});
}

INSTANTIATE_TEST_SUITE_P(
    Image, Malformed,
    ::testing::Values(
        MalformedCase{"empty", "pic16f84", "blank_14bit.hex", [](std::string) { return ""; },
                      "line 1: the end record :00000001FF is missing"},
        MalformedCase{"not_hex", "pic16f84", "blank_14bit.hex",
                      [](std::string) { return "hello\r\n"; }, "line 1: does not begin with ':'"},
        MalformedCase{"bare_line_feeds", "pic12c508", "blank_pic12c508.hex",
                      [](std::string text) {
                        // Erasing one character at the found position removes the CR and keeps the
                        // LF. The loop ends once no CR LF pair is left.
                        for (std::size_t at; (at = text.find("\r\n")) != std::string::npos;) {
                          text.erase(at, 1);
                        }
                        return text;
                      },
                      "line 1: does not end in CR LF"},
        MalformedCase{"wrong_checksum", "pic16f84", "blank_14bit.hex",
                      [](std::string text) {
                        // The address and data are those of the true third record, whose bytes add
                        // up to 0xA20 and so call for checksum E0. Only the 69 is wrong, which
                        // keeps other checks from firing first.
                        return replace_line(text, 3,
                                            ":10002000FF3FFF3FFF3FFF3FFF3FFF3FFF3FFF3F69\r\n");
                      },
                      "line 3: has a wrong checksum"},
        MalformedCase{"short_count", "pic16f84", "blank_14bit.hex",
                      [](std::string text) { return replace_line(text, 1, ":0F000000FF3FFF\r\n"); },
                      "line 1: has a byte count that does not match its length"},
        MalformedCase{"bad_digit", "pic16f84", "blank_14bit.hex",
                      [](std::string text) { return replace_line(text, 1, ":02000000FG3F80\r\n"); },
                      "line 1: holds a character that is not a hex digit"},
        MalformedCase{"extended_address", "pic16f84", "blank_14bit.hex",
                      [](std::string text) { return ":020000040000FA\r\n" + text; },
                      "line 1: has record type 04, not used in a chip image"},
        MalformedCase{"odd_address", "pic16f84", "blank_14bit.hex",
                      [](std::string text) { return replace_line(text, 1, ":020001000000FD\r\n"); },
                      "line 1: does not hold whole 16-bit words"},
        MalformedCase{"given_twice", "pic16f84", "blank_14bit.hex",
                      [](std::string text) { return replace_line(text, 2, text.substr(0, 45)); },
                      "line 2: byte address 0x0000 is given twice"},
        MalformedCase{"cell_missing", "pic16f84", "blank_14bit.hex",
                      [](std::string text) { return replace_line(text, 130, ""); },
                      "byte address 0x400E is missing: the image must give every cell of the chip"},
        MalformedCase{
            "eeprom_byte_too_wide", "pic16f84a", "blank_14bit.hex",
            [](std::string text) { return replace_line(text, 131, ":02420000FF01BC\r\n"); },
            "line 131: byte address 0x4200 holds 0x01FF, more than its cell takes (0x00FF)"},
        MalformedCase{"data_after_the_end", "pic16c84", "blank_14bit.hex",
                      [](std::string text) { return text + ":024000000000BE\r\n"; },
                      "line 140: follows the end record"},
        MalformedCase{"pic12c508_image_on_a_pic16f84", "pic16f84", "blank_pic12c508.hex",
                      [](std::string text) { return text; },
                      "line 66: byte address 0x1FFE is not in this chip's memory"},
        MalformedCase{"pic12c509_image_on_a_pic12c508", "pic12c508", "blank_pic12c509.hex",
                      [](std::string text) { return text; },
                      "line 65: byte address 0x0408 is not in this chip's memory"},
        MalformedCase{
            "word_too_wide_for_12_bits", "pic12c509", "blank_pic12c509.hex",
            [](std::string text) { return replace_line(text, 1, ":02000000FF3FC0\r\n"); },
            "line 1: byte address 0x0000 holds 0x3FFF, more than its cell takes (0x0FFF)"}),
    [](const auto& p) { return std::string(p.param.name); });

// A run that ends on a stop (a strict violation, a signal) still writes the
// chip back, whole, with what it had written.
TEST(Image, AnInterruptedRunLeavesACompleteFile) {
  // Both ways of stopping take the same path out, an exception of type RunStop, and differ in the
  // exit status.
  for (const bool by_signal : {false, true}) {
    Scratch dir;
    StderrCapture err;
    BackendBench run(image_port("pic16f84", dir, ",strict"));
    ASSERT_TRUE(run.backend) << run.error;
    enter_program_mode(run.hw);
    load_word(run.hw, 2, 0x0AAA);
    send_command(run.hw, 8);
    wait_10ms(run.hw);
    // This second value is loaded but never completes a cycle, so it must not turn up in the file.
    load_word(run.hw, 2, 0x0BBB);
    int status = 0;
    try {
      if (by_signal) {
        // The signal is only noted, not raised; the next call turns it into the exception. Command
        // 8 is then never sent, while in the other case the cycle starts and the read cuts it
        // short.
        note_signal(SIGINT);
        stop_if_signalled();
      }
      send_command(run.hw, 8);
      read_word(run.hw, 4);  // inside the cycle: a violation
      FAIL() << "the run went on";
    } catch (const RunStop& stop) {
      status = stop.exit_status;
    }
    // The noted signal belongs to the process and not to this run, so it is cleared before the
    // port is closed and before other tests run.
    clear_signal();
    lines_off(run.hw);
    run.close();
    // A stop by signal follows the shell's convention of 128 plus the signal number, 130 for
    // SIGINT. A strict violation ends with 4.
    EXPECT_EQ(status, by_signal ? 128 + SIGINT : 4);
    auto chip = new_chip("pic16f84");
    std::string error;
    // The parser insists on each cell of the chip and on the end record, so a file cut off halfway
    // would fail here.
    ASSERT_TRUE(sim::parse_image_hex(dir.read("chip.hex"), chip->memory(), error)) << error;
    EXPECT_EQ(chip->memory()[0].cells[0], 0x0AAA);
    EXPECT_EQ(dir.files(), std::vector<std::string>{"chip.hex"});
  }
}

TEST(Image, ARunKilledBeforeItClosesLeavesTheOldFile) {
  Scratch dir;
  const std::string before = test_file("sim/images/blank_14bit.hex");
  dir.write("chip.hex", before);
  // The run needs a process of its own, because SIGKILL cannot be caught and leaves no destructor
  // a chance to write the file.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    BackendBench run(image_port("pic16f84", dir));
    // The child must leave by _exit and never return, or it would carry on with the test program
    // as a second copy. Status 1 means the port did not open.
    if (!run.backend) ::_exit(1);
    enter_program_mode(run.hw);
    send_command(run.hw, 9);
    ::kill(::getpid(), SIGKILL);
    ::_exit(2);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // Tells the intended death by signal from the child's own exits with 1 or 2, after which the
  // checks below would prove nothing.
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(dir.read("chip.hex"), before);
  BackendBench next(image_port("pic16f84", dir));
  EXPECT_TRUE(next.backend) << "the lock went with the killed run: " << next.error;
}

TEST(Image, ASecondRunOnTheSameChipIsRefused) {
  Scratch dir;
  BackendBench first(image_port("pic12c509", dir));
  ASSERT_TRUE(first.backend) << first.error;
  // Both runs live in this one process, so the lock must conflict between two openings of the
  // file. A POSIX record lock from fcntl belongs to the process and would let the second one in.
  BackendBench second(image_port("pic12c509", dir));
  EXPECT_FALSE(second.backend);
  EXPECT_EQ(second.error, "MOVA_PORT=" + image_port("pic12c509", dir) + ": the chip image " +
                              dir.file("chip.hex").string() + " is in use by another run");
  // Closing gives the lock back at once, although the object itself lives on to the end of the
  // test. The third run also shows that the refused one kept no hold on the file.
  first.close();
  BackendBench third(image_port("pic12c509", dir));
  EXPECT_TRUE(third.backend) << third.error;
}

}  // namespace
}  // namespace mova::test
