// What mova-vport and every process of its command share: the settings of
// the virtual port, set once before the command starts, and what the
// processes count and hold while it runs.
//
// It lives in one mapping of anonymous shared memory whose descriptor the
// command inherits; MOVA_VPORT names that descriptor. The counters stay
// readable after a process of the command has died, even by a signal, so
// mova-vport can always tell the totals.
#pragma once

#include <pthread.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace mova::vport {

// The environment variable that names the shared page's descriptor.
inline constexpr const char* state_variable = "MOVA_VPORT";

struct PortSettings {
  char path[256];       // the virtual port, as the command opens it
  char device[64];      // the pseudo-terminal that stands in for it as a file
  char sim_keys[2048];  // the simulated programmer, in MOVA_PORT=sim: keys
  char trace[1024];     // a VCD file of what the port saw, or empty
  char trace_name[1024];  // the same as the user named it, for messages
  mode_t trace_mode;      // an older trace's permissions, or a new file's
  dev_t device_number;  // the pseudo-terminal's, to know its descriptors after an exec
  bool virtual_clock;
  std::uint64_t call_us;       // the least time between two modem-control calls' instants
  std::uint64_t read_ns;       // what one clock read moves the virtual clock on
  std::uint64_t latency_ns;    // the cost of each modem-control call
  std::uint64_t unplug_after;  // the modem-control call that finds the adapter gone; 0: never
  // The clocks when mova-vport started: the virtual clock counts from here.
  std::int64_t monotonic_start_ns;
  std::int64_t realtime_start_ns;
};

// At most this many processes may have the port open at once (only root can
// open a port taken for exclusive use, as on a real port).
inline constexpr int max_holders = 32;
inline constexpr std::int64_t not_counted = INT64_MIN;

struct SharedState {
  std::uint64_t magic;
  PortSettings settings;

  // The exclusive-use flag and the processes that hold the port open, under
  // a robust lock: a holder that dies keeps no one out.
  pthread_mutex_t lock;
  bool exclusive;
  pid_t holders[max_holders];
  // When each holder opened it, on the port's clock (the virtual clock's
  // nanoseconds, or the monotonic clock's): a holder killed before its last
  // close still counts the time it had the port open. One that only
  // inherited it across exec, from a holder still counted, is not_counted.
  std::int64_t holders_since[max_holders];

  std::atomic<std::uint64_t> modem_calls;
  std::atomic<std::uint64_t> line_changes;
  std::atomic<std::uint64_t> line_reads;
  std::atomic<std::uint64_t> violations;
  std::atomic<std::uint64_t> port_ns;       // time the port has been open, summed
  std::atomic<std::uint64_t> unplugged_at;  // the call that found it gone; 0: plugged in
  std::atomic<bool> strict_stopped;         // the first violation of a strict run stopped it
  std::atomic<std::int64_t> virtual_ns;     // the virtual clock since the start
  std::atomic<std::uint64_t> slept_ns;      // what sleeping calls asked for, virtual clock
  std::atomic<std::uint64_t> opens;         // opens of the port that succeeded
  std::atomic<std::uint64_t> pin_changes;   // lines that changed, each counted
  std::atomic<bool> trace_failed;           // a process's trace was not written whole
  std::atomic<bool> device_refusal_told;    // the note on a real port refused is given once
  // The trace file the run may write over: the one found at the start, then
  // the last one a process of the run wrote, as it was then (its inode's
  // change time too, as a freed inode's number comes back). Inode 0: none,
  // the name must stay free for the run's first trace.
  std::atomic<std::uint64_t> trace_device;
  std::atomic<std::uint64_t> trace_inode;
  std::atomic<std::int64_t> trace_changed_ns;

  // The chip itself, which outlives every process that drives it: after each
  // change of its memory the driving process writes it whole into the copy
  // that is not current, then makes that one current, all under chip_lock.
  // A process killed at any instant leaves the current copy whole, and
  // mova-vport saves it to the image at the end. A process that finds the
  // generation moved on (another process wrote) takes the current copy first.
  // The two copies follow this record in the same mapping, each as many
  // cells as the chip in the socket has, area after area.
  pthread_mutex_t chip_lock;
  std::uint32_t chip_cells;                 // cells of each copy, fixed when the mapping is made
  std::atomic<std::uint32_t> chip_current;  // 0 or 1
  std::atomic<std::uint64_t> chip_generation;
  std::atomic<bool> chip_used;              // some process started the programmer

  std::uint16_t* chip_copy(std::uint32_t which) {
    return reinterpret_cast<std::uint16_t*>(reinterpret_cast<unsigned char*>(this) +
                                            sizeof(SharedState)) +
           std::size_t{which} * chip_cells;
  }
};

// The bytes of the mapping that holds the record and two copies of a chip
// of this many cells.
constexpr std::size_t shared_state_size(std::uint32_t chip_cells) {
  return sizeof(SharedState) + 2 * std::size_t{chip_cells} * sizeof(std::uint16_t);
}

inline constexpr std::uint64_t state_magic = 0x6d6f7661'76706f72;  // "movavpor"

// mova-vport's side: a new shared mapping with these settings and room for
// a chip of chip_cells cells, and its descriptor (never 0-2). Null and errno
// set when it cannot be made. The
// command finds it by the path /proc/PID/fd/FD, which every process of the
// command can open whatever descriptors it closed.
SharedState* create_shared_state(const PortSettings& settings, std::uint32_t chip_cells,
                                 int& fd);

// The command's side: the page that MOVA_VPORT names (that path), or null
// when the variable is unset or names no such page.
SharedState* attach_shared_state();

// The time of every open that had no last close (its process was killed)
// added to the port's open time, up to now_ns on the port's clock; the
// holders are cleared.
void count_unclosed_opens(SharedState& state, std::int64_t now_ns);

// Whether a file found under the trace's name is the one the run may
// replace; the one to replace from now on.
bool is_replaceable_trace(const SharedState& state, const struct stat& found);
void keep_as_replaceable_trace(SharedState& state, const struct stat& found);

// Runs under the holders' lock; a holder that died holding it leaves it
// consistent, as nothing in it is half-written for long.
class HoldersLock {
 public:
  explicit HoldersLock(SharedState& state) : HoldersLock(state.lock) {}
  explicit HoldersLock(pthread_mutex_t& lock);
  ~HoldersLock();
  HoldersLock(const HoldersLock&) = delete;
  HoldersLock& operator=(const HoldersLock&) = delete;

 private:
  pthread_mutex_t& lock_;
};

}  // namespace mova::vport
