// The machine's real serial and parallel ports, which nothing run under
// mova-vport may open: a bench for programmer software must never reach a
// real port (opening one already moves DTR and RTS of whatever hangs on it).
#pragma once

#include <string_view>

namespace mova::vport {

// Whether path is named like such a port (ttyS, ttyUSB, ttyACM, ttyAMA,
// ttymxc, lp, parport and ppdev nodes, /dev/serial links), by the name
// alone: the file system is never looked at.
bool named_like_a_port(std::string_view path);

// Whether path names such a port: by its name, or by the device numbers of
// the node it leads to, whatever its name.
bool names_real_port(const char* path);

// Whether a character device's numbers are those of such a port.
bool is_real_port_number(unsigned major, unsigned minor);

}  // namespace mova::vport
