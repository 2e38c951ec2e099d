/*
 * Turns files written into a folder into handler calls made on a background thread. The thread
 * sleeps in poll on two descriptors: an inotify queue that reports the files and an eventfd that
 * asks it to stop. Setup finishes before the thread starts, and failure at any step of it yields
 * null. A promise set as the thread's last step lets the destructor choose between joining and
 * detaching.
 */
#include "installer/ServiceEventWatcher.h"

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Cobblet {

namespace {

constexpr auto stopTimeout = std::chrono::milliseconds(1000);

// Removing the file resets the event; another watcher may have done it first.
bool resetEvent(const std::string &folder, const char *name)
{
    return ::unlink((folder + '/' + name).c_str()) == 0 || errno == ENOENT;
}

} // namespace

// Shared between the owner and the thread, so a thread left behind after a
// late stop still has valid descriptors; the last owner closes them.
struct ServiceEventWatcher::Descriptors
{
    int stop = -1;
    int events = -1;

    ~Descriptors()
    {
        if (stop >= 0)
            ::close(stop);
        if (events >= 0)
            ::close(events);
    }
};

std::unique_ptr<ServiceEventWatcher> ServiceEventWatcher::start(const std::string &folder, Handler handler)
{
    if (::mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST)
        return nullptr;
    auto descriptors = std::make_shared<Descriptors>();
    // Non-blocking, so a read that finds the queue empty returns EAGAIN and the loop goes back to
    // poll, where a stop is noticed.
    descriptors->events = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    // The watch stands before the leftover files are removed, so a signal written in between is
    // already queued. The removals queue nothing, as deletion is not in the mask.
    if (descriptors->events < 0
        || ::inotify_add_watch(descriptors->events, folder.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO | IN_ONLYDIR) < 0)
        return nullptr;
    descriptors->stop = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (descriptors->stop < 0)
        return nullptr;
    resetEvent(folder, unloadEventName);
    resetEvent(folder, reloadEventName);
    return std::unique_ptr<ServiceEventWatcher>(
        new ServiceEventWatcher(std::move(descriptors), folder, std::move(handler)));
}

ServiceEventWatcher::ServiceEventWatcher(std::shared_ptr<Descriptors> descriptors, const std::string &folder,
                                         Handler handler)
    : m_descriptors(std::move(descriptors))
{
    std::promise<void> finished;
    m_finished = finished.get_future();
    // run is static and gets its own copies, because a detached thread can outlive this object.
    // The handler may then still be called after destruction, so what it captures must live long
    // enough.
    m_thread = std::thread(&ServiceEventWatcher::run, m_descriptors, folder, std::move(handler),
                           std::move(finished));
}

ServiceEventWatcher::~ServiceEventWatcher()
{
    const uint64_t one = 1;
    // Writing fails only when the counter is full, which already asks to stop.
    [[maybe_unused]] const ssize_t written = ::write(m_descriptors->stop, &one, sizeof one);
    if (m_finished.wait_for(stopTimeout) == std::future_status::ready)
        m_thread.join();
    else
        m_thread.detach();
}

void ServiceEventWatcher::run(std::shared_ptr<Descriptors> descriptors, std::string folder, Handler handler,
                              std::promise<void> finished)
{
    alignas(inotify_event) char buffer[4096];
    bool watching = true;
    while (watching) {
        pollfd fds[2] = {{descriptors->stop, POLLIN, 0}, {descriptors->events, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        // Stop is checked before the queue is read, so signals still waiting there are dropped
        // once it is seen.
        if (fds[0].revents != 0)
            break;
        const ssize_t length = ::read(descriptors->events, buffer, sizeof buffer);
        if (length < 0) {
            if (errno == EAGAIN || errno == EINTR)
                continue;
            break;
        }
        for (ssize_t offset = 0; watching && offset < length;) {
            const auto *event = reinterpret_cast<const inotify_event *>(buffer + offset);
            // The length includes the name's padding: a 36-character name and its terminator are
            // padded to 48 bytes, so the step is 16 + 48 = 64.
            offset += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            if (event->len == 0)
                continue;
            if (std::strcmp(event->name, unloadEventName) == 0) {
                handler(Event::Unload);
                // The file is removed only after the handler returns. If it cannot be removed,
                // watching ends and the rest of the batch is skipped.
                watching = resetEvent(folder, unloadEventName);
            } else if (std::strcmp(event->name, reloadEventName) == 0) {
                handler(Event::Reload);
                watching = resetEvent(folder, reloadEventName);
            }
        }
    }
    finished.set_value();
}

} // namespace Cobblet
