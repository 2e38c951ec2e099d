/*
 * Filters the system's device list by name and copies the matches as terminated text into the
 * caller's slots, leaving slots past the reported count untouched.
 */
#include "installer/SerialPortDevices.h"

#include "installer/PnpEntitySource.h"
#include "installer/TextConversion.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace Cobblet {

namespace {

constexpr const char *serialPortText = "USB Serial Port";
constexpr const char *makerText = "Orvel";

bool containsIgnoringCase(const std::string &text, const std::string &part)
{
    // Unsigned parameters keep bytes above 0x7F in the range std::tolower accepts.
    return std::search(text.begin(), text.end(), part.begin(), part.end(),
                       [](unsigned char a, unsigned char b) { return std::tolower(a) == std::tolower(b); })
        != text.end();
}

// The system's own query ignores case, like a LIKE pattern.
bool matchesQuery(const PnpEntity &entity)
{
    return containsIgnoringCase(entity.name, makerText) && containsIgnoringCase(entity.name, serialPortText);
}

} // namespace

void listSerialPortDevices(char (*buffers)[deviceSlotSize], int *counter)
{
    int count = 0;
    for (const PnpEntity &entity : PnpEntitySource::query()) {
        if (count == deviceSlotCount)
            break;
        // The maker's name may have any case, the port text may not: "ORVEL USB Serial Port"
        // passes, "Orvel usb serial port" does not.
        if (!matchesQuery(entity) || entity.name.find(serialPortText) == std::string::npos)
            continue;
        // At most 199 bytes are kept, so the terminator copied below still fits the 200-byte slot.
        const std::string entry = truncateUtf8(entity.name + entity.pnpDeviceId, deviceSlotSize - 1);
        std::memcpy(buffers[count], entry.c_str(), entry.size() + 1);
        ++count;
    }
    *counter = count;
}

} // namespace Cobblet
