#ifndef COBBLET_APIHALF_H
#define COBBLET_APIHALF_H

#include "installer/ServiceEventWatcher.h"

#include <cstdint>
#include <dlfcn.h>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <type_traits>

namespace Cobblet {

// Status codes of the loader itself.
constexpr int32_t statusNotLoaded = static_cast<int32_t>(0x80100004u);
constexpr int32_t statusLibraryNotFound = static_cast<int32_t>(0x80100100u);
constexpr int32_t statusNotExported = static_cast<int32_t>(0x80100101u);

// One half of the connectivity API (device management or file system): loads
// the library on the half's first initialisation, counts initialisations,
// forwards calls by name into the loaded library, and runs a watcher that
// lets the library go and takes it up again on the connectivity service's
// events.
//
// One lock guards the half: forwarded calls share it, so the library cannot
// be freed under them; loading, freeing and the count take it alone. It is
// never held while waiting for the watcher, whose handler takes it too.
class ApiHalf
{
public:
    struct Names
    {
        const char *pathValue;      // configuration value with the library path
        const char *initializeName; // the library's initialise export
        const char *terminateName;  // the library's terminate export
    };

    explicit ApiHalf(const Names &names);
    ~ApiHalf();

    int32_t initialize(uint32_t version, uint32_t option);
    int32_t terminate(uint32_t option);

    // Calls the library's export `name` with the arguments unchanged, looking
    // it up on every call. A failure gives statusNotLoaded or
    // statusNotExported, or null where the function returns a pointer.
    template <typename Function, typename... Args>
    auto forward(const char *name, Args... args) -> std::invoke_result_t<Function, Args...>
    {
        using Result = std::invoke_result_t<Function, Args...>;
        std::shared_lock<std::shared_mutex> lock(m_mutex);
        if (!m_module)
            return failure<Result>(statusNotLoaded);
        const auto function = reinterpret_cast<Function>(::dlsym(m_module, name));
        if (!function)
            return failure<Result>(statusNotExported);
        return function(args...);
    }

    ApiHalf(const ApiHalf &) = delete;
    ApiHalf &operator=(const ApiHalf &) = delete;

private:
    using InitializeFunction = int32_t (*)(uint32_t, uint32_t);
    using TerminateFunction = int32_t (*)(uint32_t);

    template <typename Result>
    static Result failure(int32_t status)
    {
        if constexpr (std::is_pointer_v<Result>)
            return nullptr;
        else
            return static_cast<Result>(status);
    }

    // These expect the lock to be held alone.
    int32_t loadLibrary();
    void freeLibrary();
    std::unique_ptr<ServiceEventWatcher> takeWatcher();
    void handleServiceEvent(uint64_t watcherId, ServiceEventWatcher::Event event);

    const Names m_names;
    std::shared_mutex m_mutex;
    void *m_module = nullptr;
    uint32_t m_version = 0;
    int32_t m_refCount = 0;
    uint64_t m_activeWatcherId = 0;
    uint64_t m_lastWatcherId = 0;
    std::unique_ptr<ServiceEventWatcher> m_watcher;
};

ApiHalf &deviceManagementApi();
ApiHalf &fileSystemApi();

} // namespace Cobblet

#endif
