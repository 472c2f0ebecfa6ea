// movaf84's chip rows, field by field against what each chip is: a value
// missing, mistyped or swapped with another field's (the program and data
// protection bits, say, or two waits) fails here, even where it would still
// compile and every run would pass. Then what the rows make of the
// configuration dialog: the word the six questions of a PIC16F628A build.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "f84/chip_table.h"
#include "f84/config_dialog.h"
#include "f84/memory_map.h"
#include "tests/support/console_capture.h"

namespace mova::f84 {
namespace {

struct ExpectedField {
  std::uint16_t mask;
  bool asked;
  std::vector<std::uint16_t> choices;
  std::uint16_t preset = 0;
};

struct Expected {
  std::string_view name;
  std::string_view display_name;
  bool RunOptions::*option;
  std::string_view choosing_option;
  std::int16_t program_last;
  std::int16_t data_last;
  std::int16_t config_word_address;
  std::int16_t device_id_address;
  Commands commands;
  AreaWrite program_write;
  AreaWrite data_write;
  AreaWrite config_write;
  ChipErase erase;
  std::vector<ExpectedField> config_fields;
  std::uint16_t config_unused_bits;
  CompareMasks config_word_written;
  CompareMasks config_word_verified;
  std::uint16_t config_word_bits;
  std::uint16_t program_protect_bits;
  std::uint16_t data_protect_bits;
  std::optional<DeviceId> device_id;
};

constexpr AreaWrite f84_write{.cycle = ProgramCycle::erase_then_program, .wait_units = 100};
constexpr AreaWrite f84a_write{.cycle = ProgramCycle::program_only, .wait_units = 100};
constexpr ChipErase f84_erase{.program = ProgramErase::protect_disable_sequence,
                              .data = DataErase::zero_each_byte,
                              .wait_units = 100};
constexpr ChipErase f62xa_erase{
    .program = ProgramErase::bulk_erase, .data = DataErase::bulk_erase, .wait_units = 70};

const std::vector<ExpectedField> f84_fields = {{0x0003, true, {0, 1, 2, 3}},
                                               {0x0008, true, {0, 0x0008}},
                                               {0x0004, true, {0, 0x0004}},
                                               {0x3FF0, true, {0, 0x3FF0}}};
const std::vector<ExpectedField> c84_fields = {{0x0003, true, {0, 1, 2, 3}},
                                               {0x0008, true, {0, 0x0008}},
                                               {0x0004, true, {0, 0x0004}},
                                               {0x0010, true, {0, 0x0010}}};
const std::vector<ExpectedField> f62xa_fields = {
    {0x0013, true, {0x00, 0x01, 0x02, 0x03, 0x10, 0x11, 0x12, 0x13}},
    {0x0008, true, {0, 0x0008}},
    {0x0004, true, {0, 0x0004}},
    {0x2000, true, {0, 0x2000}},
    {0x0100, true, {0, 0x0100}},
    {0x0040, true, {0, 0x0040}},
    {0x0020, false, {0, 0x0020}, 0x0020},  // MCLRE on
    {0x0080, false, {0, 0x0080}, 0},       // LVP off
};

const Expected expected_rows[] = {
    {.name = "pic16f84",
     .display_name = "PIC16F84",
     .option = nullptr,
     .choosing_option = "",
     .program_last = 0x3FF,
     .data_last = 0x213F,
     .config_word_address = 0x2007,
     .device_id_address = 0x2006,
     .commands = pic16f84_commands,
     .program_write = f84_write,
     .data_write = f84_write,
     .config_write = f84_write,
     .erase = f84_erase,
     .config_fields = f84_fields,
     .config_unused_bits = 0,
     .config_word_written = {0xFFFF, 0xFFFF},
     .config_word_verified = {0x3FFF, 0x3FFF},
     .config_word_bits = 0x3FFF,
     .program_protect_bits = 0x3FF0,
     .data_protect_bits = 0x3FF0,
     .device_id = std::nullopt},
    {.name = "pic16f84a",
     .display_name = "PIC16F84A",
     .option = &RunOptions::opt_f84a,
     .choosing_option = "/a",
     .program_last = 0x3FF,
     .data_last = 0x213F,
     .config_word_address = 0x2007,
     .device_id_address = 0x2006,
     .commands = pic16f84a_commands,
     .program_write = f84a_write,
     .data_write = f84a_write,
     .config_write = f84a_write,
     .erase = f84_erase,
     .config_fields = f84_fields,
     .config_unused_bits = 0,
     .config_word_written = {0xFFFF, 0xFFFF},
     .config_word_verified = {0x3FFF, 0x3FFF},
     .config_word_bits = 0x3FFF,
     .program_protect_bits = 0x3FF0,
     .data_protect_bits = 0x3FF0,
     .device_id = DeviceId{0x0560, 0x001F}},
    {.name = "pic16c84",
     .display_name = "PIC16C84",
     .option = &RunOptions::opt_c84,
     .choosing_option = "/c",
     .program_last = 0x3FF,
     .data_last = 0x213F,
     .config_word_address = 0x2007,
     .device_id_address = 0x2006,
     .commands = pic16f84_commands,
     .program_write = f84_write,
     .data_write = f84_write,
     .config_write = f84_write,
     .erase = f84_erase,
     .config_fields = c84_fields,
     .config_unused_bits = 0,
     .config_word_written = {0x001F, 0x001F},
     .config_word_verified = {0x001F, 0x001F},
     .config_word_bits = 0x001F,
     .program_protect_bits = 0x0010,
     .data_protect_bits = 0x0010,
     .device_id = std::nullopt},
    {.name = "pic16f627a",
     .display_name = "PIC16F627A",
     .option = nullptr,
     .choosing_option = "/p16f627a",
     .program_last = 0x3FF,
     .data_last = 0x217F,
     .config_word_address = 0x2007,
     .device_id_address = 0x2006,
     .commands = pic16f62xa_commands,
     .program_write = {.cycle = ProgramCycle::program_only, .wait_units = 50},
     .data_write = {.cycle = ProgramCycle::program_only, .wait_units = 70},
     .config_write = {.cycle = ProgramCycle::program_only, .wait_units = 50},
     .erase = f62xa_erase,
     .config_fields = f62xa_fields,
     .config_unused_bits = 0x1E00,
     .config_word_written = {0xE1FF, 0x21FF},
     .config_word_verified = {0x21FF, 0x21FF},
     .config_word_bits = 0x3FFF,
     .program_protect_bits = 0x2000,
     .data_protect_bits = 0x0100,
     .device_id = DeviceId{0x1040, 0x001F}},
    {.name = "pic16f628a",
     .display_name = "PIC16F628A",
     .option = nullptr,
     .choosing_option = "/p16f628a",
     .program_last = 0x7FF,
     .data_last = 0x217F,
     .config_word_address = 0x2007,
     .device_id_address = 0x2006,
     .commands = pic16f62xa_commands,
     .program_write = {.cycle = ProgramCycle::program_only, .wait_units = 50},
     .data_write = {.cycle = ProgramCycle::program_only, .wait_units = 70},
     .config_write = {.cycle = ProgramCycle::program_only, .wait_units = 50},
     .erase = f62xa_erase,
     .config_fields = f62xa_fields,
     .config_unused_bits = 0x1E00,
     .config_word_written = {0xE1FF, 0x21FF},
     .config_word_verified = {0x21FF, 0x21FF},
     .config_word_bits = 0x3FFF,
     .program_protect_bits = 0x2000,
     .data_protect_bits = 0x0100,
     .device_id = DeviceId{0x1060, 0x001F}},
    {.name = "pic16f648a",
     .display_name = "PIC16F648A",
     .option = nullptr,
     .choosing_option = "/p16f648a",
     .program_last = 0xFFF,
     .data_last = 0x21FF,
     .config_word_address = 0x2007,
     .device_id_address = 0x2006,
     .commands = pic16f62xa_commands,
     .program_write = {.cycle = ProgramCycle::program_only, .wait_units = 50},
     .data_write = {.cycle = ProgramCycle::program_only, .wait_units = 70},
     .config_write = {.cycle = ProgramCycle::program_only, .wait_units = 50},
     .erase = f62xa_erase,
     .config_fields = f62xa_fields,
     .config_unused_bits = 0x1E00,
     .config_word_written = {0xE1FF, 0x21FF},
     .config_word_verified = {0x21FF, 0x21FF},
     .config_word_bits = 0x3FFF,
     .program_protect_bits = 0x2000,
     .data_protect_bits = 0x0100,
     .device_id = DeviceId{0x1100, 0x001F}},
};

void expect_same(const Commands& row, const Commands& want) {
  EXPECT_EQ(row.load_configuration, want.load_configuration);
  EXPECT_EQ(row.load_program_data, want.load_program_data);
  EXPECT_EQ(row.load_data_memory, want.load_data_memory);
  EXPECT_EQ(row.read_program_data, want.read_program_data);
  EXPECT_EQ(row.read_data_memory, want.read_data_memory);
  EXPECT_EQ(row.begin_erase_programming, want.begin_erase_programming);
  EXPECT_EQ(row.begin_programming_only, want.begin_programming_only);
  EXPECT_EQ(row.bulk_erase_setup_1, want.bulk_erase_setup_1);
  EXPECT_EQ(row.bulk_erase_setup_2, want.bulk_erase_setup_2);
  EXPECT_EQ(row.bulk_erase_program, want.bulk_erase_program);
  EXPECT_EQ(row.bulk_erase_data, want.bulk_erase_data);
}

void expect_same(const AreaWrite& row, const AreaWrite& want, const char* area) {
  EXPECT_EQ(row.cycle, want.cycle) << area;
  EXPECT_EQ(row.wait_units, want.wait_units) << area;
}

TEST(Movaf84ChipTable, EveryFieldOfEveryRow) {
  ASSERT_EQ(std::size(chip_rows), std::size(expected_rows)) << "a row without its expectation";
  for (std::size_t i = 0; i < std::size(chip_rows); ++i) {
    const ChipRow& row = *chip_rows[i];
    const Expected& want = expected_rows[i];
    SCOPED_TRACE(std::string(want.name));
    EXPECT_EQ(row.name, want.name);
    EXPECT_EQ(row.display_name, want.display_name);
    EXPECT_EQ(row.option, want.option);
    EXPECT_EQ(row.choosing_option, want.choosing_option);
    EXPECT_EQ(row.program().base, 0);
    EXPECT_EQ(row.program().last, want.program_last);
    EXPECT_EQ(row.config().base, 0x2000);
    EXPECT_EQ(row.config().last, 0x2007);
    EXPECT_EQ(row.data().base, 0x2100);
    EXPECT_EQ(row.data().last, want.data_last);
    EXPECT_EQ(row.config_word_address, want.config_word_address);
    EXPECT_EQ(row.device_id_address, want.device_id_address);
    expect_same(row.commands, want.commands);
    expect_same(row.program_write, want.program_write, "program");
    expect_same(row.data_write, want.data_write, "data");
    expect_same(row.config_write, want.config_write, "config");
    EXPECT_EQ(row.erase.program, want.erase.program);
    EXPECT_EQ(row.erase.data, want.erase.data);
    EXPECT_EQ(row.erase.wait_units, want.erase.wait_units);
    ASSERT_EQ(row.config_fields.size(), want.config_fields.size());
    for (std::size_t f = 0; f < want.config_fields.size(); ++f) {
      const ConfigField& field = row.config_fields[f];
      const ExpectedField& want_field = want.config_fields[f];
      SCOPED_TRACE("field " + std::to_string(f));
      EXPECT_EQ(field.mask, want_field.mask);
      EXPECT_EQ(!field.question.empty(), want_field.asked);
      EXPECT_EQ(field.preset, want_field.preset);
      std::vector<std::uint16_t> choices;
      for (const ConfigChoice& choice : field.choices) choices.push_back(choice.bits);
      EXPECT_EQ(choices, want_field.choices);
    }
    EXPECT_EQ(row.config_unused_bits, want.config_unused_bits);
    EXPECT_EQ(row.config_word_written.file, want.config_word_written.file);
    EXPECT_EQ(row.config_word_written.rom, want.config_word_written.rom);
    EXPECT_EQ(row.config_word_verified.file, want.config_word_verified.file);
    EXPECT_EQ(row.config_word_verified.rom, want.config_word_verified.rom);
    EXPECT_EQ(row.config_word_bits, want.config_word_bits);
    EXPECT_EQ(row.program_protect_bits, want.program_protect_bits);
    EXPECT_EQ(row.data_protect_bits, want.data_protect_bits);
    ASSERT_EQ(row.device_id.has_value(), want.device_id.has_value());
    if (row.device_id) {
      EXPECT_EQ(row.device_id->value, want.device_id->value);
      EXPECT_EQ(row.device_id->revision_bits, want.device_id->revision_bits);
    }
  }
}

// What the row's method runs on is there: each cycle a write uses, each
// command its erase sends; and the fields of the configuration word do not
// overlap, answer 0 sets no bit (the dialog's rule), and a field's choices
// lie inside it.
TEST(Movaf84ChipTable, EveryRowHasWhatItsMethodUses) {
  for (const ChipRow* row : chip_rows) {
    SCOPED_TRACE(std::string(row->name));
    const Commands& c = row->commands;
    for (const AreaWrite& write : {row->program_write, row->data_write, row->config_write}) {
      EXPECT_TRUE(write.cycle == ProgramCycle::program_only ? c.begin_programming_only.has_value()
                                                            : c.begin_erase_programming.has_value());
    }
    switch (row->erase.program) {
      case ProgramErase::protect_disable_sequence:
        EXPECT_TRUE(c.bulk_erase_setup_1 && c.bulk_erase_setup_2 && c.begin_erase_programming);
        break;
      case ProgramErase::bulk_erase:
        EXPECT_TRUE(c.bulk_erase_program.has_value());
        break;
    }
    if (row->erase.data == DataErase::bulk_erase) {
      EXPECT_TRUE(c.bulk_erase_data.has_value());
    }
    std::uint16_t seen = row->config_unused_bits;
    for (const ConfigField& field : row->config_fields) {
      EXPECT_EQ(seen & field.mask, 0) << "fields overlap at " << field.mask;
      seen = static_cast<std::uint16_t>(seen | field.mask);
      ASSERT_FALSE(field.choices.empty());
      EXPECT_EQ(field.choices.front().bits, 0);
      for (const ConfigChoice& choice : field.choices) EXPECT_EQ(choice.bits & ~field.mask, 0);
      EXPECT_EQ(field.preset & ~field.mask, 0);
    }
    EXPECT_EQ(seen & ~row->config_word_bits, 0) << "a field outside the word";
  }
}

// /a, /c and /p choose; the first row is the one none of them names.
TEST(Movaf84ChipTable, TheOptionsChooseTheirRow) {
  EXPECT_EQ(&chip_row(RunOptions{}), chip_rows[0]);
  RunOptions f84a;
  f84a.opt_f84a = true;
  EXPECT_EQ(&chip_row(f84a), &pic16f84a_row);
  RunOptions c84;
  c84.opt_c84 = true;
  EXPECT_EQ(&chip_row(c84), &pic16c84_row);
  for (std::size_t i = 0; i < std::size(chip_rows); ++i) {
    RunOptions by_part;
    by_part.part = i;
    EXPECT_EQ(&chip_row(by_part), chip_rows[i]);
  }
}

// The PIC16F628A's six questions, and the fields they leave to the row:
// MCLRE on, LVP off, bits 12-9 set.
TEST(Movaf84ChipTable, ThePic16f628aDialogAsksSixAndPresetsTheRest) {
  const struct {
    const char* answers;
    std::uint16_t word;
  } cases[] = {
      {"0\n0\n0\n0\n0\n0\n1\n", 0x1E20},  // LP, every protection on
      {"4\n1\n0\n1\n1\n1\n1\n", 0x3F78},  // INTOSC, all off, BOR on
      {"7\n0\n1\n1\n0\n0\n1\n", 0x3E37},  // RC+CLKOUT, EEPROM protected
      {"8\n0\n0\n0\n0\n0\n2\n1\n1\n1\n1\n1\n1\n", 0x3F6E},  // 8 is out of range: asked again
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answers);
    test::ConsoleCapture capture(c.answers);
    const DeviceLimits limits = limits_of(pic16f628a_row);
    ProgramImage image;
    init_image(image, limits);
    ASSERT_EQ(config_dialog(capture.console(), image, limits, pic16f628a_row), 0)
        << capture.output();
    EXPECT_EQ(image.config_cells[7], c.word) << std::hex << image.config_cells[7];
  }
}

}  // namespace
}  // namespace mova::f84
