// The programs' chip rows and the simulator's: every row complete, and the
// two tables agreeing wherever both hold the same fact (sizes, where each
// area lies, command codes, protection, cycle times). The simulator is
// written apart from the programs so that it can catch their faults; this
// is where a new row that got a fact wrong on one side shows.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "c509/chip_table.h"
#include "c509/commands.h"
#include "core/hex_image.h"
#include "f84/chip_table.h"
#include "f84/commands.h"
#include "sim/chip_models.h"

namespace mova {
namespace {

// Both programs' rows count their waits in unit_delays of 0.1 ms (a
// hundredth of wait_10ms); the one Increment Address code both send
// (core/frames).
constexpr std::uint64_t unit_delay_us = 100;
constexpr std::uint64_t us(int units) { return static_cast<std::uint64_t>(units) * unit_delay_us; }
constexpr std::uint8_t increment_address_code = 6;

void expect_areas_in_order(std::span<const HexArea> areas, int config_word_address) {
  EXPECT_EQ(areas.front().cells, ImageCells::program);
  EXPECT_EQ(areas.front().base, 0);
  EXPECT_NE(*areas.front().summary, '\0') << "the summary shows the program's words";
  for (std::size_t i = 0; i < areas.size(); ++i) {
    SCOPED_TRACE("area " + std::to_string(i));
    EXPECT_LE(areas[i].base, areas[i].last);
    if (i > 0) {
      EXPECT_LT(areas[i - 1].last, areas[i].base) << "areas ascend and do not overlap";
    }
    EXPECT_LE(areas[i].untouched_first + areas[i].untouched_count,
              areas[i].last - areas[i].base + 1);
    static const auto image = std::make_unique<ProgramImage>();
    const std::size_t capacity = cells_of(*image, areas[i].cells).size();
    EXPECT_LE(static_cast<std::size_t>(areas[i].last - areas[i].base + 1), capacity);
  }
  const HexArea* word_area = area_at(areas, config_word_address);
  ASSERT_NE(word_area, nullptr) << "the configuration word lies in an area";
  EXPECT_NE(word_area->cells, ImageCells::program);
}

// The simulator's row of the same name, or null.
template <typename Model>
const Model* model_named(std::span<const Model> rows, std::string_view name) {
  for (const Model& model : rows) {
    if (model.name == name) return &model;
  }
  return nullptr;
}

// The row chosen when no option is given is the first, and the only one
// that no option chooses.
template <typename Row, std::size_t n>
void expect_one_default_row_first(const Row* const (&rows)[n]) {
  EXPECT_EQ(rows[0]->option, nullptr);
  EXPECT_EQ(rows[0]->choosing_option, "");
  for (std::size_t i = 1; i < n; ++i) EXPECT_NE(rows[i]->choosing_option, "") << rows[i]->name;
}

TEST(ChipRows, EveryRowIsComplete) {
  expect_one_default_row_first(f84::chip_rows);
  EXPECT_EQ(c509::chip_rows[0]->option, nullptr);
  std::set<std::string_view> names;
  for (const f84::ChipRow* row : f84::chip_rows) {
    SCOPED_TRACE(std::string(row->name));
    EXPECT_TRUE(names.insert(row->name).second);
    expect_areas_in_order(row->areas, row->config_word_address);
    EXPECT_NE(row->config_word_verified.rom, 0);
    EXPECT_NE(row->config_word_written.rom, 0);
    for (const std::uint16_t bits : {row->program_protect_bits, row->data_protect_bits}) {
      EXPECT_NE(bits, 0);
      EXPECT_EQ(bits & ~row->config_word_verified.rom, 0)
          << "the protection bits are bits the configuration word holds";
    }
  }
  for (const c509::ChipRow* row : c509::chip_rows) {
    SCOPED_TRACE(std::string(row->name));
    EXPECT_TRUE(names.insert(row->name).second);
    expect_areas_in_order(row->areas, row->config_word_address);
    EXPECT_EQ(row->calibration_address, row->program().last);
    EXPECT_LE(row->first_protected_address, row->program().last);
    EXPECT_NE(row->program_word_bits & row->id_word_bits & row->config_word_bits, 0);
    EXPECT_NE(row->config_word_bits & row->code_protect_off_bit, 0);
    EXPECT_EQ(row->config_word_bits & row->config_unused_bits, 0);
  }
}

// The simulated 14-bit chips decode program memory and the data EEPROM
// from the counter's low bits, as the real ones do.
TEST(ChipRows, The14BitModelsSizesArePowersOfTwo) {
  const auto power_of_two = [](unsigned n) { return n != 0 && (n & (n - 1)) == 0; };
  for (const sim::Pic14Model& model : sim::pic14_model_rows()) {
    EXPECT_TRUE(power_of_two(model.program_words)) << model.name;
    EXPECT_TRUE(power_of_two(model.data_bytes)) << model.name;
  }
}

TEST(ChipRows, Movaf84sRowsAgreeWithTheSimulators) {
  for (const f84::ChipRow* row : f84::chip_rows) {
    SCOPED_TRACE(std::string(row->name));
    const sim::Pic14Model* model = model_named(sim::pic14_model_rows(), row->name);
    ASSERT_NE(model, nullptr) << "the simulator has a model of every chip";
    EXPECT_EQ(row->program().last + 1, model->program_words);
    EXPECT_EQ(row->data().last - row->data().base + 1, model->data_bytes);
    EXPECT_EQ(row->program_protect_bits, model->protect_bits);
    EXPECT_EQ(row->device_id.has_value(), model->device_id.has_value());
    if (row->device_id && model->device_id) {
      EXPECT_TRUE(row->device_id->matches(*model->device_id));
    }

    EXPECT_EQ(row->data_protect_bits, model->data_protect_bits);

    // Each cycle the row programs with is one the chip has, and over before
    // the row's wait is; a data EEPROM write may take the chip longer.
    const struct {
      const f84::AreaWrite& write;
      bool data;
    } writes[] = {{row->program_write, false}, {row->data_write, true}, {row->config_write, false}};
    for (const auto& [write, data] : writes) {
      const std::uint8_t cycle = f84::cycle_command(*row, write.cycle);
      const bool erases = write.cycle == f84::ProgramCycle::erase_then_program;
      EXPECT_EQ(sim::pic14_command_name(*model, cycle),
                erases ? "Begin Erase/Programming Cycle" : "Begin Programming Only Cycle");
      const std::optional<std::uint32_t> cycle_us =
          erases ? model->erase_program_us : model->program_only_us;
      ASSERT_TRUE(cycle_us.has_value()) << "a chip with the command has its time";
      const std::uint64_t chip_us = data ? model->data_write_us.value_or(*cycle_us) : *cycle_us;
      EXPECT_LE(chip_us, us(write.wait_units)) << (data ? "data" : "program");
    }
    // The row's erase waits out the chip's, and erases what the row means
    // it to: a bulk erase of program memory takes the configuration word
    // (and protection) with it, and the IDs from where the row leaves the
    // counter (Load Configuration: 0x2000).
    if (row->erase.program == f84::ProgramErase::bulk_erase) {
      EXPECT_LE(model->bulk_erase.erase_us.value_or(0), us(row->erase.wait_units));
      EXPECT_TRUE(model->bulk_erase.takes_config_word);
      ASSERT_TRUE(model->bulk_erase.ids_by_counter.has_value());
      EXPECT_LE((*model->bulk_erase.ids_by_counter)[0], row->config().base);
      EXPECT_GE((*model->bulk_erase.ids_by_counter)[1], row->config().base);
    }
    if (row->erase.data == f84::DataErase::bulk_erase) {
      EXPECT_LE(model->bulk_erase.erase_us.value_or(0), us(row->erase.wait_units));
    }

    // Where the simulated chip keeps each area is where the row says it is.
    sim::Pic14 chip(*model);
    const std::vector<sim::MemoryArea> memory = chip.memory();
    ASSERT_EQ(memory.size(), 4u);
    EXPECT_EQ(memory[0].address, row->program().base);
    EXPECT_EQ(memory[0].cells.size(), static_cast<std::size_t>(row->program().last + 1));
    EXPECT_EQ(memory[1].address, row->config().base);
    EXPECT_EQ(memory[1].cells.size(), static_cast<std::size_t>(row->config().untouched_first))
        << "the ID words come before the untouched locations";
    EXPECT_EQ(memory[2].address, row->config_word_address);
    EXPECT_EQ(memory[3].address, row->data().base);

    const struct {
      std::optional<std::uint8_t> code;
      std::string_view name;
    } commands[] = {
        {row->commands.load_configuration, "Load Configuration"},
        {row->commands.load_program_data, "Load Data for Program Memory"},
        {row->commands.load_data_memory, "Load Data for Data Memory"},
        {row->commands.read_program_data, "Read Data from Program Memory"},
        {row->commands.read_data_memory, "Read Data from Data Memory"},
        {increment_address_code, "Increment Address"},
        {row->commands.bulk_erase_setup_1, "Bulk Erase Setup 1"},
        {row->commands.bulk_erase_setup_2, "Bulk Erase Setup 2"},
        {row->commands.begin_erase_programming, "Begin Erase/Programming Cycle"},
        {row->commands.begin_programming_only, "Begin Programming Only Cycle"},
        {row->commands.bulk_erase_program, "Bulk Erase Program Memory"},
        {row->commands.bulk_erase_data, "Bulk Erase Data Memory"},
    };
    for (const auto& c : commands) {
      if (c.code) {
        EXPECT_EQ(sim::pic14_command_name(*model, *c.code), c.name);
      }
    }
  }
}

// Each row's method is one the simulated chip of that name takes: the
// EPROM's pulses or the flash's timed write, each wait at least what the
// chip needs, the erase where the chip has one and with the scope the row
// means, the ID region holding the calibration backup where the row saves it.
TEST(ChipRows, Mova509sRowsAgreeWithTheSimulators) {
  for (const c509::ChipRow* row : c509::chip_rows) {
    SCOPED_TRACE(std::string(row->name));
    const sim::Pic12Model* model = model_named(sim::pic12_model_rows(), row->name);
    ASSERT_NE(model, nullptr) << "the simulator has a model of every chip";
    EXPECT_EQ(row->program().last + 1, model->program_words);
    EXPECT_EQ(row->first_protected_address, model->protected_from);

    const c509::WriteCycle& cycle = row->cycle;
    switch (model->write) {
      case sim::Pic12Write::eprom_pulses:
        EXPECT_GT(cycle.tries, 1) << "an EPROM word may need more than one pulse";
        EXPECT_GE(us(cycle.config_units), model->config_write_us)
            << "one pulse programs the configuration word";
        EXPECT_FALSE(row->erase.has_value()) << "nothing erases a one-time-programmable part";
        break;
      case sim::Pic12Write::flash_timed:
        EXPECT_EQ(cycle.tries, 1) << "a flash word is written once";
        EXPECT_GE(us(cycle.config_units), model->config_write_us);
        ASSERT_TRUE(row->erase.has_value()) << "a flash part is erased before it is written";
        break;
    }
    EXPECT_GE(us(cycle.word_units), model->write_us);
    EXPECT_GE(us(cycle.after_end_units), model->busy_after_end_us);

    EXPECT_EQ(row->erase.has_value(), model->erase.has_value());
    EXPECT_EQ(row->commands.bulk_erase_program.has_value(), model->erase.has_value());
    if (row->erase && model->erase) {
      EXPECT_GE(us(row->erase->wait_units), model->erase->erase_us);
      EXPECT_EQ(sim::pic12_command_name(*model, *row->commands.bulk_erase_program),
                "Bulk Erase Program Memory");
      EXPECT_EQ(row->erase->counter_at, row->ids().base) << "the erase that takes the ID words";
      EXPECT_TRUE(model->calibration_backup);
      EXPECT_EQ(row->erase->calibration_backup, model->program_words + model->id_region_words - 1);
    }

    sim::Pic12 chip(*model, sim::Pic12Chip{});
    const std::vector<sim::MemoryArea> memory = chip.memory();
    ASSERT_EQ(memory.size(), 3u);
    EXPECT_EQ(memory[0].cells.size(), static_cast<std::size_t>(row->program().last + 1));
    EXPECT_EQ(memory[0].max_value, row->program_word_bits);
    EXPECT_EQ(memory[1].address, row->ids().base);
    EXPECT_EQ(memory[1].cells.size(),
              static_cast<std::size_t>(row->ids().last - row->ids().base + 1 + (row->erase ? 1 : 0)));
    EXPECT_EQ(memory[2].address, row->config_word_address);
    // A new chip holds its calibration MOVLW in the row's calibration word.
    EXPECT_EQ(memory[0].cells[static_cast<std::size_t>(row->calibration_address)],
              sim::Pic12Chip{}.osccal);

    const struct {
      std::uint8_t code;
      std::string_view name;
    } commands[] = {
        {row->commands.load_data, "Load Data for Program Memory"},
        {row->commands.read_data, "Read Data from Program Memory"},
        {increment_address_code, "Increment Address"},
        {row->commands.begin_programming, "Begin Programming"},
        {row->commands.end_programming, "End Programming"},
    };
    for (const auto& c : commands) EXPECT_EQ(sim::pic12_command_name(*model, c.code), c.name);
  }
}

}  // namespace
}  // namespace mova
