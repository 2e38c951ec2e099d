// The file-system half of the connectivity API: entry, exit and a forwarder
// for every function, each under the API's own name.
#include "ApiHalf.h"
#include "ConnectivityApi.h"

PyloStatus FSAPI_Initialize(uint32_t version, uint32_t option)
{
    return Cobblet::fileSystemApi().initialize(version, option);
}

PyloStatus FSAPI_Terminate(uint32_t option)
{
    return Cobblet::fileSystemApi().terminate(option);
}

uint32_t FSAPI_GetAPIVersion(void)
{
    return Cobblet::fileSystemApi().forward<decltype(&FSAPI_GetAPIVersion)>("FSAPI_GetAPIVersion");
}

PyloStatus PyloOpenFS(uint32_t device, uint32_t *media, uint32_t *fsHandle, uint32_t *deviceId)
{
    return Cobblet::fileSystemApi().forward<decltype(&PyloOpenFS)>("PyloOpenFS", device, media, fsHandle, deviceId);
}

PyloStatus PyloCloseFS(uint32_t fsHandle)
{
    return Cobblet::fileSystemApi().forward<decltype(&PyloCloseFS)>("PyloCloseFS", fsHandle);
}

PyloStatus PyloRegisterFSNotifyCallback(uint32_t fsHandle, uint32_t options, PyloFSNotifyCallback callback)
{
    return Cobblet::fileSystemApi().forward<decltype(&PyloRegisterFSNotifyCallback)>("PyloRegisterFSNotifyCallback", fsHandle, options, callback);
}

PyloStatus PyloRegisterFSNotifyIF(uint32_t fsHandle, uint32_t options, void *notifyInterface)
{
    return Cobblet::fileSystemApi().forward<decltype(&PyloRegisterFSNotifyIF)>("PyloRegisterFSNotifyIF", fsHandle, options, notifyInterface);
}

PyloStatus PyloRefreshDeviceMemoryValues(uint32_t fsHandle)
{
    return Cobblet::fileSystemApi().forward<decltype(&PyloRefreshDeviceMemoryValues)>("PyloRefreshDeviceMemoryValues", fsHandle);
}

PyloStatus PyloGetMemoryTypes(uint32_t fsHandle, PyloChar **memoryTypes)
{
    return Cobblet::fileSystemApi().forward<decltype(&PyloGetMemoryTypes)>("PyloGetMemoryTypes", fsHandle, memoryTypes);
}

PyloStatus PyloGetMemoryValues(uint32_t fsHandle, const PyloChar *memoryType, uint32_t *freeBytes, uint32_t *totalBytes, uint32_t *usedBytes)
{
    return Cobblet::fileSystemApi().forward<decltype(&PyloGetMemoryValues)>("PyloGetMemoryValues", fsHandle, memoryType, freeBytes, totalBytes, usedBytes);
}

PyloStatus PyloSetCurrentFolder(uint32_t fsHandle, const PyloChar *folder)
{
    return Cobblet::fileSystemApi().forward<decltype(&PyloSetCurrentFolder)>("PyloSetCurrentFolder", fsHandle, folder);
}

PyloStatus PyloGetCurrentFolder(uint32_t fsHandle, PyloChar **folder)
{
    return Cobblet::fileSystemApi().forward<decltype(&PyloGetCurrentFolder)>("PyloGetCurrentFolder", fsHandle, folder);
}

PyloStatus PyloFindBegin(uint32_t fsHandle, uint32_t options, const PyloChar *folder, uint32_t *findHandle)
{
    return Cobblet::fileSystemApi().forward<decltype(&PyloFindBegin)>("PyloFindBegin", fsHandle, options, folder, findHandle);
}

PyloStatus PyloFindNextFolder(uint32_t findHandle, void **folderInfo)
{
    return Cobblet::fileSystemApi().forward<decltype(&PyloFindNextFolder)>("PyloFindNextFolder", findHandle, folderInfo);
}

PyloStatus PyloFindNextFile(uint32_t findHandle, void **fileInfo)
{
    return Cobblet::fileSystemApi().forward<decltype(&PyloFindNextFile)>("PyloFindNextFile", findHandle, fileInfo);
}

PyloStatus PyloFindEnd(uint32_t findHandle)
{
    return Cobblet::fileSystemApi().forward<decltype(&PyloFindEnd)>("PyloFindEnd", findHandle);
}

PyloStatus PyloCreateFolder(uint32_t fsHandle, uint32_t options, const PyloChar *folder)
{
    return Cobblet::fileSystemApi().forward<decltype(&PyloCreateFolder)>("PyloCreateFolder", fsHandle, options, folder);
}

PyloStatus PyloDeleteFolder(uint32_t fsHandle, uint32_t options, const PyloChar *folder, void *reserved)
{
    return Cobblet::fileSystemApi().forward<decltype(&PyloDeleteFolder)>("PyloDeleteFolder", fsHandle, options, folder, reserved);
}

PyloStatus PyloRenameFolder(uint32_t fsHandle, uint32_t options, const PyloChar *folder, const PyloChar *newName)
{
    return Cobblet::fileSystemApi().forward<decltype(&PyloRenameFolder)>("PyloRenameFolder", fsHandle, options, folder, newName);
}

PyloStatus PyloGetFolderInfo(uint32_t fsHandle, uint32_t options, const PyloChar *folder, void **folderInfo, void *progress, uint32_t timeout)
{
    return Cobblet::fileSystemApi().forward<decltype(&PyloGetFolderInfo)>("PyloGetFolderInfo", fsHandle, options, folder, folderInfo, progress, timeout);
}

PyloStatus PyloMoveFolder(uint32_t fsHandle, uint32_t options, const PyloChar *source, const PyloChar *target, void *reserved)
{
    return Cobblet::fileSystemApi().forward<decltype(&PyloMoveFolder)>("PyloMoveFolder", fsHandle, options, source, target, reserved);
}

PyloStatus PyloCopyFolder(uint32_t fsHandle, uint32_t options, const PyloChar *source, const PyloChar *target, void *reserved)
{
    return Cobblet::fileSystemApi().forward<decltype(&PyloCopyFolder)>("PyloCopyFolder", fsHandle, options, source, target, reserved);
}

PyloStatus PyloGetFileInfo(uint32_t fsHandle, uint32_t options, const PyloChar *file, void **fileInfo)
{
    return Cobblet::fileSystemApi().forward<decltype(&PyloGetFileInfo)>("PyloGetFileInfo", fsHandle, options, file, fileInfo);
}

PyloStatus PyloDeleteFile(uint32_t fsHandle, uint32_t options, const PyloChar *file)
{
    return Cobblet::fileSystemApi().forward<decltype(&PyloDeleteFile)>("PyloDeleteFile", fsHandle, options, file);
}

PyloStatus PyloMoveFile(uint32_t fsHandle, uint32_t options, const PyloChar *source, const PyloChar *target, void *reserved)
{
    return Cobblet::fileSystemApi().forward<decltype(&PyloMoveFile)>("PyloMoveFile", fsHandle, options, source, target, reserved);
}

PyloStatus PyloCopyFile(uint32_t fsHandle, uint32_t options, const PyloChar *source, const PyloChar *target, void *reserved)
{
    return Cobblet::fileSystemApi().forward<decltype(&PyloCopyFile)>("PyloCopyFile", fsHandle, options, source, target, reserved);
}

PyloStatus PyloRenameFile(uint32_t fsHandle, uint32_t options, const PyloChar *file, const PyloChar *newName)
{
    return Cobblet::fileSystemApi().forward<decltype(&PyloRenameFile)>("PyloRenameFile", fsHandle, options, file, newName);
}

PyloStatus PyloReadFile(uint32_t fsHandle, uint32_t options, const PyloChar *file, void **data, uint32_t *size)
{
    return Cobblet::fileSystemApi().forward<decltype(&PyloReadFile)>("PyloReadFile", fsHandle, options, file, data, size);
}

PyloStatus PyloWriteFile(uint32_t fsHandle, uint32_t options, const PyloChar *file, const void *data)
{
    return Cobblet::fileSystemApi().forward<decltype(&PyloWriteFile)>("PyloWriteFile", fsHandle, options, file, data);
}

PyloStatus PyloReadFileInBlocks(uint32_t fsHandle, uint32_t options, const PyloChar *file, void *buffer, uint32_t size, uint32_t *bytesRead)
{
    return Cobblet::fileSystemApi().forward<decltype(&PyloReadFileInBlocks)>("PyloReadFileInBlocks", fsHandle, options, file, buffer, size, bytesRead);
}

PyloStatus PyloWriteFileInBlocks(uint32_t fsHandle, uint32_t options, const PyloChar *file, const void *buffer, uint32_t size, uint32_t *bytesWritten)
{
    return Cobblet::fileSystemApi().forward<decltype(&PyloWriteFileInBlocks)>("PyloWriteFileInBlocks", fsHandle, options, file, buffer, size, bytesWritten);
}

PyloStatus PyloCancel(uint32_t fsHandle)
{
    return Cobblet::fileSystemApi().forward<decltype(&PyloCancel)>("PyloCancel", fsHandle);
}

PyloStatus PyloFreeFileInfoStructure(void *fileInfo)
{
    return Cobblet::fileSystemApi().forward<decltype(&PyloFreeFileInfoStructure)>("PyloFreeFileInfoStructure", fileInfo);
}

PyloStatus PyloFreeFolderInfoStructure(void *folderInfo)
{
    return Cobblet::fileSystemApi().forward<decltype(&PyloFreeFolderInfoStructure)>("PyloFreeFolderInfoStructure", folderInfo);
}

PyloStatus PyloFreeFolderContentStructure(void *folderContent)
{
    return Cobblet::fileSystemApi().forward<decltype(&PyloFreeFolderContentStructure)>("PyloFreeFolderContentStructure", folderContent);
}

void *PyloAllocFileDataMemory(uint32_t size)
{
    return Cobblet::fileSystemApi().forward<decltype(&PyloAllocFileDataMemory)>("PyloAllocFileDataMemory", size);
}

PyloStatus PyloFreeFileDataMemory(void *data)
{
    return Cobblet::fileSystemApi().forward<decltype(&PyloFreeFileDataMemory)>("PyloFreeFileDataMemory", data);
}

PyloStatus PyloInstallApplication(uint32_t fsHandle, uint32_t fileCount, const PyloChar **files, uint32_t options, const PyloChar *sourceFolder, void *reserved)
{
    return Cobblet::fileSystemApi().forward<decltype(&PyloInstallApplication)>("PyloInstallApplication", fsHandle, fileCount, files, options, sourceFolder, reserved);
}

PyloStatus PyloListApplications(uint32_t fsHandle, uint32_t options, uint32_t *count, void **applications)
{
    return Cobblet::fileSystemApi().forward<decltype(&PyloListApplications)>("PyloListApplications", fsHandle, options, count, applications);
}

PyloStatus PyloUninstallApplication(uint32_t fsHandle, uint32_t options, const PyloChar *application, void *reserved)
{
    return Cobblet::fileSystemApi().forward<decltype(&PyloUninstallApplication)>("PyloUninstallApplication", fsHandle, options, application, reserved);
}

PyloStatus PyloFreeApplicationInfoStructures(uint32_t count, void *applications)
{
    return Cobblet::fileSystemApi().forward<decltype(&PyloFreeApplicationInfoStructures)>("PyloFreeApplicationInfoStructures", count, applications);
}

PyloStatus PyloConvertFile(uint32_t fsHandle, uint32_t options, const PyloChar *source, const PyloChar *target)
{
    return Cobblet::fileSystemApi().forward<decltype(&PyloConvertFile)>("PyloConvertFile", fsHandle, options, source, target);
}

PyloStatus PyloGetConvertFileTypes(uint32_t fsHandle, uint32_t *count, void **fileTypes)
{
    return Cobblet::fileSystemApi().forward<decltype(&PyloGetConvertFileTypes)>("PyloGetConvertFileTypes", fsHandle, count, fileTypes);
}

PyloStatus PyloFreeConvertFileTypes(uint32_t count, void *fileTypes)
{
    return Cobblet::fileSystemApi().forward<decltype(&PyloFreeConvertFileTypes)>("PyloFreeConvertFileTypes", count, fileTypes);
}
