#ifndef COBBLET_SERIALPORTDEVICES_H
#define COBBLET_SERIALPORTDEVICES_H

#include <cstddef>

namespace Cobblet {

constexpr int deviceSlotCount = 5;
constexpr std::size_t deviceSlotSize = 200;

// Fills the slots with the phones that show as the maker's USB serial ports,
// in the system's order: each slot holds the device's name directly followed
// by its device ID, cut to fit at a character boundary. Devices beyond the
// last slot are left out. *counter is set to the number of slots filled.
void listSerialPortDevices(char (*buffers)[deviceSlotSize], int *counter);

} // namespace Cobblet

#endif
