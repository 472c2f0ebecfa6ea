// MOVA_PORT=sim:... : the simulated programmer.
#include "app/backend_opens.h"
#include "app/backend_setting.h"
#include "core/exit_status.h"
#include "core/run_stop.h"

namespace mova {

std::unique_ptr<LineBackend> open_sim_backend(const BackendSetting& setting, const BackendRow&,
                                              std::string& error) {
  // The simulator's strict stop ends the run as a protocol violation.
  const auto strict_stop = [] { throw RunStop{exit_status::protocol}; };
  if (std::unique_ptr<LineBackend> through_ft232r =
          open_sim_ft232r_backend(setting, strict_stop, error)) {
    return through_ft232r;
  }
  if (!error.empty()) return nullptr;
  return sim::open_programmer(setting.keys, strict_stop, error, setting.chip_use);
}

// Without an image among the keys the list stays empty, so a trace name has no chip image to clash
// with.
std::vector<BackendFile> sim_backend_files(const BackendSetting& setting) {
  std::vector<BackendFile> files;
  if (const std::optional<std::string> image = sim::image_file(setting.keys)) {
    files.push_back({"the chip image", *image});
  }
  return files;
}

}  // namespace mova
