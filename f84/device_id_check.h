// What is in the socket, told by the device ID: the PIC16F84A answers at
// 0x2006 with 0x0560 and a 5-bit revision; the PIC16F84 and PIC16C84 have
// none there and read 0x3FFF, as an empty socket does (the data line gives
// back the programmer's own output). Read before anything else reaches the
// chip.
#pragma once

#include "f84/f84_run.h"

namespace mova::f84 {

// In a mode whose chip row has a device ID (/a), a chip that does not
// answer with it stops the run (said on stderr): a PIC16F84 would be
// written with a cycle it lacks, word by word in vain. In the other modes, a
// chip that answers with a row's ID (a PIC16F84A) gets one line on stderr
// and the run goes on.
// Switches the lines off again (a prompt may follow). Returns false when the
// run must stop.
bool check_device_id(F84Run& run);

}  // namespace mova::f84
