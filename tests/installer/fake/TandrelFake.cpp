// A stand-in for the maker's connectivity library, for tests. A script file
// (TANDREL_FAKE_SCRIPT) sets the attached devices and the status of each
// function; every call is appended to a log file (TANDREL_FAKE_LOG) as one
// line of TAB-separated fields: the function's name, then its arguments.
//
// Script lines:
//   <function>=<status>[,<status>...]  the n-th call since DMAPI_Initialize
//                                      returns the n-th status, the last one
//                                      repeating (default 0)
//   device=<number>:<connection text>  an attached device, in order
//   count=<n>                          the count PyloGetDeviceCount reports
//                                      (default: the number of devices)
//
// Built a second time as the partial library, which lacks DMAPI_Initialize
// and PyloInstallApplication.
#include "installer/ConnectivityApi.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Device
{
    uint32_t number;
    std::string connectionText;
};

// What one reading of the script file yields. A negative count means that no count line was given,
// so the number of devices is reported instead.
struct Script
{
    std::map<std::string, std::vector<int32_t>> statuses;
    std::vector<Device> devices;
    long count = -1;
};

// One lock for both halves of the library. It guards the call counts and keeps log lines from
// different threads whole and in call order.
std::mutex &callMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Calls made so far, by function name. Use it only with callMutex held.
std::map<std::string, int> &callCounts()
{
    static std::map<std::string, int> counts;
    return counts;
}

// Base 0 accepts decimal and 0x forms. Going through 64 bits and then uint32_t lets a status be
// written either way: "0xFFFFFFF9" and "-7" both give -7.
int32_t parseStatus(const std::string &text)
{
    return static_cast<int32_t>(static_cast<uint32_t>(std::strtoll(text.c_str(), nullptr, 0)));
}

// The file is read afresh at each use, so a test can change the script between calls. An unset
// variable or a missing file yields the defaults.
Script readScript()
{
    Script script;
    const char *path = std::getenv("TANDREL_FAKE_SCRIPT");
    std::ifstream file(path ? path : "");
    std::string line;
    while (std::getline(file, line)) {
        const std::size_t equals = line.find('=');
        if (equals == std::string::npos)
            continue;
        const std::string key = line.substr(0, equals);
        const std::string value = line.substr(equals + 1);
        if (key == "device") {
            const std::size_t colon = value.find(':');
            // strtoul stops at the colon, so "3:USB" gives number 3 and text "USB". Without a
            // colon the text is empty.
            script.devices.push_back({static_cast<uint32_t>(std::strtoul(value.c_str(), nullptr, 0)),
                                      value.substr(colon == std::string::npos ? value.size() : colon + 1)});
        } else if (key == "count") {
            script.count = std::strtol(value.c_str(), nullptr, 0);
        } else {
            std::stringstream list(value);
            std::string status;
            while (std::getline(list, status, ','))
                script.statuses[key].push_back(parseStatus(status));
        }
    }
    return script;
}

// The status of this call of the function.
int32_t statusOf(const char *function, int32_t fallback = 0)
{
    // The list is copied out because the Script it comes from is a temporary. A function the
    // script does not name gets an empty list.
    const std::vector<int32_t> list = readScript().statuses[function];
    const int call = callCounts()[function]++;
    if (list.empty())
        return fallback;
    // With "0,-7" the first call returns 0, the second -7, and later calls stay on the last entry,
    // -7.
    return list[static_cast<std::size_t>(call) < list.size() ? static_cast<std::size_t>(call) : list.size() - 1];
}

#ifndef TANDREL_FAKE_PARTIAL // only the installation's log line reads it
// Encodes for the log. A null pointer becomes the word "null", so it stays distinct from an empty
// string.
std::string toUtf8(const PyloChar *text)
{
    if (!text)
        return "null";
    std::string result;
    for (; *text; ++text) {
        char32_t c = *text;
        // Reading text[1] stays in bounds, as it is at worst the terminator. The pair D83D DE00
        // gives 0x10000 + 0xF400 + 0x200 = 0x1F600. A surrogate without its partner is encoded by
        // itself as three bytes.
        if (c >= 0xD800 && c < 0xDC00 && text[1] >= 0xDC00 && text[1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[1] - 0xDC00);
            ++text;
        }
        if (c < 0x80) {
            result += static_cast<char>(c);
        } else if (c < 0x800) {
            result += static_cast<char>(0xC0 | (c >> 6));
            result += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            result += static_cast<char>(0xE0 | (c >> 12));
            result += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            result += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            result += static_cast<char>(0xF0 | (c >> 18));
            result += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            result += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            result += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return result;
}
#endif

// Returns a new[] array that the caller owns; PyloFreeDeviceStructure releases it with delete[].
// The text is expected to be valid UTF-8.
PyloChar *toUtf16(const std::string &text)
{
    std::u16string wide;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        // The shift leaves the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for two, three or
        // four bytes. E2 82 AC starts as 2, becomes 0x82 and ends as 0x20AC.
        char32_t c = length == 1 ? lead : lead & (0x7F >> length);
        // The size check ends a sequence that is cut off at the end of the text.
        for (int k = 1; k < length && i + k < text.size(); ++k)
            c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        i += length;
        if (c >= 0x10000) {
            wide += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            wide += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            wide += static_cast<char16_t>(c);
        }
    }
    auto *copy = new PyloChar[wide.size() + 1];
    wide.copy(copy, wide.size());
    // u16string::copy writes no terminator, so it is added here.
    copy[wide.size()] = 0;
    return copy;
}

// Appends one line and closes the file before returning, so a test can read the line as soon as
// the call is back. A function without fields logs its bare name. The caller holds callMutex.
template <typename... Fields>
void logCall(const char *function, const Fields &...fields)
{
    const char *path = std::getenv("TANDREL_FAKE_LOG");
    std::ofstream log(path ? path : "/dev/null", std::ios::app);
    log << function;
    ((log << '\t' << fields), ...);
    log << '\n';
}

#ifndef TANDREL_FAKE_PARTIAL // only the installation's log line reads it
std::string hex(uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", value);
    return text;
}
#endif

} // namespace

extern "C" {

#ifndef TANDREL_FAKE_PARTIAL
PyloStatus DMAPI_Initialize(uint32_t version, uint32_t option)
{
    const std::lock_guard<std::mutex> lock(callMutex());
    // Cleared before statusOf, so this call is always number one: with "DMAPI_Initialize=-7,0"
    // every initialisation returns -7. FSAPI_Initialize does not reset the counts.
    callCounts().clear();
    logCall("DMAPI_Initialize", version, option);
    return statusOf("DMAPI_Initialize");
}
#endif

PyloStatus DMAPI_Terminate(uint32_t option)
{
    const std::lock_guard<std::mutex> lock(callMutex());
    logCall("DMAPI_Terminate", option);
    return statusOf("DMAPI_Terminate");
}

uint32_t DMAPI_GetAPIVersion(void)
{
    const std::lock_guard<std::mutex> lock(callMutex());
    // Leaves no log line, so version queries do not disturb a comparison of the logged calls.
    // 0x301 is the answer when the script sets none.
    return static_cast<uint32_t>(statusOf("DMAPI_GetAPIVersion", 0x301));
}

PyloStatus PyloOpenDM(uint32_t *dmHandle)
{
    const std::lock_guard<std::mutex> lock(callMutex());
    logCall("PyloOpenDM");
    *dmHandle = 100;
    // The handle is set even when the scripted status is a failure.
    return statusOf("PyloOpenDM");
}

PyloStatus PyloCloseDM(uint32_t dmHandle)
{
    const std::lock_guard<std::mutex> lock(callMutex());
    logCall("PyloCloseDM", dmHandle);
    return statusOf("PyloCloseDM");
}

PyloStatus PyloGetDeviceCount(uint32_t dmHandle, uint32_t *count)
{
    const std::lock_guard<std::mutex> lock(callMutex());
    logCall("PyloGetDeviceCount", dmHandle);
    // A scripted count may differ from the devices listed: with count=5 and two devices this
    // reports 5, while PyloGetDevices fills two records.
    const Script script = readScript();
    *count = static_cast<uint32_t>(script.count >= 0 ? static_cast<std::size_t>(script.count) : script.devices.size());
    return statusOf("PyloGetDeviceCount");
}

// On entry *count is the capacity of the caller's array, on return the number of records filled.
// Each filled record owns a connection and its text until PyloFreeDeviceStructure is called.
PyloStatus PyloGetDevices(uint32_t dmHandle, uint32_t *count, PyloDeviceInfo *devices)
{
    const std::lock_guard<std::mutex> lock(callMutex());
    // Logged first, while *count still holds the capacity asked for.
    logCall("PyloGetDevices", dmHandle, *count);
    const Script script = readScript();
    uint32_t filled = 0;
    for (; filled < *count && filled < script.devices.size(); ++filled) {
        PyloDeviceInfo &record = devices[filled];
        record.device = script.devices[filled].number;
        record.connectionCount = 1;
        record.connections = new PyloConnectionInfo{sizeof(PyloConnectionInfo), 1, 0,
                                                    toUtf16(script.devices[filled].connectionText)};
    }
    *count = filled;
    return statusOf("PyloGetDevices");
}

// Releases what PyloGetDevices allocated and logs the device numbers separated by spaces, such as
// "1 3". Each record's connections must be null or come from there.
PyloStatus PyloFreeDeviceStructure(uint32_t count, PyloDeviceInfo *devices)
{
    const std::lock_guard<std::mutex> lock(callMutex());
    std::string numbers;
    for (uint32_t i = 0; i < count; ++i) {
        numbers += (i ? " " : "") + std::to_string(devices[i].device);
        if (devices[i].connections) {
            delete[] devices[i].connections->connectionText;
            delete devices[i].connections;
            // Cleared so that freeing the same record again does nothing.
            devices[i].connections = nullptr;
        }
    }
    logCall("PyloFreeDeviceStructure", count, numbers);
    return statusOf("PyloFreeDeviceStructure");
}

PyloStatus FSAPI_Initialize(uint32_t version, uint32_t option)
{
    const std::lock_guard<std::mutex> lock(callMutex());
    logCall("FSAPI_Initialize", version, option);
    return statusOf("FSAPI_Initialize");
}

PyloStatus FSAPI_Terminate(uint32_t option)
{
    const std::lock_guard<std::mutex> lock(callMutex());
    logCall("FSAPI_Terminate", option);
    return statusOf("FSAPI_Terminate");
}

uint32_t FSAPI_GetAPIVersion(void)
{
    const std::lock_guard<std::mutex> lock(callMutex());
    return static_cast<uint32_t>(statusOf("FSAPI_GetAPIVersion", 0x302));
}

PyloStatus PyloOpenFS(uint32_t device, uint32_t *media, uint32_t *fsHandle, uint32_t *deviceId)
{
    const std::lock_guard<std::mutex> lock(callMutex());
    // Logs the incoming media and id before the id is overwritten, so both pointers must be valid.
    // The handle encodes the device: device 3 gets 503.
    logCall("PyloOpenFS", device, *media, *deviceId);
    *fsHandle = 500 + device;
    *deviceId = device;
    return statusOf("PyloOpenFS");
}

PyloStatus PyloCloseFS(uint32_t fsHandle)
{
    const std::lock_guard<std::mutex> lock(callMutex());
    logCall("PyloCloseFS", fsHandle);
    return statusOf("PyloCloseFS");
}

PyloStatus PyloRegisterFSNotifyCallback(uint32_t fsHandle, uint32_t options, PyloFSNotifyCallback callback)
{
    const std::lock_guard<std::mutex> lock(callMutex());
    // Calls the callback at once, on this thread and with callMutex held, so it must not call a
    // function here that takes the lock. Its result goes into the log, or -1 when there is none.
    logCall("PyloRegisterFSNotifyCallback", fsHandle, options, callback ? callback(1, 2, 3, 4) : -1);
    return statusOf("PyloRegisterFSNotifyCallback");
}

#ifndef TANDREL_FAKE_PARTIAL
PyloStatus PyloInstallApplication(uint32_t fsHandle, uint32_t fileCount, const PyloChar **files, uint32_t options,
                                  const PyloChar *sourceFolder, void *reserved)
{
    const std::lock_guard<std::mutex> lock(callMutex());
    std::string names;
    // File names are joined into one field, "a|b", so the log line keeps a fixed number of fields.
    for (uint32_t i = 0; i < fileCount; ++i)
        names += (i ? "|" : "") + toUtf8(files[i]);
    logCall("PyloInstallApplication", fsHandle, fileCount, names, hex(options), toUtf8(sourceFolder),
            reserved ? "set" : "null");
    return statusOf("PyloInstallApplication");
}
#endif

// Takes no lock and writes no log line. The block is to be released with PyloFreeFileDataMemory,
// which uses the same C library heap.
void *PyloAllocFileDataMemory(uint32_t size)
{
    return std::malloc(size);
}

PyloStatus PyloFreeFileDataMemory(void *data)
{
    std::free(data);
    return 0;
}

} // extern "C"
