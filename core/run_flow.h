// The run of either program, from the banner to the exit status: command
// line, file checks, port preparation, one operation, lines off.
//
// The two programs differ in their options and operations only; each
// describes itself through ProgramFlow and this code runs the rest.
#pragma once

#include <string_view>

#include "core/console.h"
#include "core/file_name.h"
#include "core/hex_reader.h"
#include "core/line_port.h"
#include "core/read_tally.h"
#include "core/run_files.h"
#include "core/text_line.h"

namespace mova {

// Everything an operation works with during one run.
struct Session {
  Session(Console& run_console, PortAccess& port, FrameGap gap)
      : console(run_console), hw(port, gap) {}
  Console& console;
  Hardware hw;
  RunFiles files;
  LineBuffer line_buffer;
  bool abort_flag = false;
};

// The run's HEX file as the loader reads it.
inline HexSource hex_source(Session& session) {
  return {session.files.hex_stream, session.line_buffer, session.console, session.abort_flag};
}

class ProgramFlow {
 public:
  virtual ~ProgramFlow() = default;
  virtual std::string_view program_name() const = 0;
  virtual std::string_view banner_title() const = 0;
  virtual FrameGap frame_gap() const = 0;
  // The usage screen's lines, without the banner.
  virtual void print_usage(Console& console) const = 0;
  // One argument beginning with '/'. Prints the fault's message and returns
  // false when the option is refused.
  virtual bool take_option(std::string_view argument, Console& console) = 0;
  virtual FileArgument& file_argument() = 0;
  virtual bool timer_test_requested() const = 0;
  virtual bool needs_input_file() const = 0;
  virtual bool wants_output_file() const = 0;
  virtual bool refuses_file_name() const = 0;
  // The chosen operation: 0 when it completed, 1 when it stopped.
  virtual int run_operation(Session& session) = 0;
  // The read commands of the operations and what an erased location gives.
  virtual std::span<const ErasedRead> erased_reads() const { return {}; }
  // Whether the chosen operation may write the chip (a burn, an erase); a
  // verify, a read-out, a check or the timer test only read it.
  virtual bool may_change_chip() const = 0;
  // Whether the chosen operation gets the line that every word it read was
  // erased.
  virtual bool tells_all_erased() const { return true; }
};

// Starts the hardware backend once the command line and the files have
// passed their checks. Prints its own message and returns false when the
// port cannot start. The run's files are given so that nothing the port
// writes (a trace, a simulated chip's image) can take the place of one of
// them; may_change_chip, so that a chip kept in a read-only file serves the
// runs that only read it.
class BackendStarter {
 public:
  virtual ~BackendStarter() = default;
  virtual bool start(const RunFiles& files, bool may_change_chip) = 0;
};

// Runs the whole program and returns its exit status. A RunStop thrown
// anywhere in the run (a signal, a port failure) ends it with the lines
// switched off and the files closed.
int run_program(ProgramFlow& flow, int argc, const char* const* argv, Console& console,
                PortAccess& port, BackendStarter& starter);

}  // namespace mova
