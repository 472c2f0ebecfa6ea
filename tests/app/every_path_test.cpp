// Every simulated model, through every path that carries the simulator: a
// full image written, verified and read out, then the chip erased or
// blank-checked, strict. The run on the simulator's own backend is the
// reference; under mova-vport (the program's serial backend, on the virtual
// clock) and through the FT232R backend's code and the simulated cable,
// every run prints the same, ends the same and leaves the same chip image
// and read-out file. The cases come from the simulator's model list and the
// programs' chip rows: a model joins by being a row.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "tests/app/model_runs.h"
#include "tests/f84/hex_words.h"
#include "tests/support/socket_notes.h"
#include "tests/vport/vport_blackbox.h"

namespace mova::test {
namespace {

using vport::first_difference;
using vport::hex_records;

// A path the simulator is reached by, besides its own backend: how the
// reference run becomes this path's run, and what it leaves on stderr.
struct Path {
  const char* name;
  RunSpec (*run)(const ModelRun& model, RunSpec on_sim);
  void (*expect_err)(const std::string& err);
};

void PrintTo(const Path& path, std::ostream* os) {
  *os << path.name;
}

const Path paths[] = {
    {"vport_virtual_clock",
     [](const ModelRun& model, RunSpec on_sim) {
       on_sim.env.erase("MOVA_PORT");  // mova-vport names its port
       return vport::under_vport(
           {"--chip=" + model.name, "--image=chip.hex", "--strict", "--clock=virtual"},
           std::move(on_sim));
     },
     [](const std::string& err) { vport::expect_clean_summary(err, true); }},
    {"ft232r",
     [](const ModelRun&, RunSpec on_sim) {
       on_sim.env["MOVA_PORT"] += ",ft232r";
       return on_sim;
     },
     [](const std::string& err) { EXPECT_EQ(err, ""); }},
};

std::string sim_port(const ModelRun& model) {
  return "sim:chip=" + model.name + ",image=chip.hex,strict";
}

RunSpec step_run(const ModelRun& model, std::vector<std::string> args, std::string input) {
  args.insert(args.begin(), model.choosing.begin(), model.choosing.end());
  return model.program(std::move(args), {{"MOVA_PORT", sim_port(model)}}, std::move(input));
}

bool all_ones(std::uint16_t value) {
  return (value & (value + 1)) == 0;
}

// Every cell the program reads out of a new chip, each written with a value
// of its own within the bits the cell holds; the configuration word erased
// but for bit 0 (an oscillator bit on every part), so nothing is protected.
// Cells a new chip holds set apart (its calibration) stay out of the image.
std::map<int, std::uint16_t> full_image(const ModelRun& model,
                                        const std::map<int, std::uint16_t>& blank) {
  std::map<int, std::uint16_t> image;
  for (const auto& [address, value] : blank) {
    if (!all_ones(value)) continue;
    image[address] = address == model.config_word_address
                         ? static_cast<std::uint16_t>(value & ~1u)
                         : static_cast<std::uint16_t>((address * 37 + 5) & value);
  }
  return image;
}

// The image as an INHX8M file: a record never spans a gap or two areas.
std::string hex_file(const ModelRun& model, const std::map<int, std::uint16_t>& image) {
  std::string text;
  std::vector<std::uint16_t> run;
  int first = 0;
  int next = -1;
  const auto flush = [&] {
    if (!run.empty()) text += hex_records(static_cast<std::uint32_t>(first), run);
    run.clear();
  };
  for (const auto& [address, value] : image) {
    const bool area_starts = std::find(model.area_bases.begin(), model.area_bases.end(), address) !=
                             model.area_bases.end();
    if (address != next || area_starts) {
      flush();
      first = address;
    }
    run.push_back(value);
    next = address + 1;
  }
  flush();
  return text + ":00000001FF\r\n";
}

class EveryPath : public ::testing::TestWithParam<std::tuple<ModelRun, Path>> {};

TEST_P(EveryPath, SameRunsAsOnTheSimulatorsOwnBackend) {
  const auto& [model, path] = GetParam();
  ASSERT_NE(model.program, nullptr) << "no program has a chip row named " << model.name;

  vport::VportDir on_sim;
  vport::VportDir on_path;
  const RunResult blank = on_sim.run(step_run(model, {"/r", "blank"}, ""));
  ASSERT_EQ(blank.status, 0) << blank.err;
  const std::map<int, std::uint16_t> image =
      full_image(model, f84::hex_words(on_sim.read("blank.hex")));
  ASSERT_FALSE(image.empty());
  std::filesystem::remove(on_sim.file("chip.hex"));  // each path starts from a new chip
  for (const vport::VportDir* dir : {&on_sim, &on_path})
    dir->write("full.hex", hex_file(model, image));

  for (const vport::ChipStep& step : model.steps) {
    SCOPED_TRACE(step.args.front());
    const RunSpec sim_spec = step_run(model, step.args, step.input);
    const RunResult sim = on_sim.run(sim_spec);
    const RunResult other = on_path.run(path.run(model, sim_spec));
    EXPECT_EQ(other.status, sim.status);
    EXPECT_TRUE(other.out == sim.out) << first_difference(other.out, sim.out);
    // An erase that leaves every word it reads erased says so, on every path.
    const std::string quiet = other.err.substr(std::min(sim.err.size(), other.err.size()));
    if (step.args.front() == "/e" && !sim.err.empty()) {
      EXPECT_EQ(sim.err, test::all_erased_note(model.program == movaf84 ? "movaf84" : "mova509"));
      EXPECT_EQ(other.err.substr(0, sim.err.size()), sim.err);
    } else {
      EXPECT_EQ(sim.err, "");
    }
    path.expect_err(quiet);
    EXPECT_TRUE(on_path.read("chip.hex") == on_sim.read("chip.hex")) << "the chip images differ";
    const bool last = &step == &model.steps.back();
    EXPECT_EQ(sim.status == 0, !last || model.last_step_passes) << "status " << sim.status;
  }
  EXPECT_TRUE(on_path.read("back.hex") == on_sim.read("back.hex")) << "the read-outs differ";
  // What was read out is what was written, cell by cell.
  const std::map<int, std::uint16_t> back = f84::hex_words(on_sim.read("back.hex"));
  for (const auto& [address, value] : image) {
    const auto it = back.find(address);
    ASSERT_NE(it, back.end()) << "cell " << std::hex << address << " not read out";
    EXPECT_EQ(it->second, value) << "cell " << std::hex << address;
  }
}

INSTANTIATE_TEST_SUITE_P(Models, EveryPath,
                         ::testing::Combine(::testing::ValuesIn(model_runs()),
                                            ::testing::ValuesIn(paths)),
                         [](const auto& p) {
                           return std::get<0>(p.param).name + "_" + std::get<1>(p.param).name;
                         });

}  // namespace
}  // namespace mova::test
