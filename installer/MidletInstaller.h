#ifndef COBBLET_MIDLETINSTALLER_H
#define COBBLET_MIDLETINSTALLER_H

#include <cstddef>
#include <cstdint>

namespace Cobblet {

// The longest texts the installation takes, in bytes of modified UTF-8.
constexpr std::size_t deviceNameMaxBytes = 127;
constexpr std::size_t pathMaxBytes = 499;

// Results of an installation, besides a status of the connectivity API that
// is passed on unchanged.
enum InstallResult : int32_t {
    NoMatchingDevice = -1,
    Installed = 0,
    DeviceManagementFailed = 1,
    OpenDeviceManagementFailed = 2,
    DeviceCountFailed = 3,
    DeviceListFailed = 4,
    FileSystemFailed = 5,
    NotifyCallbackFailed = 7,
    // A text is missing or does not fit its buffer: at most 127 bytes of
    // modified UTF-8 for the device name, 499 for each path, and 259 UTF-16
    // units for the JAR path. Nothing of the connectivity API was called.
    TextRefused = 8,
    // The JAD or the JAR path names something other than a regular file (a
    // FIFO, a device, a folder), which the library would wait on or read
    // without end. Nothing of the connectivity API was called.
    FileRefused = 9,
    NoDevice = 41,
};

// Installs the MIDlet (a JAD and its JAR, given as modified UTF-8 paths) on
// every attached device whose connection text contains deviceName; the
// result is that of the last matching device.
int32_t installMidletOnDevice(const char *deviceName, const char *jadPath, const char *jarPath);

// Notices of the file system during an installation need no answer.
int32_t fsNotifyCallback(uint32_t event, uint32_t progress, uint32_t reserved1, uint32_t reserved2);

} // namespace Cobblet

#endif
