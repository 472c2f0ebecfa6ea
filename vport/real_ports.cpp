#include "vport/real_ports.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cstring>
#include <string_view>

namespace mova::vport {

namespace {

// Node names, each followed by a number.
constexpr std::string_view numbered_names[] = {
    "/dev/ttyS", "/dev/ttyUSB", "/dev/ttyACM", "/dev/ttyAMA",
    "/dev/ttymxc", "/dev/lp", "/dev/parport", "/dev/ppdev"};
// Folders of links to the nodes (by-id, by-path).
constexpr std::string_view link_folders[] = {"/dev/serial/"};

// The kernel's device numbers of those drivers (Documentation/admin-guide/
// devices.txt); major 4 below minor 64 holds the virtual consoles.
struct PortDevice {
  unsigned major;
  unsigned first_minor;
};
constexpr PortDevice port_devices[] = {
    {4, 64},   // ttyS
    {188, 0},  // ttyUSB
    {166, 0},  // ttyACM
    {204, 64}, // ttyAMA
    {99, 0},   // parport (ppdev)
    {6, 0},    // lp
    {207, 16}, // ttymxc
};

}  // namespace

bool named_like_a_port(std::string_view path) {
  for (const std::string_view name : numbered_names) {
    if (path.size() > name.size() && path.starts_with(name) &&
        path.substr(name.size()).find_first_not_of("0123456789") == std::string_view::npos) {
      return true;
    }
  }
  for (const std::string_view folder : link_folders) {
    if (path.starts_with(folder)) return true;
  }
  return false;
}

bool names_real_port(const char* path) {
  if (path == nullptr) return false;
  if (named_like_a_port(path)) return true;
  struct stat node {};
  if (::stat(path, &node) != 0 || !S_ISCHR(node.st_mode)) return false;
  return is_real_port_number(major(node.st_rdev), minor(node.st_rdev));
}

bool is_real_port_number(unsigned major, unsigned minor) {
  for (const PortDevice& device : port_devices) {
    if (major == device.major && minor >= device.first_minor) return true;
  }
  return false;
}

}  // namespace mova::vport
