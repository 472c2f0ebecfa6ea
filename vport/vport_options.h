// mova-vport's command line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace mova::vport {

inline constexpr const char* default_port_path = "/dev/ttyMOVA0";

struct VportOptions {
  // The chip keys, with the values of MOVA_PORT=sim:.
  std::string chip = "none";
  std::optional<std::string> image;
  std::optional<std::string> osccal;
  std::optional<std::string> pulses;
  std::optional<std::string> fail;
  bool strict = false;
  // The port.
  std::uint64_t latency_us = 0;
  std::uint64_t unplug_after = 0;  // 0: never
  bool virtual_clock = false;
  std::uint64_t call_us = 1;     // the least time between two modem-control calls' instants
  std::uint64_t read_ns = 1000;  // what one clock read takes on the virtual clock
  std::optional<std::string> trace;
  std::string path = default_port_path;
  bool help = false;
  bool version = false;
  std::vector<std::string> command;
};

// Nothing, and one sentence in error, when the command line is wrong.
std::optional<VportOptions> parse_vport_options(const std::vector<std::string>& args,
                                                std::string& error);

// The simulator keys the chip options give, as after MOVA_PORT=sim:, with
// the image's or without.
std::string sim_keys(const VportOptions& options, bool with_image);

std::string vport_usage();

}  // namespace mova::vport
