/*
 * The maker's PC connectivity API as Cobblet calls it: the records and the
 * functions of its two halves, device management and file system.
 *
 * Cobblet defines every function below as a forwarder into the library it
 * loads at run time; a connectivity library defines them for real. Handles,
 * counts and options are 32-bit words, statuses are 32-bit signed values
 * (0 is success), texts are NUL-terminated UTF-16. The records keep the
 * order and meaning of the API's 32-bit layout; pointers take their native
 * width.
 */
#ifndef COBBLET_CONNECTIVITYAPI_H
#define COBBLET_CONNECTIVITYAPI_H

#include <stdint.h>
#ifndef __cplusplus
#include <uchar.h>
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Signed, so that codes with the top bit set, such as 0x80100004, are negative:
   ApiHalf::initialize tests for failure with "< 0". */
typedef int32_t PyloStatus;
/* Not wchar_t, which is 32 bits wide on Linux: literals are written u"...", not L"...". */
typedef char16_t PyloChar;

/* One way of reaching a device. */
typedef struct PyloConnectionInfo {
    uint32_t size;
    uint32_t media;
    uint32_t state;
    /* On a 64-bit build four bytes of padding come before this pointer: it lies at offset 16 and
       the record takes 24 bytes, against 12 and 16 in the 32-bit layout. */
    PyloChar *connectionText; /* the address of the device on this medium */
} PyloConnectionInfo;

/* One attached device, as PyloGetDevices fills it. */
typedef struct PyloDeviceInfo {
    uint32_t device; /* handed to PyloOpenFS */
    PyloChar *serialNumber;
    PyloChar *friendlyName;
    uint32_t type;
    uint32_t connectionCount;
    PyloConnectionInfo *connections; /* the first of connectionCount records */
} PyloDeviceInfo;

/* The modem settings that PyloModemConfig takes by value. */
typedef struct PyloModemSettings {
    /* Four words, 16 bytes, passed by value: an added field would change how the call itself
       passes its arguments, not just the record. */
    uint32_t baudRate;
    uint32_t dataBits;
    uint32_t parity;
    uint32_t stopBits;
} PyloModemSettings;

/* No user pointer comes back with the event, so a receiver has to find its own state by the serial
   number or in static data. */
typedef int32_t (*PyloDMNotifyCallback)(uint32_t event, const PyloChar *serialNumber);
/* Has no parameter for a handle or a user pointer, so a receiver registered on several file system
   handles has no declared way to tell them apart. */
typedef int32_t (*PyloFSNotifyCallback)(uint32_t event, uint32_t progress, uint32_t reserved1, uint32_t reserved2);

/* Device management. */
PyloStatus DMAPI_Initialize(uint32_t version, uint32_t option);
/* ApiHalf.cpp looks this export up by its name as text and casts it to a function type of its own.
   A change of name or parameters here must be made there too, as the compiler compares neither. */
PyloStatus DMAPI_Terminate(uint32_t option);
/* Not a status: a failed ApiHalf::forward gives its code here as an unsigned word, 0x80100004 when
   no library is loaded, which must not be taken for a version. */
uint32_t DMAPI_GetAPIVersion(void);
/* ApiHalf keeps no record of handles: when it reloads the library after a service event, it does
   not open them again. */
PyloStatus PyloOpenDM(uint32_t *dmHandle);
PyloStatus PyloCloseDM(uint32_t dmHandle);
PyloStatus PyloSetDeviceListOption(uint32_t dmHandle, uint32_t option, const void *value);
PyloStatus PyloGetDeviceCount(uint32_t dmHandle, uint32_t *count);
PyloStatus PyloGetDevices(uint32_t dmHandle, uint32_t *count, PyloDeviceInfo *devices);
PyloStatus PyloGetDevice(uint32_t dmHandle, const PyloChar *serialNumber, PyloDeviceInfo *device);
PyloStatus PyloFreeDeviceStructure(uint32_t count, PyloDeviceInfo *devices);
PyloStatus PyloRefreshDeviceList(uint32_t dmHandle, uint32_t options);
PyloStatus PyloRenameFriendlyName(uint32_t dmHandle, const PyloChar *serialNumber, const PyloChar *friendlyName);
/* Should the library run the callback inside a forwarded call, that call still shares the half's
   lock. The callback must then not initialise or terminate the same half, which would wait for the
   lock to be free. */
PyloStatus PyloRegisterNotifyCallback(uint32_t dmHandle, uint32_t options, PyloDMNotifyCallback callback);
PyloStatus PyloRegisterDMNotifyIF(uint32_t dmHandle, uint32_t options, void *notifyInterface);
PyloStatus PyloSearchDevices(uint32_t dmHandle, uint32_t options, uint32_t timeout, uint32_t *count,
                             PyloConnectionInfo **connections, void *reserved);
PyloStatus PyloFreeConnectionInfoStructures(uint32_t count, PyloConnectionInfo *connections);
PyloStatus PyloChangeDeviceTrustedState(uint32_t dmHandle, uint32_t state, const PyloChar *address,
                                        uint32_t media, void *reserved);
PyloStatus PyloGetDeviceInfo(uint32_t dmHandle, const PyloChar *serialNumber, uint32_t infoType, void *info);
PyloStatus PyloFreeDeviceInfoStructure(uint32_t infoType, void *info);
PyloStatus PyloModemConfig(uint32_t dmHandle, const PyloChar *serialNumber, uint32_t options,
                           PyloModemSettings settings, uint32_t *size, void **data);
PyloStatus PyloFreeModemConfigData(uint32_t size, void *data);

/* File system. */
PyloStatus FSAPI_Initialize(uint32_t version, uint32_t option);
PyloStatus FSAPI_Terminate(uint32_t option);
uint32_t FSAPI_GetAPIVersion(void);
/* Links the two halves: device comes from a device management record, but the call belongs to the
   file system half, which has its own count and must be initialised as well. */
PyloStatus PyloOpenFS(uint32_t device, uint32_t *media, uint32_t *fsHandle, uint32_t *deviceId);
PyloStatus PyloCloseFS(uint32_t fsHandle);
PyloStatus PyloRegisterFSNotifyCallback(uint32_t fsHandle, uint32_t options, PyloFSNotifyCallback callback);
PyloStatus PyloRegisterFSNotifyIF(uint32_t fsHandle, uint32_t options, void *notifyInterface);
PyloStatus PyloRefreshDeviceMemoryValues(uint32_t fsHandle);
PyloStatus PyloGetMemoryTypes(uint32_t fsHandle, PyloChar **memoryTypes);
/* Each count is a 32-bit word, so at most 4294967295 bytes, one less than 4 GiB, can be reported. */
PyloStatus PyloGetMemoryValues(uint32_t fsHandle, const PyloChar *memoryType, uint32_t *freeBytes,
                               uint32_t *totalBytes, uint32_t *usedBytes);
PyloStatus PyloSetCurrentFolder(uint32_t fsHandle, const PyloChar *folder);
PyloStatus PyloGetCurrentFolder(uint32_t fsHandle, PyloChar **folder);
PyloStatus PyloFindBegin(uint32_t fsHandle, uint32_t options, const PyloChar *folder, uint32_t *findHandle);
PyloStatus PyloFindNextFolder(uint32_t findHandle, void **folderInfo);
PyloStatus PyloFindNextFile(uint32_t findHandle, void **fileInfo);
PyloStatus PyloFindEnd(uint32_t findHandle);
PyloStatus PyloCreateFolder(uint32_t fsHandle, uint32_t options, const PyloChar *folder);
PyloStatus PyloDeleteFolder(uint32_t fsHandle, uint32_t options, const PyloChar *folder, void *reserved);
PyloStatus PyloRenameFolder(uint32_t fsHandle, uint32_t options, const PyloChar *folder, const PyloChar *newName);
/* A forwarded call shares the half's lock until it returns, so a long wait here also holds up
   terminate and the unloading of the library. */
PyloStatus PyloGetFolderInfo(uint32_t fsHandle, uint32_t options, const PyloChar *folder, void **folderInfo,
                             void *progress, uint32_t timeout);
PyloStatus PyloMoveFolder(uint32_t fsHandle, uint32_t options, const PyloChar *source, const PyloChar *target,
                          void *reserved);
PyloStatus PyloCopyFolder(uint32_t fsHandle, uint32_t options, const PyloChar *source, const PyloChar *target,
                          void *reserved);
PyloStatus PyloGetFileInfo(uint32_t fsHandle, uint32_t options, const PyloChar *file, void **fileInfo);
PyloStatus PyloDeleteFile(uint32_t fsHandle, uint32_t options, const PyloChar *file);
PyloStatus PyloMoveFile(uint32_t fsHandle, uint32_t options, const PyloChar *source, const PyloChar *target,
                        void *reserved);
PyloStatus PyloCopyFile(uint32_t fsHandle, uint32_t options, const PyloChar *source, const PyloChar *target,
                        void *reserved);
PyloStatus PyloRenameFile(uint32_t fsHandle, uint32_t options, const PyloChar *file, const PyloChar *newName);
PyloStatus PyloReadFile(uint32_t fsHandle, uint32_t options, const PyloChar *file, void **data, uint32_t *size);
/* Takes no length, unlike PyloWriteFileInBlocks: the caller cannot state in this call how many
   bytes data holds. */
PyloStatus PyloWriteFile(uint32_t fsHandle, uint32_t options, const PyloChar *file, const void *data);
PyloStatus PyloReadFileInBlocks(uint32_t fsHandle, uint32_t options, const PyloChar *file, void *buffer,
                                uint32_t size, uint32_t *bytesRead);
PyloStatus PyloWriteFileInBlocks(uint32_t fsHandle, uint32_t options, const PyloChar *file, const void *buffer,
                                 uint32_t size, uint32_t *bytesWritten);
PyloStatus PyloCancel(uint32_t fsHandle);
PyloStatus PyloFreeFileInfoStructure(void *fileInfo);
PyloStatus PyloFreeFolderInfoStructure(void *folderInfo);
PyloStatus PyloFreeFolderContentStructure(void *folderContent);
/* The one function here that returns a pointer, so a failed ApiHalf::forward gives null instead of
   a status, whether the library or the export was not there. */
void *PyloAllocFileDataMemory(uint32_t size);
PyloStatus PyloFreeFileDataMemory(void *data);
PyloStatus PyloInstallApplication(uint32_t fsHandle, uint32_t fileCount, const PyloChar **files, uint32_t options,
                                  const PyloChar *sourceFolder, void *reserved);
PyloStatus PyloListApplications(uint32_t fsHandle, uint32_t options, uint32_t *count, void **applications);
PyloStatus PyloUninstallApplication(uint32_t fsHandle, uint32_t options, const PyloChar *application,
                                    void *reserved);
PyloStatus PyloFreeApplicationInfoStructures(uint32_t count, void *applications);
PyloStatus PyloConvertFile(uint32_t fsHandle, uint32_t options, const PyloChar *source, const PyloChar *target);
/* The status takes up the return value, so the count and the array come back through pointers, the
   array as void * with no record type for the compiler to check. */
PyloStatus PyloGetConvertFileTypes(uint32_t fsHandle, uint32_t *count, void **fileTypes);
PyloStatus PyloFreeConvertFileTypes(uint32_t count, void *fileTypes);

#ifdef __cplusplus
}
#endif

#endif
