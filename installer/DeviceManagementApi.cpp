// The device-management half of the connectivity API: entry, exit and a forwarder
// for every function, each under the API's own name.
#include "installer/ApiHalf.h"
#include "installer/ConnectivityApi.h"

// Looks the function up by its own name, so name and signature cannot part.
#define FORWARD(function, ...) Cobblet::deviceManagementApi().forward<decltype(&function)>(#function, __VA_ARGS__)

// Goes to the half's own initialize instead of through FORWARD. MidletInstallation calls this
// before PyloOpenDM and goes no further unless the status is 0.
PyloStatus DMAPI_Initialize(uint32_t version, uint32_t option)
{
    return Cobblet::deviceManagementApi().initialize(version, option);
}

// MidletInstallation::run calls this last, after PyloCloseDM, and also when initialisation
// reported a failure, so a call here does not imply a working library.
PyloStatus DMAPI_Terminate(uint32_t option)
{
    return Cobblet::deviceManagementApi().terminate(option);
}

uint32_t DMAPI_GetAPIVersion(void)
{
    // Written out because FORWARD puts a comma before its arguments, and with none the stray comma
    // would not compile. Type and text must therefore be kept equal by hand.
    return Cobblet::deviceManagementApi().forward<decltype(&DMAPI_GetAPIVersion)>("DMAPI_GetAPIVersion");
}

PyloStatus PyloOpenDM(uint32_t *dmHandle)
{
    // Expands to forward<decltype(&PyloOpenDM)>("PyloOpenDM", dmHandle), so a changed parameter
    // list changes the looked-up type with it.
    return FORWARD(PyloOpenDM, dmHandle);
}

PyloStatus PyloCloseDM(uint32_t dmHandle)
{
    return FORWARD(PyloCloseDM, dmHandle);
}

PyloStatus PyloSetDeviceListOption(uint32_t dmHandle, uint32_t option, const void *value)
{
    return FORWARD(PyloSetDeviceListOption, dmHandle, option, value);
}

PyloStatus PyloGetDeviceCount(uint32_t dmHandle, uint32_t *count)
{
    return FORWARD(PyloGetDeviceCount, dmHandle, count);
}

// The installation uses count both ways: it passes the room in devices and reads back how many
// records were returned.
PyloStatus PyloGetDevices(uint32_t dmHandle, uint32_t *count, PyloDeviceInfo *devices)
{
    return FORWARD(PyloGetDevices, dmHandle, count, devices);
}

PyloStatus PyloGetDevice(uint32_t dmHandle, const PyloChar *serialNumber, PyloDeviceInfo *device)
{
    return FORWARD(PyloGetDevice, dmHandle, serialNumber, device);
}

// The installation still frees the array itself after this call, since it allocated it.
PyloStatus PyloFreeDeviceStructure(uint32_t count, PyloDeviceInfo *devices)
{
    return FORWARD(PyloFreeDeviceStructure, count, devices);
}

PyloStatus PyloRefreshDeviceList(uint32_t dmHandle, uint32_t options)
{
    return FORWARD(PyloRefreshDeviceList, dmHandle, options);
}

PyloStatus PyloRenameFriendlyName(uint32_t dmHandle, const PyloChar *serialNumber, const PyloChar *friendlyName)
{
    return FORWARD(PyloRenameFriendlyName, dmHandle, serialNumber, friendlyName);
}

PyloStatus PyloRegisterNotifyCallback(uint32_t dmHandle, uint32_t options, PyloDMNotifyCallback callback)
{
    return FORWARD(PyloRegisterNotifyCallback, dmHandle, options, callback);
}

PyloStatus PyloRegisterDMNotifyIF(uint32_t dmHandle, uint32_t options, void *notifyInterface)
{
    return FORWARD(PyloRegisterDMNotifyIF, dmHandle, options, notifyInterface);
}

PyloStatus PyloSearchDevices(uint32_t dmHandle, uint32_t options, uint32_t timeout, uint32_t *count,
                             PyloConnectionInfo **connections, void *reserved)
{
    return FORWARD(PyloSearchDevices, dmHandle, options, timeout, count, connections, reserved);
}

// Takes the connection pointer itself, one level less than PyloSearchDevices, which takes its
// address.
PyloStatus PyloFreeConnectionInfoStructures(uint32_t count, PyloConnectionInfo *connections)
{
    return FORWARD(PyloFreeConnectionInfoStructures, count, connections);
}

PyloStatus PyloChangeDeviceTrustedState(uint32_t dmHandle, uint32_t state, const PyloChar *address, uint32_t media,
                                        void *reserved)
{
    return FORWARD(PyloChangeDeviceTrustedState, dmHandle, state, address, media, reserved);
}

// The compiler cannot check that info suits infoType, because it is untyped; the caller must keep
// the two in step, here and in PyloFreeDeviceInfoStructure.
PyloStatus PyloGetDeviceInfo(uint32_t dmHandle, const PyloChar *serialNumber, uint32_t infoType, void *info)
{
    return FORWARD(PyloGetDeviceInfo, dmHandle, serialNumber, infoType, info);
}

PyloStatus PyloFreeDeviceInfoStructure(uint32_t infoType, void *info)
{
    return FORWARD(PyloFreeDeviceInfoStructure, infoType, info);
}

// Settings travel by value, so the type's layout has to agree with what the looked-up function
// expects.
PyloStatus PyloModemConfig(uint32_t dmHandle, const PyloChar *serialNumber, uint32_t options,
                           PyloModemSettings settings, uint32_t *size, void **data)
{
    return FORWARD(PyloModemConfig, dmHandle, serialNumber, options, settings, size, data);
}

PyloStatus PyloFreeModemConfigData(uint32_t size, void *data)
{
    return FORWARD(PyloFreeModemConfigData, size, data);
}
