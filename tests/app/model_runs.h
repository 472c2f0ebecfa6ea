// The simulator's models, each with the program row that serves it: how a
// test runs a model through its program, taken from the rows themselves.
#pragma once

#include <map>
#include <ostream>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "c509/chip_table.h"
#include "f84/chip_table.h"
#include "sim/chip_models.h"
#include "tests/support/blackbox.h"

namespace mova::test {

// One simulated model and the program row that serves it.
struct ModelRun {
  std::string name;
  // Null when no program has a row of the model's name.
  RunSpec (*program)(std::vector<std::string>, std::map<std::string, std::string>,
                     std::string) = nullptr;
  std::vector<std::string> choosing;  // the arguments that choose the row
  int config_word_address = 0;
  std::vector<int> area_bases;  // where the row's HEX areas begin
};

// The arguments that choose a row, as the row tells them.
template <class Row, class Options>
inline std::vector<std::string> choosing_arguments(
    const Row& row, const std::vector<std::pair<bool Options::*, const char*>>& letters) {
  if constexpr (requires { row.choosing_option; }) {
    if (row.choosing_option.empty()) return {};
    return {std::string(row.choosing_option)};
  } else {
    for (const auto& [option, letter] : letters) {
      if (row.option == option) return {letter};
    }
    return {};
  }
}

template <class Row>
inline ModelRun model_run(std::string_view name, const Row& row, std::vector<std::string> choosing,
                          RunSpec (*program)(std::vector<std::string>,
                                             std::map<std::string, std::string>, std::string)) {
  ModelRun run{.name = std::string(name),
               .program = program,
               .choosing = std::move(choosing),
               .config_word_address = row.config_word_address,
               .area_bases = {}};
  for (const auto& area : row.areas) run.area_bases.push_back(area.base);
  return run;
}

inline std::vector<ModelRun> model_runs() {
  std::vector<ModelRun> runs;
  for (const std::string_view name : sim::chip_model_names()) {
    std::optional<ModelRun> run;
    for (const mova::f84::ChipRow* row : mova::f84::chip_rows) {
      if (row->name != name) continue;
      const std::vector<std::pair<bool mova::f84::RunOptions::*, const char*>> letters = {
          {&mova::f84::RunOptions::opt_f84a, "/a"}, {&mova::f84::RunOptions::opt_c84, "/c"}};
      run = model_run(name, *row, choosing_arguments(*row, letters), movaf84);
    }
    for (const mova::c509::ChipRow* row : mova::c509::chip_rows) {
      if (row->name != name) continue;
      const std::vector<std::pair<bool mova::c509::RunOptions::*, const char*>> letters = {
          {&mova::c509::RunOptions::opt_c508, "/8"}};
      run = model_run(name, *row, choosing_arguments(*row, letters), mova509);
    }
    if (!run) run = ModelRun{.name = std::string(name), .choosing = {}, .area_bases = {}};
    runs.push_back(*run);
  }
  return runs;
}

// A case of a model prints as the model's name.
inline void PrintTo(const ModelRun& model, std::ostream* os) {
  *os << model.name;
}

}  // namespace mova::test
