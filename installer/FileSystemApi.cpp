// The file-system half of the connectivity API: entry, exit and a forwarder
// for every function, each under the API's own name.
#include "installer/ApiHalf.h"
#include "installer/ConnectivityApi.h"

// Looks the function up by its own name, so name and signature cannot part.
#define FORWARD(function, ...) Cobblet::fileSystemApi().forward<decltype(&function)>(#function, __VA_ARGS__)

// Called once for each matching device during an installation, after releaseFileSystem has ended
// the round before, so entry and exit alternate.
PyloStatus FSAPI_Initialize(uint32_t version, uint32_t option)
{
    return Cobblet::fileSystemApi().initialize(version, option);
}

// The installation closes its file system first and then calls this, even where FSAPI_Initialize
// returned a failure.
PyloStatus FSAPI_Terminate(uint32_t option)
{
    return Cobblet::fileSystemApi().terminate(option);
}

uint32_t FSAPI_GetAPIVersion(void)
{
    // No arguments, so FORWARD cannot serve here either: the empty list would leave a comma before
    // the closing bracket. The text must match the function's name exactly.
    return Cobblet::fileSystemApi().forward<decltype(&FSAPI_GetAPIVersion)>("FSAPI_GetAPIVersion");
}

// Media is set by the installation before the call, and a status other than 0 becomes the
// installation's result unchanged.
PyloStatus PyloOpenFS(uint32_t device, uint32_t *media, uint32_t *fsHandle, uint32_t *deviceId)
{
    return FORWARD(PyloOpenFS, device, media, fsHandle, deviceId);
}

// Takes the handle by value, so the caller's copy keeps its old number; the installation resets
// its own to 0 afterwards to avoid closing it twice.
PyloStatus PyloCloseFS(uint32_t fsHandle)
{
    return FORWARD(PyloCloseFS, fsHandle);
}

// The callback must remain callable while it is registered. The installation passes a free
// function without state, which outlives every handle.
PyloStatus PyloRegisterFSNotifyCallback(uint32_t fsHandle, uint32_t options, PyloFSNotifyCallback callback)
{
    return FORWARD(PyloRegisterFSNotifyCallback, fsHandle, options, callback);
}

// Unlike the callback version, the interface is an untyped pointer, so a wrong object compiles
// without complaint.
PyloStatus PyloRegisterFSNotifyIF(uint32_t fsHandle, uint32_t options, void *notifyInterface)
{
    return FORWARD(PyloRegisterFSNotifyIF, fsHandle, options, notifyInterface);
}

PyloStatus PyloRefreshDeviceMemoryValues(uint32_t fsHandle)
{
    return FORWARD(PyloRefreshDeviceMemoryValues, fsHandle);
}

PyloStatus PyloGetMemoryTypes(uint32_t fsHandle, PyloChar **memoryTypes)
{
    return FORWARD(PyloGetMemoryTypes, fsHandle, memoryTypes);
}

// The three results are 32 bits wide, so none can express more than 4,294,967,295 bytes.
PyloStatus PyloGetMemoryValues(uint32_t fsHandle, const PyloChar *memoryType, uint32_t *freeBytes, uint32_t *totalBytes,
                               uint32_t *usedBytes)
{
    return FORWARD(PyloGetMemoryValues, fsHandle, memoryType, freeBytes, totalBytes, usedBytes);
}

PyloStatus PyloSetCurrentFolder(uint32_t fsHandle, const PyloChar *folder)
{
    return FORWARD(PyloSetCurrentFolder, fsHandle, folder);
}

PyloStatus PyloGetCurrentFolder(uint32_t fsHandle, PyloChar **folder)
{
    return FORWARD(PyloGetCurrentFolder, fsHandle, folder);
}

// Yields a find handle, which PyloFindNextFolder, PyloFindNextFile and PyloFindEnd take in place
// of the file-system handle. Both are plain uint32_t, so mixing them up compiles.
PyloStatus PyloFindBegin(uint32_t fsHandle, uint32_t options, const PyloChar *folder, uint32_t *findHandle)
{
    return FORWARD(PyloFindBegin, fsHandle, options, folder, findHandle);
}

PyloStatus PyloFindNextFolder(uint32_t findHandle, void **folderInfo)
{
    return FORWARD(PyloFindNextFolder, findHandle, folderInfo);
}

PyloStatus PyloFindNextFile(uint32_t findHandle, void **fileInfo)
{
    return FORWARD(PyloFindNextFile, findHandle, fileInfo);
}

// Needs the handle from PyloFindBegin, not fsHandle.
PyloStatus PyloFindEnd(uint32_t findHandle)
{
    return FORWARD(PyloFindEnd, findHandle);
}

PyloStatus PyloCreateFolder(uint32_t fsHandle, uint32_t options, const PyloChar *folder)
{
    return FORWARD(PyloCreateFolder, fsHandle, options, folder);
}

// Has a reserved argument that PyloDeleteFile lacks. It must stay in the forwarded list, as the
// call has to fit the full signature.
PyloStatus PyloDeleteFolder(uint32_t fsHandle, uint32_t options, const PyloChar *folder, void *reserved)
{
    return FORWARD(PyloDeleteFolder, fsHandle, options, folder, reserved);
}

PyloStatus PyloRenameFolder(uint32_t fsHandle, uint32_t options, const PyloChar *folder, const PyloChar *newName)
{
    return FORWARD(PyloRenameFolder, fsHandle, options, folder, newName);
}

PyloStatus PyloGetFolderInfo(uint32_t fsHandle, uint32_t options, const PyloChar *folder, void **folderInfo,
                             void *progress, uint32_t timeout)
{
    return FORWARD(PyloGetFolderInfo, fsHandle, options, folder, folderInfo, progress, timeout);
}

// Source comes before target. Both have the same type, so the compiler would not notice an
// exchange; the same holds for the other move and copy forwarders.
PyloStatus PyloMoveFolder(uint32_t fsHandle, uint32_t options, const PyloChar *source, const PyloChar *target,
                          void *reserved)
{
    return FORWARD(PyloMoveFolder, fsHandle, options, source, target, reserved);
}

PyloStatus PyloCopyFolder(uint32_t fsHandle, uint32_t options, const PyloChar *source, const PyloChar *target,
                          void *reserved)
{
    return FORWARD(PyloCopyFolder, fsHandle, options, source, target, reserved);
}

PyloStatus PyloGetFileInfo(uint32_t fsHandle, uint32_t options, const PyloChar *file, void **fileInfo)
{
    return FORWARD(PyloGetFileInfo, fsHandle, options, file, fileInfo);
}

PyloStatus PyloDeleteFile(uint32_t fsHandle, uint32_t options, const PyloChar *file)
{
    return FORWARD(PyloDeleteFile, fsHandle, options, file);
}

PyloStatus PyloMoveFile(uint32_t fsHandle, uint32_t options, const PyloChar *source, const PyloChar *target,
                        void *reserved)
{
    return FORWARD(PyloMoveFile, fsHandle, options, source, target, reserved);
}

PyloStatus PyloCopyFile(uint32_t fsHandle, uint32_t options, const PyloChar *source, const PyloChar *target,
                        void *reserved)
{
    return FORWARD(PyloCopyFile, fsHandle, options, source, target, reserved);
}

PyloStatus PyloRenameFile(uint32_t fsHandle, uint32_t options, const PyloChar *file, const PyloChar *newName)
{
    return FORWARD(PyloRenameFile, fsHandle, options, file, newName);
}

// Data is the address of a pointer, so the function can hand back a block. PyloReadFileInBlocks
// instead takes a buffer that the caller provides, with its size.
PyloStatus PyloReadFile(uint32_t fsHandle, uint32_t options, const PyloChar *file, void **data, uint32_t *size)
{
    return FORWARD(PyloReadFile, fsHandle, options, file, data, size);
}

// No length goes with data, unlike in PyloWriteFileInBlocks, so this forwarder cannot tell how far
// the block reaches.
PyloStatus PyloWriteFile(uint32_t fsHandle, uint32_t options, const PyloChar *file, const void *data)
{
    return FORWARD(PyloWriteFile, fsHandle, options, file, data);
}

PyloStatus PyloReadFileInBlocks(uint32_t fsHandle, uint32_t options, const PyloChar *file, void *buffer, uint32_t size,
                                uint32_t *bytesRead)
{
    return FORWARD(PyloReadFileInBlocks, fsHandle, options, file, buffer, size, bytesRead);
}

// Size is what the caller offers and bytesWritten is a separate result, so the two can be compared
// after the call.
PyloStatus PyloWriteFileInBlocks(uint32_t fsHandle, uint32_t options, const PyloChar *file, const void *buffer,
                                 uint32_t size, uint32_t *bytesWritten)
{
    return FORWARD(PyloWriteFileInBlocks, fsHandle, options, file, buffer, size, bytesWritten);
}

PyloStatus PyloCancel(uint32_t fsHandle)
{
    return FORWARD(PyloCancel, fsHandle);
}

PyloStatus PyloFreeFileInfoStructure(void *fileInfo)
{
    return FORWARD(PyloFreeFileInfoStructure, fileInfo);
}

PyloStatus PyloFreeFolderInfoStructure(void *folderInfo)
{
    return FORWARD(PyloFreeFolderInfoStructure, folderInfo);
}

PyloStatus PyloFreeFolderContentStructure(void *folderContent)
{
    return FORWARD(PyloFreeFolderContentStructure, folderContent);
}

// Returns a pointer, not a status, and FORWARD copes because decltype carries the return type too.
// Callers must not test it like a status: 0 means success there, but a null pointer here.
void *PyloAllocFileDataMemory(uint32_t size)
{
    return FORWARD(PyloAllocFileDataMemory, size);
}

PyloStatus PyloFreeFileDataMemory(void *data)
{
    return FORWARD(PyloFreeFileDataMemory, data);
}

// Files is an array of fileCount names. The installation passes two, the JAD's and then the JAR's,
// without folders, and gives the JAR's folder as sourceFolder. Its strings are locals that live
// until the call returns.
PyloStatus PyloInstallApplication(uint32_t fsHandle, uint32_t fileCount, const PyloChar **files, uint32_t options,
                                  const PyloChar *sourceFolder, void *reserved)
{
    return FORWARD(PyloInstallApplication, fsHandle, fileCount, files, options, sourceFolder, reserved);
}

// Applications receives a pointer, while PyloFreeApplicationInfoStructures takes that pointer
// itself together with the count.
PyloStatus PyloListApplications(uint32_t fsHandle, uint32_t options, uint32_t *count, void **applications)
{
    return FORWARD(PyloListApplications, fsHandle, options, count, applications);
}

PyloStatus PyloUninstallApplication(uint32_t fsHandle, uint32_t options, const PyloChar *application, void *reserved)
{
    return FORWARD(PyloUninstallApplication, fsHandle, options, application, reserved);
}

PyloStatus PyloFreeApplicationInfoStructures(uint32_t count, void *applications)
{
    return FORWARD(PyloFreeApplicationInfoStructures, count, applications);
}

PyloStatus PyloConvertFile(uint32_t fsHandle, uint32_t options, const PyloChar *source, const PyloChar *target)
{
    return FORWARD(PyloConvertFile, fsHandle, options, source, target);
}

PyloStatus PyloGetConvertFileTypes(uint32_t fsHandle, uint32_t *count, void **fileTypes)
{
    return FORWARD(PyloGetConvertFileTypes, fsHandle, count, fileTypes);
}

// Count comes first here, whereas PyloGetConvertFileTypes takes the file-system handle before it.
PyloStatus PyloFreeConvertFileTypes(uint32_t count, void *fileTypes)
{
    return FORWARD(PyloFreeConvertFileTypes, count, fileTypes);
}
