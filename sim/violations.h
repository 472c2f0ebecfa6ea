// Violations of the serial programming protocol, as a chip model notes them.
//
// A model only notes what it saw and when; the simulated programmer decides
// what to do with it (print it, stop a strict run).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace mova::sim {

struct Violation {
  std::uint64_t time_us;
  std::string what;
  friend bool operator==(const Violation&, const Violation&) = default;
};

class ViolationLog {
 public:
  void note(std::uint64_t time_us, std::string what) {
    pending_.push_back({time_us, std::move(what)});
  }
  // The violations noted since the previous call, oldest first.
  std::vector<Violation> take() { return std::exchange(pending_, {}); }

 private:
  std::vector<Violation> pending_;
};

// The text told for one violation, after the simulator's "sim: ".
std::string violation_line(const Violation& violation);

// What a chip model tells that breaks no rule but explains a result, such as
// a command the chip does not implement and ignores. Kept like violations, in
// a log of its own, and never a reason to stop a run.
using ChipNote = Violation;
using NoteLog = ViolationLog;

// The text told for one note, after the simulator's "sim: ".
std::string note_line(const ChipNote& note);

}  // namespace mova::sim
