#ifndef COBBLET_SERVICEEVENTWATCHER_H
#define COBBLET_SERVICEEVENTWATCHER_H

#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>

namespace Cobblet {

// Watches the connectivity service's two system-wide events, which tell
// every user of the API to let the library go and to take it up again. An
// event is a file in the event folder: the service signals it by writing the
// file, a watcher resets it by removing the file, and every watcher hears
// every signal.
class ServiceEventWatcher
{
public:
    enum class Event { Unload, Reload };
    using Handler = std::function<void(Event)>;

    static constexpr const char *unloadEventName = "9D14093C-8B2C-49aa-A328-35C1BDB2BC15";
    static constexpr const char *reloadEventName = "8427ACED-9495-4cb7-A13D-B98012DF6654";

    // Opens (or creates) the events and resets them before returning, so no
    // signal sent afterwards is missed; nothing when they can be neither
    // opened nor created.
    static std::unique_ptr<ServiceEventWatcher> start(const std::string &folder, Handler handler);

    // Stops the thread, waiting for it at most one second; a thread that has
    // not ended by then is left to end on its own.
    ~ServiceEventWatcher();

    ServiceEventWatcher(const ServiceEventWatcher &) = delete;
    ServiceEventWatcher &operator=(const ServiceEventWatcher &) = delete;

private:
    struct Descriptors;

    explicit ServiceEventWatcher(std::shared_ptr<Descriptors> descriptors, const std::string &folder,
                                 Handler handler);
    static void run(std::shared_ptr<Descriptors> descriptors, std::string folder, Handler handler,
                    std::promise<void> finished);

    std::shared_ptr<Descriptors> m_descriptors;
    std::future<void> m_finished;
    std::thread m_thread;
};

} // namespace Cobblet

#endif
