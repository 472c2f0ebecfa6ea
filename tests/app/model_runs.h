// The simulator's models, each with the program row that serves it: how a
// test runs a model through its program, taken from the rows themselves.
#pragma once

#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "c509/chip_table.h"
#include "f84/chip_table.h"
#include "sim/chip_models.h"
#include "tests/support/blackbox.h"
#include "tests/vport/vport_blackbox.h"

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
  // The runs of a whole-chip scenario on this model: the full image written,
  // verified and read out, then the chip erased (and blank-checked).
  std::vector<vport::ChipStep> steps = vport::full_chip_steps();
  // Whether the last run ends with status 0: an erase, or the blank check of
  // an erased chip; the blank check of a programmed OTP chip does not.
  bool last_step_passes = true;
};

// A model run from the row of the model's name in one program's table.
template <class Row>
ModelRun model_run(const Row& row,
                   RunSpec (*program)(std::vector<std::string>, std::map<std::string, std::string>,
                                      std::string)) {
  ModelRun run{.name = std::string(row.name),
               .program = program,
               .choosing = {},
               .config_word_address = row.config_word_address,
               .area_bases = {}};
  if (!row.choosing_option.empty()) run.choosing.emplace_back(row.choosing_option);
  for (const auto& area : row.areas) run.area_bases.push_back(area.base);
  return run;
}

inline std::vector<ModelRun> model_runs() {
  std::vector<ModelRun> runs;
  for (const std::string_view name : sim::chip_model_names()) {
    std::optional<ModelRun> run;
    for (const mova::f84::ChipRow* row : mova::f84::chip_rows) {
      if (row->name == name) run = model_run(*row, movaf84);
    }
    for (const mova::c509::ChipRow* row : mova::c509::chip_rows) {
      if (row->name != name) continue;
      run = model_run(*row, mova509);
      // A flash part is erased with /b before its blank check.
      if (row->erase) {
        run->steps.insert(run->steps.end() - 1, {{"/b"}, "1\n"});
      } else {
        run->last_step_passes = false;
      }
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
