/*
 * Checks the three texts and both paths, then installs a JAD and its JAR on each device whose
 * connection text contains the wanted name. One MidletInstallation object carries a run: it opens
 * device management, lists the devices, and for each match starts the file-system half, opens the
 * device and hands over the files. Flags record what was opened, and run undoes it in reverse
 * order whichever step failed. Failures travel back as InstallResult values or as raw API
 * statuses.
 */
#include "installer/MidletInstaller.h"

#include "installer/BoundedFile.h"
#include "installer/ConnectivityApi.h"
#include "installer/TextConversion.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace Cobblet {

namespace {

constexpr uint32_t deviceManagementVersion = 30;
constexpr uint32_t fileSystemVersion = 32;
constexpr uint32_t notifyOptions = 16;
constexpr uint32_t installFileCount = 2;
constexpr uint32_t installOptions = 0x50010;
constexpr uint32_t mediaOnEntry = 1;

// The JAR's folder is taken from a copy of its path in a buffer of 260
// UTF-16 units, terminator included.
constexpr std::size_t jarPathMaxUnits = 259;

// Counts bytes without the terminator, so 127 bytes pass for a device name and 128 do not. Null is
// refused before strlen could read it.
bool fits(const char *text, std::size_t maxBytes)
{
    return text && std::strlen(text) <= maxBytes;
}

// One run of the installation, holding the handles it opened so that exactly
// those are closed again.
class MidletInstallation
{
public:
    MidletInstallation(const char *deviceName, const char *jadPath, const char *jarPath)
        : m_selectedDeviceId(utf8ToUtf16(deviceName))
        , m_jadFilePath(utf8ToUtf16(jadPath))
        , m_jarFilePath(utf8ToUtf16(jarPath))
    {
    }

    int32_t run()
    {
        const int32_t result = openAndInstall();
        // The file system goes before device management, as it was opened last. The result is
        // already held, so statuses of the clean-up calls cannot replace it.
        releaseFileSystem();
        if (m_deviceManagementOpened)
            PyloCloseDM(m_dmHandle);
        DMAPI_Terminate(0);
        return result;
    }

private:
    int32_t openAndInstall()
    {
        if (DMAPI_Initialize(deviceManagementVersion, 0) != 0)
            return DeviceManagementFailed;
        if (PyloOpenDM(&m_dmHandle) != 0)
            return OpenDeviceManagementFailed;
        m_deviceManagementOpened = true;
        uint32_t deviceCount = 0;
        if (PyloGetDeviceCount(m_dmHandle, &deviceCount) != 0)
            return DeviceCountFailed;
        if (deviceCount == 0)
            return NoDevice;
        return installOnDevices(deviceCount);
    }

    int32_t installOnDevices(uint32_t deviceCount)
    {
        // Zeroed, so records the library leaves unfilled read as empty.
        const std::unique_ptr<PyloDeviceInfo, void (*)(void *)> devices(
            static_cast<PyloDeviceInfo *>(std::calloc(deviceCount, sizeof(PyloDeviceInfo))), &std::free);
        if (!devices)
            return DeviceListFailed;
        uint32_t returned = deviceCount;
        int32_t result = NoMatchingDevice;
        if (PyloGetDevices(m_dmHandle, &returned, devices.get()) != 0) {
            result = DeviceListFailed;
        } else {
            // Bounded by both counts: should the library report 5 records for an array of 3, only
            // 3 are read.
            for (uint32_t i = 0; i < returned && i < deviceCount; ++i) {
                // The loop does not stop at a match, so a later device's result replaces an
                // earlier one: statuses 5 and then 0 give 0.
                if (connectionTextMatches(devices.get()[i]))
                    result = installOn(devices.get()[i]);
            }
        }
        PyloFreeDeviceStructure(returned < deviceCount ? returned : deviceCount, devices.get());
        return result;
    }

    // A case-sensitive substring test: "ttyACM1" also matches a text with "ttyACM10", and an empty
    // name matches every device that has a connection text.
    bool connectionTextMatches(const PyloDeviceInfo &device) const
    {
        if (!device.connections || !device.connections->connectionText)
            return false;
        return std::u16string_view(device.connections->connectionText).find(m_selectedDeviceId)
            != std::u16string_view::npos;
    }

    int32_t installOn(const PyloDeviceInfo &device)
    {
        releaseFileSystem();
        // Set before the call, so that even a failed initialisation is followed by
        // FSAPI_Terminate.
        m_fileSystemInitialized = true;
        if (FSAPI_Initialize(fileSystemVersion, 0) != 0)
            return FileSystemFailed;
        uint32_t media = mediaOnEntry;
        uint32_t deviceId = 0;
        const PyloStatus opened = PyloOpenFS(device.device, &media, &m_fsHandle, &deviceId);
        if (opened != 0)
            return opened;
        // Set only after success, since releaseFileSystem closes the handle on the strength of
        // this flag.
        m_fileSystemOpened = true;
        if (PyloRegisterFSNotifyCallback(m_fsHandle, notifyOptions, &fsNotifyCallback) != 0)
            return NotifyCallbackFailed;
        const std::u16string jadFileName = fileNamePart(m_jadFilePath);
        const std::u16string jarFileName = fileNamePart(m_jarFilePath);
        const PyloChar *javaFiles[installFileCount] = {jadFileName.c_str(), jarFileName.c_str()};
        const std::u16string sourceFolder = withoutFileName(m_jarFilePath);
        return PyloInstallApplication(m_fsHandle, installFileCount, javaFiles, installOptions, sourceFolder.c_str(),
                                      nullptr);
    }

    // Every file-system initialisation is matched by one termination, and
    // every file system opened is closed, for each matching device.
    void releaseFileSystem()
    {
        if (!m_fileSystemInitialized)
            return;
        if (m_fileSystemOpened)
            PyloCloseFS(m_fsHandle);
        FSAPI_Terminate(0);
        m_fsHandle = 0;
        m_fileSystemOpened = false;
        m_fileSystemInitialized = false;
    }

    const std::u16string m_selectedDeviceId;
    const std::u16string m_jadFilePath;
    const std::u16string m_jarFilePath;
    uint32_t m_dmHandle = 0;
    uint32_t m_fsHandle = 0;
    bool m_deviceManagementOpened = false;
    bool m_fileSystemInitialized = false;
    bool m_fileSystemOpened = false;
};

} // namespace

int32_t installMidletOnDevice(const char *deviceName, const char *jadPath, const char *jarPath)
{
    // The JAR path has to pass two limits: 300 ASCII characters fit 499 bytes but exceed 259
    // UTF-16 units, and are refused.
    if (!fits(deviceName, deviceNameMaxBytes) || !fits(jadPath, pathMaxBytes) || !fits(jarPath, pathMaxBytes)
        || !fitsUtf16Units(jarPath, jarPathMaxUnits))
        return TextRefused;
    // A missing file is the library's to report; anything but a file is not
    // handed to it.
    for (const char *path : {jadPath, jarPath}) {
        // Converted there and back so that the check sees the path as it follows from the UTF-16
        // text the installation uses.
        if (namesOtherThanRegularFile(utf16ToUtf8(utf8ToUtf16(path))))
            return FileRefused;
    }
    return MidletInstallation(deviceName, jadPath, jarPath).run();
}

int32_t fsNotifyCallback(uint32_t, uint32_t, uint32_t, uint32_t)
{
    return 0;
}

} // namespace Cobblet
