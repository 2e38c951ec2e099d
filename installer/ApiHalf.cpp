/*
 * Loads a library at run time, counts its users and follows an outside service's events. The first
 * initialize loads the library and may start a watcher; the terminate that brings the count to
 * zero undoes both. In between, events may free and reload the library without touching the count,
 * so a half in use can be without a module. A watcher is moved out under the lock but destroyed
 * after its release, because its handler waits for the same lock.
 */
#include "installer/ApiHalf.h"

#include "installer/ApiConfiguration.h"
#include "installer/BoundedFile.h"

namespace Cobblet {

ApiHalf::ApiHalf(const Names &names)
    : m_names(names)
{
}

ApiHalf::~ApiHalf()
{
    std::unique_lock<std::shared_mutex> lock(m_mutex);
    std::unique_ptr<ServiceEventWatcher> watcher = takeWatcher();
    lock.unlock();
    watcher.reset();
}

int32_t ApiHalf::initialize(uint32_t version, uint32_t option)
{
    std::unique_lock<std::shared_mutex> lock(m_mutex);
    // Counted whatever follows, so every call is matched by one terminate.
    ++m_refCount;
    // Later callers join the library as it stands: their version and option are not passed on.
    // After a failed load or an Unload event there is no module, and a later call loads it again.
    if (m_module)
        return 0;
    const int32_t loaded = loadLibrary();
    if (loaded != 0)
        return loaded;
    const auto initializeLibrary = reinterpret_cast<InitializeFunction>(::dlsym(m_module, m_names.initializeName));
    if (!initializeLibrary) {
        freeLibrary();
        return statusNotExported;
    }
    // Kept for handleServiceEvent, which initialises a reloaded library with it.
    m_version = version;
    const int32_t status = initializeLibrary(version, option);
    // Only a negative status is a failure; a positive one is reported to the caller as 0.
    if (status < 0) {
        freeLibrary();
        return status;
    }
    std::unique_ptr<ServiceEventWatcher> previous = takeWatcher();
    lock.unlock();
    previous.reset();
    if (ApiConfiguration::options() & ApiConfiguration::noWatcherOption)
        return 0;

    lock.lock();
    // Another caller may have freed the library or started a watcher meanwhile.
    if (m_module && !m_watcher) {
        // Ids start at 1, since 0 stands for no watcher. An event that arrives before the id is
        // made active waits for the lock held here, and so finds it set.
        const uint64_t watcherId = ++m_lastWatcherId;
        m_watcher = ServiceEventWatcher::start(ApiConfiguration::eventFolder(),
                                               [this, watcherId](ServiceEventWatcher::Event event) {
                                                   handleServiceEvent(watcherId, event);
                                               });
        if (m_watcher)
            m_activeWatcherId = watcherId;
    }
    return 0;
}

int32_t ApiHalf::terminate(uint32_t option)
{
    std::unique_lock<std::shared_mutex> lock(m_mutex);
    if (m_refCount == 0)
        return statusNotLoaded;
    // After two initialisations the first terminate takes the count from 2 to 1 and leaves the
    // library alone; the second reaches 0 and frees it.
    if (--m_refCount > 0)
        return 0;
    if (m_module) {
        const auto terminateLibrary = reinterpret_cast<TerminateFunction>(::dlsym(m_module, m_names.terminateName));
        void *module = m_module;
        m_module = nullptr;
        if (terminateLibrary)
            terminateLibrary(option);
        ::dlclose(module);
    }
    std::unique_ptr<ServiceEventWatcher> watcher = takeWatcher();
    lock.unlock();
    watcher.reset();
    return 0;
}

int32_t ApiHalf::loadLibrary()
{
    // dlopen would wait for ever on a FIFO: only a regular file is loaded.
    const std::optional<std::string> path = ApiConfiguration::libraryPath(m_names.pathValue);
    if (path && !namesOtherThanRegularFile(*path))
        m_module = ::dlopen(path->c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!m_module)
        m_module = ::dlopen(ApiConfiguration::defaultLibraryName, RTLD_NOW | RTLD_LOCAL);
    return m_module ? 0 : statusLibraryNotFound;
}

void ApiHalf::freeLibrary()
{
    ::dlclose(m_module);
    m_module = nullptr;
}

std::unique_ptr<ServiceEventWatcher> ApiHalf::takeWatcher()
{
    // Silences the old watcher at once: an event already waiting for the lock then compares, say,
    // its id 3 with 0 and returns.
    m_activeWatcherId = 0;
    return std::move(m_watcher);
}

void ApiHalf::handleServiceEvent(uint64_t watcherId, ServiceEventWatcher::Event event)
{
    std::unique_lock<std::shared_mutex> lock(m_mutex);
    // A watcher being stopped no longer speaks for the half.
    if (watcherId != m_activeWatcherId)
        return;
    if (event == ServiceEventWatcher::Event::Unload) {
        if (!m_module)
            return;
        const auto terminateLibrary = reinterpret_cast<TerminateFunction>(::dlsym(m_module, m_names.terminateName));
        // Without the export the library cannot be told to stop, so it stays loaded.
        if (!terminateLibrary)
            return;
        void *module = m_module;
        m_module = nullptr;
        terminateLibrary(0);
        ::dlclose(module);
        return;
    }
    if (m_module || loadLibrary() != 0)
        return;
    const auto initializeLibrary = reinterpret_cast<InitializeFunction>(::dlsym(m_module, m_names.initializeName));
    if (!initializeLibrary) {
        freeLibrary();
        return;
    }
    // The caller's count still holds the half; the library's answer changes nothing.
    initializeLibrary(m_version, 0);
}

ApiHalf &deviceManagementApi()
{
    static ApiHalf half({"DMAPI", "DMAPI_Initialize", "DMAPI_Terminate"});
    return half;
}

// Has its own count, lock and watcher. Should both halves open the same library, dlopen counts the
// two handles, so one half's dlclose leaves it loaded for the other.
ApiHalf &fileSystemApi()
{
    static ApiHalf half({"FSAPI", "FSAPI_Initialize", "FSAPI_Terminate"});
    return half;
}

} // namespace Cobblet
