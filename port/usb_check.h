// Whether a serial device sits on a USB adapter, as sysfs shows it.
#pragma once

#include <filesystem>

namespace mova {

// True when the character device major:minor, or any device above it, is on
// the usb bus. sysfs_root is /sys except in tests.
bool char_device_on_usb(unsigned major, unsigned minor, const std::filesystem::path& sysfs_root);

}  // namespace mova
