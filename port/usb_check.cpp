#include "port/usb_check.h"

#include <string>
#include <system_error>

namespace mova {

namespace fs = std::filesystem;

// /sys/dev/char/MAJOR:MINOR is the tty's class device; its "device" link leads
// to the hardware (a UART on the platform or PCI bus, or a USB interface), and
// each level up the hardware tree names its bus in a "subsystem" link.
bool char_device_on_usb(unsigned major, unsigned minor, const fs::path& sysfs_root) {
  std::error_code ec;
  const fs::path class_device =
      sysfs_root / "dev" / "char" / (std::to_string(major) + ":" + std::to_string(minor));
  fs::path node = fs::canonical(class_device / "device", ec);
  if (ec) return false;
  const fs::path devices = fs::canonical(sysfs_root / "devices", ec);
  if (ec) return false;
  while (node != devices && node.has_relative_path() && node != node.parent_path()) {
    const fs::path bus = fs::canonical(node / "subsystem", ec);
    if (!ec && bus.filename() == "usb") return true;
    node = node.parent_path();
  }
  return false;
}

}  // namespace mova
