// The flash 12-bit models against the chip facts, one case each: what Bulk
// Erase takes by where the counter stands (the calibration backup kept or
// not), the configuration bits that read 1, the wait after End
// Programming, the 5 us before the first clock, a write held too short,
// command bits 5-4 ignored, and protection that spares the calibration word.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/sim/sim_bench.h"
#include "tests/support/case_name.h"

namespace mova::test {
namespace {

using test::PrintTo;

constexpr std::uint16_t osccal = 0xC1A;

void increments(Hardware& hw, int count) {
  for (int i = 0; i < count; ++i) increment_address(hw);
}

// Load Data, Begin, 2 ms, End, then 0.1 ms as the chip needs.
void write(Hardware& hw, std::uint16_t value, int units = 20) {
  load_word(hw, 2, value);
  send_command(hw, 8);
  for (int i = 0; i < units; ++i) unit_delay(hw);
  send_command(hw, 14);
  unit_delay(hw);
}

void bulk_erase(Hardware& hw) {
  send_command(hw, 9);
  for (int i = 0; i < 100; ++i) unit_delay(hw);
}

// A chip of the model with every word programmed, and the calibration word
// and its backup holding the factory value.
void fill(Bench& bench, std::uint16_t words) {
  for (std::uint32_t a = 0; a + 1 < words; ++a) bench.cell(a) = 0x0A5;
  for (std::uint32_t i = 0; i < 4; ++i) bench.cell(words + i) = 0x003;
  bench.cell(words - 1u) = osccal;
  bench.cell(words + 4u) = osccal;
  bench.cell(0xFFF) = 0xFEE;
}

struct FlashCase {
  const char* name;
  std::function<void(Bench&, std::uint16_t words)> run;
  std::function<void(Bench&, std::uint16_t words)> check;
  std::string violation;  // the start of the one violation told, or none
};

const FlashCase cases[] = {
    {"erase_on_the_configuration_word_keeps_ids_and_backup",
     [](Bench& b, std::uint16_t) { enter_program_mode(b.hw); bulk_erase(b.hw); },
     [](Bench& b, std::uint16_t words) {
       EXPECT_EQ(b.cell(0), 0xFFF);
       EXPECT_EQ(b.cell(words - 1u), 0xFFF) << "the reset vector's calibration goes";
       EXPECT_EQ(b.cell(0xFFF), 0xFFF);
       EXPECT_EQ(b.cell(words), 0x003) << "ID words stay";
       EXPECT_EQ(b.cell(words + 4u), osccal) << "the backup stays";
     },
     ""},
    {"erase_in_program_memory_likewise",
     [](Bench& b, std::uint16_t) {
       enter_program_mode(b.hw);
       increments(b.hw, 6);
       bulk_erase(b.hw);
     },
     [](Bench& b, std::uint16_t words) {
       EXPECT_EQ(b.cell(5), 0xFFF);
       EXPECT_EQ(b.cell(words), 0x003);
       EXPECT_EQ(b.cell(words + 4u), osccal);
     },
     ""},
    {"erase_in_the_id_region_takes_ids_and_backup",
     [](Bench& b, std::uint16_t words) {
       enter_program_mode(b.hw);
       increments(b.hw, 1 + words);
       bulk_erase(b.hw);
     },
     [](Bench& b, std::uint16_t words) {
       EXPECT_EQ(b.cell(words - 1u), 0xFFF);
       EXPECT_EQ(b.cell(words), 0xFFF);
       EXPECT_EQ(b.cell(words + 4u), 0xFFF);
       EXPECT_EQ(b.cell(0xFFF), 0xFFF);
     },
     ""},
    {"unimplemented_configuration_bits_read_1",
     [](Bench& b, std::uint16_t) {
       b.cell(0xFFF) = 0xFFF;
       enter_program_mode(b.hw);
       write(b.hw, 0x00A);
     },
     [](Bench& b, std::uint16_t) {
       restart_program_mode(b.hw);
       EXPECT_EQ(read_word(b.hw, 4), 0xFEA);
     },
     ""},
    {"a_write_takes_only_zeros",
     [](Bench& b, std::uint16_t) {
       enter_program_mode(b.hw);
       increment_address(b.hw);
       write(b.hw, 0x0F0);
     },
     [](Bench& b, std::uint16_t) { EXPECT_EQ(b.cell(0), 0x0A0); },
     ""},
    {"a_write_shorter_than_2_ms_leaves_the_word",
     [](Bench& b, std::uint16_t) {
       b.cell(0) = 0xFFF;
       enter_program_mode(b.hw);
       increment_address(b.hw);
       write(b.hw, 0x123, 18);
     },
     [](Bench& b, std::uint16_t) { EXPECT_EQ(b.cell(0), 0xFFF); },
     "a write of "},
    {"a_command_within_100_us_of_end_programming",
     [](Bench& b, std::uint16_t) {
       enter_program_mode(b.hw);
       increment_address(b.hw);
       load_word(b.hw, 2, 0x000);
       send_command(b.hw, 8);
       for (int i = 0; i < 20; ++i) unit_delay(b.hw);
       send_command(b.hw, 14);
       b.wait_us(56);
       read_word(b.hw, 4);
     },
     [](Bench&, std::uint16_t) {},
     "command "},
    {"a_command_within_the_erase",
     [](Bench& b, std::uint16_t) {
       enter_program_mode(b.hw);
       send_command(b.hw, 9);
       increment_address(b.hw);
     },
     [](Bench&, std::uint16_t) {},
     "command "},
    {"the_first_clock_within_5_us_of_vpp",
     [](Bench& b, std::uint16_t) {
       const LineRecord& lp = b.hw.line_record;
       lower_lines(b.hw, static_cast<std::uint8_t>(lp.clock_mask | lp.data_mask));
       raise_lines(b.hw, lp.vpp_mask);
       b.wait_us(3);
       increment_address(b.hw);
     },
     [](Bench&, std::uint16_t) {},
     "clock edge "},
    {"command_bits_5_4_do_not_count",
     [](Bench& b, std::uint16_t) {
       enter_program_mode(b.hw);
       send_command(b.hw, 0x36);  // Increment Address with bits 5-4 set
       send_command(b.hw, 0x16);
     },
     [](Bench& b, std::uint16_t) { EXPECT_EQ(read_word(b.hw, 0x34), 0x0A5); },
     ""},
    {"protection_hides_all_but_the_calibration_word",
     [](Bench& b, std::uint16_t) {
       b.cell(0xFFF) = 0xFE6;  // CP = 0
       enter_program_mode(b.hw);
     },
     [](Bench& b, std::uint16_t words) {
       increments(b.hw, 0x40);
       EXPECT_EQ(read_word(b.hw, 4), 0x0A5) << "0x03F reads";
       increment_address(b.hw);
       EXPECT_EQ(read_word(b.hw, 4), 0x000) << "0x040 is hidden";
       increments(b.hw, words - 1 - 0x40);
       EXPECT_EQ(read_word(b.hw, 4), osccal);
     },
     ""},
};

class Pic12Flash : public testing::TestWithParam<FlashCase> {};

TEST_P(Pic12Flash, KeepsTheChipFacts) {
  for (const sim::Pic12Model& model : sim::pic12_model_rows()) {
    if (model.write != sim::Pic12Write::flash_timed) continue;
    SCOPED_TRACE(std::string(model.name));
    Bench bench(model.name);
    fill(bench, model.program_words);
    GetParam().run(bench, model.program_words);
    GetParam().check(bench, model.program_words);
    lines_off(bench.hw);
    if (GetParam().violation.empty()) {
      EXPECT_TRUE(bench.messages.empty()) << bench.messages.front();
    } else {
      ASSERT_EQ(bench.messages.size(), 1u);
      EXPECT_NE(bench.messages[0].find(": " + GetParam().violation), std::string::npos)
          << bench.messages[0];
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Pic12, Pic12Flash, testing::ValuesIn(cases), CaseName());

// The one-time-programmable parts keep their own 2 us before the first clock.
TEST(Pic12Flash, TheOtpPartsFirstClockMayComeAfter2Us) {
  Bench bench("pic12c509");
  const LineRecord& lp = bench.hw.line_record;
  lower_lines(bench.hw, static_cast<std::uint8_t>(lp.clock_mask | lp.data_mask));
  raise_lines(bench.hw, lp.vpp_mask);
  bench.wait_us(3);
  increment_address(bench.hw);
  lines_off(bench.hw);
  EXPECT_TRUE(bench.messages.empty());
}

}  // namespace
}  // namespace mova::test
