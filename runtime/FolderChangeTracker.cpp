#include "runtime/FolderChangeTracker.h"

#include "core/Log.h"

#include <QFile>

#include <cerrno>
#include <dirent.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char kTag[] = "FolderChangeTracker";
// Beyond these the watches cost more than the checks they save; such an app
// is checked file by file on every reload, as before.
const int kMaxWatches = 4096;
const int kMaxDepth = 64;

const uint32_t kEvents = IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_MOVED_FROM | IN_MOVED_TO | IN_CREATE
                         | IN_DELETE | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR | IN_DONT_FOLLOW;

} // namespace

FolderChangeTracker::~FolderChangeTracker()
{
    disarm();
}

void FolderChangeTracker::disarm()
{
    if (m_descriptor >= 0)
        ::close(m_descriptor);
    m_descriptor = -1;
    m_watches = 0;
    m_root.clear();
    m_changed = true;
}

void FolderChangeTracker::arm(const QString &root)
{
    disarm();
    m_descriptor = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_descriptor < 0) {
        WriteLog(4, kTag, "No change notifications: %s\n", QString::fromLocal8Bit(strerror(errno)));
        return;
    }
    m_root = root;
    m_changed = !watchTree(QFile::encodeName(root), 0);
    if (m_changed)
        WriteLog(4, kTag, "Changes under %s are found by checking files\n", root);
}

bool FolderChangeTracker::watchTree(const QByteArray &folder, int depth)
{
    if (depth > kMaxDepth || ++m_watches > kMaxWatches
        || ::inotify_add_watch(m_descriptor, folder.constData(), kEvents) < 0)
        return false;
    DIR *listing = ::opendir(folder.constData());
    if (!listing)
        return false;
    bool watched = true;
    while (const dirent *entry = ::readdir(listing)) {
        const QByteArray name(entry->d_name);
        if (name == "." || name == "..")
            continue;
        const QByteArray path = folder + '/' + name;
        struct stat info;
        const bool isFolder = entry->d_type == DT_DIR
                              || (entry->d_type == DT_UNKNOWN && ::lstat(path.constData(), &info) == 0
                                  && S_ISDIR(info.st_mode));
        if (isFolder && !watchTree(path, depth + 1)) {
            watched = false;
            break;
        }
    }
    ::closedir(listing);
    return watched;
}

bool FolderChangeTracker::isUnchanged()
{
    if (m_descriptor < 0 || m_changed)
        return false;
    // Any notification, an overflow of the queue included, means a change.
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        const ssize_t read = ::read(m_descriptor, buffer, sizeof buffer);
        if (read > 0) {
            m_changed = true;
            continue;
        }
        if (read < 0 && errno == EINTR)
            continue;
        if (read < 0 && errno != EAGAIN)
            m_changed = true;
        break;
    }
    return !m_changed;
}
