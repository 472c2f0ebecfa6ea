// What mova-vport and every process of its command share: the settings of
// the virtual port, set once before the command starts, and what the
// processes count and hold while it runs.
//
// It lives in one page of anonymous shared memory whose descriptor the
// command inherits; MOVA_VPORT names that descriptor. The counters stay
// readable after a process of the command has died, even by a signal, so
// mova-vport can always tell the totals.
#pragma once

#include <pthread.h>
#include <sys/types.h>

#include <atomic>
#include <cstdint>

namespace mova::vport {

// The environment variable that names the shared page's descriptor.
inline constexpr const char* state_variable = "MOVA_VPORT";

struct PortSettings {
  char path[256];       // the virtual port, as the command opens it
  char device[64];      // the pseudo-terminal that stands in for it as a file
  char sim_keys[2048];  // the simulated programmer, in MOVA_PORT=sim: keys
  char trace[1024];     // a VCD file of what the port saw, or empty
  bool virtual_clock;
  std::uint64_t latency_ns;    // the cost of each modem-control call
  std::uint64_t unplug_after;  // the modem-control call that finds the adapter gone; 0: never
  // The clocks when mova-vport started: the virtual clock counts from here.
  std::int64_t monotonic_start_ns;
  std::int64_t realtime_start_ns;
};

// At most this many processes may have the port open at once (only root can
// open a port taken for exclusive use, as on a real port).
inline constexpr int max_holders = 32;

struct SharedState {
  std::uint64_t magic;
  PortSettings settings;

  // The exclusive-use flag and the processes that hold the port open, under
  // a robust lock: a holder that dies keeps no one out.
  pthread_mutex_t lock;
  bool exclusive;
  pid_t holders[max_holders];

  std::atomic<std::uint64_t> modem_calls;
  std::atomic<std::uint64_t> line_changes;
  std::atomic<std::uint64_t> line_reads;
  std::atomic<std::uint64_t> violations;
  std::atomic<std::uint64_t> port_ns;       // time the port has been open, summed
  std::atomic<std::uint64_t> unplugged_at;  // the call that found it gone; 0: plugged in
  std::atomic<bool> strict_stopped;         // the first violation of a strict run stopped it
  std::atomic<std::int64_t> virtual_ns;     // the virtual clock since the start
  std::atomic<std::uint64_t> slept_ns;      // what sleeping calls asked for, virtual clock
};

inline constexpr std::uint64_t state_magic = 0x6d6f7661'76706f72;  // "movavpor"

// mova-vport's side: a new shared page with these settings, and its
// descriptor (inherited by children, never 0-2). Null and errno set when it
// cannot be made.
SharedState* create_shared_state(const PortSettings& settings, int& fd);

// The command's side: the page that MOVA_VPORT names, or null when the
// variable is unset or names no such page.
SharedState* attach_shared_state();

// Runs under the holders' lock; a holder that died holding it leaves it
// consistent, as nothing in it is half-written for long.
class HoldersLock {
 public:
  explicit HoldersLock(SharedState& state);
  ~HoldersLock();
  HoldersLock(const HoldersLock&) = delete;
  HoldersLock& operator=(const HoldersLock&) = delete;

 private:
  SharedState& state_;
};

}  // namespace mova::vport
