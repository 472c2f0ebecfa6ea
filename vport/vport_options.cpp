#include "vport/vport_options.h"

#include <map>
#include <span>
#include <string>
#include <string_view>

#include "sim/chip_models.h"

namespace mova::vport {

namespace {

// A decimal number from low to high, or nothing.
std::optional<std::uint64_t> parse_number(const std::string& text, std::uint64_t low,
                                          std::uint64_t high) {
  // Nineteen digits at most keep the sum below from overflowing: 9999999999999999999 still fits in
  // 64 bits, while twenty digits may not. Leading zeros count towards the limit.
  if (text.empty() || text.size() > 19) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : text) {
    // Signs, spaces and a 0x prefix are refused here too, so "+5" and "0x10" give nothing.
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  if (value < low || value > high) return std::nullopt;
  return value;
}

// The values end up in the simulator's key list, where a comma separates keys.
bool plain_value(const std::string& name, const std::string& value, std::string& error) {
  if (value.empty()) {
    error = "--" + name + "= needs a value";
    return false;
  }
  // Without this, --osccal=1,strict would slip a second key into the list.
  if (value.find(',') != std::string::npos) {
    error = "--" + name + "=" + value + ": a comma cannot be passed on to the simulator";
    return false;
  }
  return true;
}

// The options that take no value; every other known one takes one.
constexpr const char* flags[] = {"strict", "help", "version"};
// A name added here needs its own branch in take as well; without one the option would be accepted
// and its value silently lost.
constexpr const char* valued[] = {"chip",         "image", "osccal",    "pulses",    "fail",
                                  "latency",      "unplug-after", "clock", "call-cost",
                                  "read-cost",    "trace", "path"};

bool listed(const std::string& name, std::span<const char* const> names) {
  for (const char* known : names) {
    if (name == known) return true;
  }
  return false;
}

// Checks one option and stores it; on false, error holds the sentence for the user. The name and
// the presence of a value are settled first, so the branches below see known names that came with
// an equals sign.
bool take(const std::string& name, const std::string& value, bool has_value, VportOptions& options,
          std::string& error) {
  if (listed(name, flags)) {
    // An equals sign alone counts as a value, so --strict= is refused as well.
    if (has_value) {
      error = "--" + name + " takes no value";
      return false;
    }
    (name == "strict" ? options.strict : name == "help" ? options.help : options.version) = true;
    return true;
  }
  if (!listed(name, valued)) {
    error = "unknown option --" + name;
    return false;
  }
  if (!has_value) {
    error = "--" + name + " needs a value (--" + name + "=...)";
    return false;
  }
  if (name == "chip") {
    if (!plain_value(name, value, error)) return false;
    options.chip = value;
  } else if (name == "image" || name == "osccal" || name == "pulses" || name == "fail") {
    if (!plain_value(name, value, error)) return false;
    // The last arm needs no test of its own, as the condition above lets in just these four names.
    std::optional<std::string>& field = name == "image"    ? options.image
                                        : name == "osccal" ? options.osccal
                                        : name == "pulses" ? options.pulses
                                                           : options.fail;
    field = value;
  } else if (name == "latency") {
    // The upper bound also keeps the later conversion to nanoseconds small: 10000000 * 1000 is far
    // below the 64-bit limit.
    const std::optional<std::uint64_t> us = parse_number(value, 0, 10'000'000);
    if (!us) {
      error = "--latency= takes microseconds from 0 to 10000000";
      return false;
    }
    options.latency_us = *us;
  } else if (name == "unplug-after") {
    // Zero is refused because unplug_after uses it for never. The upper bound,
    // 4611686018427387904, has 19 digits and so is still within what parse_number reads.
    const std::optional<std::uint64_t> n = parse_number(value, 1, UINT64_C(1) << 62);
    if (!n) {
      error = "--unplug-after= takes a count of modem-control calls from 1";
      return false;
    }
    options.unplug_after = *n;
  } else if (name == "call-cost") {
    const std::optional<std::uint64_t> us = parse_number(value, 0, 1'000'000);
    if (!us) {
      error = "--call-cost= takes microseconds from 0 to 1000000";
      return false;
    }
    options.call_us = *us;
  } else if (name == "read-cost") {
    const std::optional<std::uint64_t> ns = parse_number(value, 0, 1'000'000'000);
    if (!ns) {
      error = "--read-cost= takes nanoseconds from 0 to 1000000000";
      return false;
    }
    options.read_ns = *ns;
  } else if (name == "clock") {
    if (value != "wall" && value != "virtual") {
      error = "--clock= takes wall or virtual";
      return false;
    }
    options.virtual_clock = value == "virtual";
  } else if (name == "trace") {
    // This measures the name as typed. run_with_virtual_port puts the current directory before a
    // relative one and checks the length again when it copies the result.
    if (value.empty() || value.size() >= 1024) {
      error = "--trace= takes the name of a file, shorter than 1024 bytes";
      return false;
    }
    options.trace = value;
  } else if (name == "path") {
    // The size test refuses "/" alone; the longest path accepted has 255 bytes.
    if (value.size() < 2 || value[0] != '/' || value.size() >= 256) {
      error = "--path= takes an absolute path, shorter than 256 bytes";
      return false;
    }
    options.path = value;
  }
  return true;
}

}  // namespace

std::optional<VportOptions> parse_vport_options(const std::vector<std::string>& args,
                                                std::string& error) {
  VportOptions options;
  std::map<std::string, bool> seen;
  std::size_t i = 0;
  for (; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // The separator itself is skipped, so a command whose name starts with dashes can follow it.
    if (arg == "--") {
      ++i;
      break;
    }
    // This bypasses the check for repeats, so -h may stand beside --help or be given twice.
    if (arg == "-h") {
      options.help = true;
      continue;
    }
    // The first word without two dashes starts the command, and later options belong to it: in
    // "--strict make --help", --help goes to make. A single-dash word other than -h also ends up
    // as the command.
    if (arg.rfind("--", 0) != 0) break;
    // Only the first equals sign splits, so --image=a=b has the value "a=b". For --chip=none, eq
    // is 6 and the name is the 4 characters from index 2.
    const std::size_t eq = arg.find('=');
    const std::string name = arg.substr(2, eq == std::string::npos ? std::string::npos : eq - 2);
    // Looking a name up adds it as false, which does no harm since it is set to true just below. A
    // repeat is an error even with the same value; the last one does not win.
    if (seen[name]) {
      error = "--" + name + " is given twice";
      return std::nullopt;
    }
    seen[name] = true;
    // Both --chip and --chip= give an empty value here; the third argument of take tells them
    // apart.
    const std::string value = eq == std::string::npos ? "" : arg.substr(eq + 1);
    if (!take(name, value, eq != std::string::npos, options, error)) return std::nullopt;
  }
  options.command.assign(args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
  // Help and version excuse a missing command, but not a faulty option, which has already returned
  // above.
  if (options.command.empty() && !options.help && !options.version) {
    error = "no command to run with the virtual port";
    return std::nullopt;
  }
  return options;
}

// With chip pic16f84, pulses 3 and strict set, this gives "chip=pic16f84,pulses=3,strict"; unset
// values leave no key. run_with_virtual_port asks for the list without the image to make a blank
// chip, and with it to open the image file.
std::string sim_keys(const VportOptions& options, bool with_image) {
  std::string keys = "chip=" + options.chip;
  const auto add = [&keys](const char* key, const std::optional<std::string>& value) {
    if (value) keys += std::string(",") + key + "=" + *value;
  };
  if (with_image) add("image", options.image);
  add("osccal", options.osccal);
  add("pulses", options.pulses);
  add("fail", options.fail);
  if (options.strict) keys += ",strict";
  return keys;
}

namespace {

// The --chip option's lines: every model the simulator has, as many to a
// line as fit, then how to leave the socket empty.
std::string chip_option_help() {
  constexpr std::string_view lead = "  --chip=MODEL       ";
  constexpr std::size_t width = 75;
  std::string text(lead);
  std::size_t column = lead.size();
  bool first = true;
  for (const std::string_view name : sim::chip_model_names()) {
    if (!first && column + 1 + name.size() + 1 > width) {
      text += "\n" + std::string(lead.size(), ' ');
      column = lead.size();
    } else if (!first) {
      text += ' ';
      ++column;
    }
    text += std::string(name) + ",";
    column += name.size() + 1;
    first = false;
  }
  return text + "\n" + std::string(lead.size(), ' ') +
         "or none for an empty socket (the default)\n";
}

}  // namespace

std::string vport_usage() {
  return "usage: mova-vport [OPTION]... [--] COMMAND [ARG]...\n"
         "Runs COMMAND with a virtual serial port whose lines drive a simulated PIC\n"
         "programmer: RTS clock, DTR data, break Vpp, CTS the data line read back.\n"
         "MOVA_PORT is set to tty:PATH unless it is set already.\n"
         "\n"
         "The chip (the keys of MOVA_PORT=sim:):\n" +
         chip_option_help() +
         "  --image=FILE       keep the chip in FILE; without it the chip lasts as\n"
         "                     long as mova-vport runs\n"
         "  --osccal=0xNNN     the calibration word of a new 12-bit chip\n"
         "  --pulses=N         the pulses a 12-bit EPROM word needs (1-100)\n"
         "  --fail=0xADDR      the cell at that chip address never takes a write\n"
         "  --strict           the first protocol violation stops the port (status 4)\n"
         "The port:\n"
         "  --latency=US       every modem-control call takes US microseconds\n"
         "  --unplug-after=N   the N-th modem-control call and every later one fail\n"
         "                     with EIO, as when an adapter is pulled out\n"
         "  --clock=wall       line changes happen on the monotonic clock (default)\n"
         "  --clock=virtual    clock reads and sleeps move a virtual clock instead\n"
         "  --call-cost=US     the least time between two modem-control calls\n"
         "                     (default 1; 0 lets two calls share an instant)\n"
         "  --read-cost=NS     what each clock read takes on the virtual clock\n"
         "                     (default 1000; 0: reading the clock takes no time)\n"
         "  --trace=FILE       record what the lines did as a VCD file\n"
         "  --path=PATH        the port's path, which must name no file or a real\n"
         "                     serial port, never opened then (default /dev/ttyMOVA0)\n"
         "  -h, --help         this text;  --version  the version\n"
         "At the end one line on stderr tells the modem-control calls, the line\n"
         "changes and reads, the time the port was open and the protocol violations.\n"
         "Exit status: COMMAND's (128+N when signal N ended it), at least 3 when the\n"
         "chip image or the trace could not be saved, 4 when --strict stopped the\n"
         "port, 2 for a wrong command line, 3 when the port cannot be made, 126 or\n"
         "127 when COMMAND cannot be run.\n";
}

}  // namespace mova::vport
