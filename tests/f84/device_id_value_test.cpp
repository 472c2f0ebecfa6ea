// Which device IDs /a takes as a PIC16F84A's: 0x0560 with any 5-bit
// revision, nothing else. The simulator's models answer only 0x0562 or
// nothing, so a chip with another ID is a model of this test's own.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "f84/device_id_check.h"
#include "sim/chip_models.h"
#include "sim/pic14.h"
#include "tests/sim/sim_bench.h"
#include "tests/support/console_capture.h"
#include "tests/support/socket_notes.h"

namespace mova::test::f84 {
namespace {

struct IdCase {
  std::uint16_t id;
  bool pic16f84a;
};

// A case prints as the ID it answers with and whether /a takes it.
void PrintTo(const IdCase& c, std::ostream* os) {
  char shown[8];
  std::snprintf(shown, sizeof shown, "0x%04X", c.id);
  *os << shown << (c.pic16f84a ? " taken" : " refused");
}

class DeviceIdValue : public testing::TestWithParam<IdCase> {};

TEST_P(DeviceIdValue, SlashATakesOnlyAPic16f84a) {
  const IdCase& c = GetParam();
  sim::Pic14Model model = sim::pic14_model_rows()[1];
  model.device_id = c.id;
  Bench bench(std::make_unique<sim::Pic14>(model));
  ConsoleCapture capture;
  Session session(capture.console(), bench.registers, FrameGap::four_bit_delays);
  mova::f84::RunOptions options;
  options.opt_f84a = true;
  mova::f84::F84Run run(session, options);

  testing::internal::CaptureStderr();
  const bool goes_on = mova::f84::check_device_id(run);
  const std::string err = testing::internal::GetCapturedStderr();

  char shown[8];
  std::snprintf(shown, sizeof shown, "0x%04X", c.id);
  EXPECT_EQ(goes_on, c.pic16f84a) << shown;
  const std::string program(program_invocation_short_name);
  std::string expected = c.pic16f84a ? "" : other_device_id_note(shown);
  if (!expected.empty()) expected.replace(0, std::string("movaf84").size(), program);
  EXPECT_EQ(err, expected) << shown;
  EXPECT_EQ(capture.output(), "") << "nothing on the console";
  EXPECT_EQ(bench.messages, std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Ids, DeviceIdValue,
                         testing::Values(IdCase{0x0560, true}, IdCase{0x0562, true},
                                         IdCase{0x057F, true}, IdCase{0x0580, false},
                                         IdCase{0x0540, false}, IdCase{0x07C0, false},
                                         IdCase{0x0000, false}),
                         [](const auto& p) {
                           char name[8];
                           std::snprintf(name, sizeof name, "id_%04X", p.param.id);
                           return std::string(name);
                         });

// The rows and the simulator's models, written apart, agree: the model of
// each row's name answers at 0x2006 with an ID the row takes, or with none
// when the row has none.
TEST(DeviceIdValue, RowsAgreeWithTheSimulatedModels) {
  for (const mova::f84::ChipRow* row : mova::f84::chip_rows) {
    SCOPED_TRACE(std::string(row->name));
    Bench bench(row->name);
    enter_program_mode(bench.hw);
    load_word(bench.hw, 0, 0);
    for (int address = 0x2000; address < row->device_id_address; ++address) {
      increment_address(bench.hw);
    }
    const std::uint16_t id = read_word(bench.hw, 4);
    if (row->device_id) {
      EXPECT_TRUE(row->device_id->matches(id)) << std::hex << id;
    } else {
      EXPECT_EQ(id, 0x3FFF);
    }
  }
}

}  // namespace
}  // namespace mova::test::f84
