// The device-management half of the connectivity API: entry, exit and a forwarder
// for every function, each under the API's own name.
#include "ApiHalf.h"
#include "ConnectivityApi.h"

PyloStatus DMAPI_Initialize(uint32_t version, uint32_t option)
{
    return Cobblet::deviceManagementApi().initialize(version, option);
}

PyloStatus DMAPI_Terminate(uint32_t option)
{
    return Cobblet::deviceManagementApi().terminate(option);
}

uint32_t DMAPI_GetAPIVersion(void)
{
    return Cobblet::deviceManagementApi().forward<decltype(&DMAPI_GetAPIVersion)>("DMAPI_GetAPIVersion");
}

PyloStatus PyloOpenDM(uint32_t *dmHandle)
{
    return Cobblet::deviceManagementApi().forward<decltype(&PyloOpenDM)>("PyloOpenDM", dmHandle);
}

PyloStatus PyloCloseDM(uint32_t dmHandle)
{
    return Cobblet::deviceManagementApi().forward<decltype(&PyloCloseDM)>("PyloCloseDM", dmHandle);
}

PyloStatus PyloSetDeviceListOption(uint32_t dmHandle, uint32_t option, const void *value)
{
    return Cobblet::deviceManagementApi().forward<decltype(&PyloSetDeviceListOption)>("PyloSetDeviceListOption", dmHandle, option, value);
}

PyloStatus PyloGetDeviceCount(uint32_t dmHandle, uint32_t *count)
{
    return Cobblet::deviceManagementApi().forward<decltype(&PyloGetDeviceCount)>("PyloGetDeviceCount", dmHandle, count);
}

PyloStatus PyloGetDevices(uint32_t dmHandle, uint32_t *count, PyloDeviceInfo *devices)
{
    return Cobblet::deviceManagementApi().forward<decltype(&PyloGetDevices)>("PyloGetDevices", dmHandle, count, devices);
}

PyloStatus PyloGetDevice(uint32_t dmHandle, const PyloChar *serialNumber, PyloDeviceInfo *device)
{
    return Cobblet::deviceManagementApi().forward<decltype(&PyloGetDevice)>("PyloGetDevice", dmHandle, serialNumber, device);
}

PyloStatus PyloFreeDeviceStructure(uint32_t count, PyloDeviceInfo *devices)
{
    return Cobblet::deviceManagementApi().forward<decltype(&PyloFreeDeviceStructure)>("PyloFreeDeviceStructure", count, devices);
}

PyloStatus PyloRefreshDeviceList(uint32_t dmHandle, uint32_t options)
{
    return Cobblet::deviceManagementApi().forward<decltype(&PyloRefreshDeviceList)>("PyloRefreshDeviceList", dmHandle, options);
}

PyloStatus PyloRenameFriendlyName(uint32_t dmHandle, const PyloChar *serialNumber, const PyloChar *friendlyName)
{
    return Cobblet::deviceManagementApi().forward<decltype(&PyloRenameFriendlyName)>("PyloRenameFriendlyName", dmHandle, serialNumber, friendlyName);
}

PyloStatus PyloRegisterNotifyCallback(uint32_t dmHandle, uint32_t options, PyloDMNotifyCallback callback)
{
    return Cobblet::deviceManagementApi().forward<decltype(&PyloRegisterNotifyCallback)>("PyloRegisterNotifyCallback", dmHandle, options, callback);
}

PyloStatus PyloRegisterDMNotifyIF(uint32_t dmHandle, uint32_t options, void *notifyInterface)
{
    return Cobblet::deviceManagementApi().forward<decltype(&PyloRegisterDMNotifyIF)>("PyloRegisterDMNotifyIF", dmHandle, options, notifyInterface);
}

PyloStatus PyloSearchDevices(uint32_t dmHandle, uint32_t options, uint32_t timeout, uint32_t *count, PyloConnectionInfo **connections, void *reserved)
{
    return Cobblet::deviceManagementApi().forward<decltype(&PyloSearchDevices)>("PyloSearchDevices", dmHandle, options, timeout, count, connections, reserved);
}

PyloStatus PyloFreeConnectionInfoStructures(uint32_t count, PyloConnectionInfo *connections)
{
    return Cobblet::deviceManagementApi().forward<decltype(&PyloFreeConnectionInfoStructures)>("PyloFreeConnectionInfoStructures", count, connections);
}

PyloStatus PyloChangeDeviceTrustedState(uint32_t dmHandle, uint32_t state, const PyloChar *address, uint32_t media, void *reserved)
{
    return Cobblet::deviceManagementApi().forward<decltype(&PyloChangeDeviceTrustedState)>("PyloChangeDeviceTrustedState", dmHandle, state, address, media, reserved);
}

PyloStatus PyloGetDeviceInfo(uint32_t dmHandle, const PyloChar *serialNumber, uint32_t infoType, void *info)
{
    return Cobblet::deviceManagementApi().forward<decltype(&PyloGetDeviceInfo)>("PyloGetDeviceInfo", dmHandle, serialNumber, infoType, info);
}

PyloStatus PyloFreeDeviceInfoStructure(uint32_t infoType, void *info)
{
    return Cobblet::deviceManagementApi().forward<decltype(&PyloFreeDeviceInfoStructure)>("PyloFreeDeviceInfoStructure", infoType, info);
}

PyloStatus PyloModemConfig(uint32_t dmHandle, const PyloChar *serialNumber, uint32_t options, PyloModemSettings settings, uint32_t *size, void **data)
{
    return Cobblet::deviceManagementApi().forward<decltype(&PyloModemConfig)>("PyloModemConfig", dmHandle, serialNumber, options, settings, size, data);
}

PyloStatus PyloFreeModemConfigData(uint32_t size, void *data)
{
    return Cobblet::deviceManagementApi().forward<decltype(&PyloFreeModemConfigData)>("PyloFreeModemConfigData", size, data);
}
