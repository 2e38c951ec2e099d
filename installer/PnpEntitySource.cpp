/*
 * Lists USB serial ports as pairs of display name and device ID, either from a text file named by
 * an environment variable or from sysfs. The sysfs way collects port names, climbs from each port
 * to its USB device's folder and builds both texts from the attributes there. What cannot be read
 * gives empty results rather than errors, so callers cannot tell a failure from a system without
 * devices.
 */
#include "installer/PnpEntitySource.h"

#include "installer/BoundedFile.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <dirent.h>
#include <sstream>
#include <limits.h>
#include <memory>
#include <stdlib.h>

namespace Cobblet {

namespace {

constexpr const char *listFileVariable = "COBBLET_PNP_ENTITIES";
constexpr const char *ttyClassFolder = "/sys/class/tty";
// Levels between a port's device folder and its USB device's folder.
constexpr int maxUsbDeviceDepth = 3;

// The first line of a sysfs attribute; empty when it cannot be read.
std::string firstLine(const std::string &path)
{
    // Without a newline find returns npos, and substr then keeps the whole content.
    const std::optional<std::string> content = readRegularFile(path);
    return content ? content->substr(0, content->find('\n')) : std::string();
}

bool hasPrefix(const std::string &text, const char *prefix)
{
    return text.rfind(prefix, 0) == 0;
}

std::string upperCase(std::string text)
{
    // The unsigned char matters: toupper is undefined for negative values, which bytes above 127
    // can be as plain char.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

// The USB device folder above a port: the first folder that has a vendor ID.
std::string usbDeviceFolder(const std::string &portDeviceLink)
{
    char resolved[PATH_MAX];
    // The link is resolved first, so cutting at slashes climbs the real device tree and not the
    // class folder.
    if (!::realpath(portDeviceLink.c_str(), resolved))
        return std::string();
    std::string folder = resolved;
    // Tries up to four folders: the port's own and three above it.
    for (int level = 0; level <= maxUsbDeviceDepth; ++level) {
        if (readRegularFile(folder + "/idVendor"))
            return folder;
        const std::size_t slash = folder.rfind('/');
        if (slash == std::string::npos || slash == 0)
            break;
        folder.erase(slash);
    }
    return std::string();
}

} // namespace

std::vector<PnpEntity> PnpEntitySource::query()
{
    const char *listFile = std::getenv(listFileVariable);
    if (listFile && *listFile)
        return readListFile(listFile);
    return readSysfs(ttyClassFolder);
}

std::vector<PnpEntity> PnpEntitySource::readSysfs(const std::string &ttyClassFolder)
{
    std::vector<std::string> ports;
    if (const std::unique_ptr<DIR, int (*)(DIR *)> folder(::opendir(ttyClassFolder.c_str()), &::closedir);
        folder) {
        while (const dirent *entry = ::readdir(folder.get())) {
            const std::string port = entry->d_name;
            if (hasPrefix(port, "ttyUSB") || hasPrefix(port, "ttyACM"))
                ports.push_back(port);
        }
    }
    // readdir promises no order. Sorting is by text, so ttyUSB10 comes before ttyUSB2.
    std::sort(ports.begin(), ports.end());

    std::vector<PnpEntity> entities;
    for (const std::string &port : ports) {
        const std::string device = usbDeviceFolder(ttyClassFolder + '/' + port + "/device");
        if (device.empty())
            continue;
        const std::string manufacturer = firstLine(device + "/manufacturer");
        std::string serial = firstLine(device + "/serial");
        // Without a serial number the port name ends the ID: 1a2b, 0c3d and ttyACM0 give
        // USB\VID_1A2B&PID_0C3D\ttyACM0.
        if (serial.empty())
            serial = port;
        PnpEntity entity;
        entity.name = (manufacturer.empty() ? std::string() : manufacturer + ' ') + "USB Serial Port (" + port + ')';
        entity.pnpDeviceId = "USB\\VID_" + upperCase(firstLine(device + "/idVendor")) + "&PID_"
            + upperCase(firstLine(device + "/idProduct")) + '\\' + serial;
        entities.push_back(entity);
    }
    return entities;
}

std::vector<PnpEntity> PnpEntitySource::readListFile(const std::string &path)
{
    std::vector<PnpEntity> entities;
    // A list that cannot be read lists no devices.
    const std::optional<std::string> content = readRegularFile(path);
    if (!content)
        return entities;
    std::istringstream file(*content);
    std::string line;
    while (std::getline(file, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty())
            continue;
        const std::size_t tab = line.find('\t');
        PnpEntity entity;
        // Without a TAB the whole line becomes the name and the ID stays empty. Only the first TAB
        // separates; later ones remain in the ID.
        entity.name = line.substr(0, tab);
        if (tab != std::string::npos)
            entity.pnpDeviceId = line.substr(tab + 1);
        entities.push_back(entity);
    }
    return entities;
}

} // namespace Cobblet
