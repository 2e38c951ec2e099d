#ifndef COBBLET_PNPENTITYSOURCE_H
#define COBBLET_PNPENTITYSOURCE_H

#include <string>
#include <vector>

namespace Cobblet {

// A plug-and-play device as the system names it.
struct PnpEntity
{
    std::string name;        // such as "Orvel USB Serial Port (ttyACM0)"
    std::string pnpDeviceId; // such as "USB\VID_1A2B&PID_0C3D\0123456789"
};

// The system's serial-port devices: the USB serial ports under sysfs, or the
// entities listed in the file that COBBLET_PNP_ENTITIES names (one a line,
// name and device ID separated by a TAB).
class PnpEntitySource
{
public:
    static std::vector<PnpEntity> query();

    // The USB serial ports (ttyUSB*, ttyACM*) of the tty class folder,
    // ordered by port name.
    static std::vector<PnpEntity> readSysfs(const std::string &ttyClassFolder);
    static std::vector<PnpEntity> readListFile(const std::string &path);
};

} // namespace Cobblet

#endif
