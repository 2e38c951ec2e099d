#ifndef COBBLET_APICONFIGURATION_H
#define COBBLET_APICONFIGURATION_H

#include <cstdint>
#include <optional>
#include <string>

namespace Cobblet {

// Where the connectivity API is installed and how it is to be used. The host
// keeps this in a small "name=value" file (names compared without regard to
// case); COBBLET_API_CONFIG names another file in its place.
class ApiConfiguration
{
public:
    // Loaded through the system's search order when no configured path loads.
    static constexpr const char *defaultLibraryName = "libTandrel.so";
    // Option bit 0: run no watcher for the connectivity service's events.
    static constexpr uint32_t noWatcherOption = 0x1;

    // The library path stored under valueName ("DMAPI" or "FSAPI"); nothing
    // when the file or value is missing or the path does not fit the API's
    // 260-byte path buffer.
    static std::optional<std::string> libraryPath(const char *valueName);
    // The "Options" word; 0 when missing or not a 32-bit number.
    static uint32_t options();
    // The folder holding the connectivity service's two events;
    // COBBLET_API_EVENTS names another folder in its place.
    static std::string eventFolder();

private:
    static std::optional<std::string> readValue(const char *valueName);
};

} // namespace Cobblet

#endif
