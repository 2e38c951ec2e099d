/*
 * arm() walks the tree once and sets an inotify watch on each folder; takeChanges() then drains
 * the queued events and turns them into paths relative to the root. Both rest on m_complete: only
 * a full walk in arm() sets it, and a link, a failed or lost watch or an event without a usable
 * name clears it. From then on takeChanges() reads nothing and answers incomplete until arm() is
 * called again.
 */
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
// More changed names than this are cheaper to find by a listing.
const int kMaxNames = 4096;

// The last two are flags, not events: adding the watch fails when the path is not a real folder,
// so one replaced by a link meanwhile is not followed.
const uint32_t kEvents = IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_MOVED_FROM | IN_MOVED_TO | IN_CREATE
                         | IN_DELETE | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR | IN_DONT_FOLLOW;
// What leaves a watch without its folder, or a folder without its watch.
const uint32_t kLostWatch = IN_Q_OVERFLOW | IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT;

} // namespace

FolderChangeTracker::~FolderChangeTracker()
{
    disarm();
}

void FolderChangeTracker::disarm()
{
    // Closing the descriptor also drops its watches and the events still queued.
    if (m_descriptor >= 0)
        ::close(m_descriptor);
    m_descriptor = -1;
    m_watches = 0;
    m_root.clear();
    m_complete = false;
    m_names.clear();
    m_folders.clear();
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
    m_complete = watchTree(QFile::encodeName(root), QString(), 0, nullptr);
    if (!m_complete)
        WriteLog(4, kTag, "Changes under %s are found by checking files\n", root);
}

bool FolderChangeTracker::watchTree(const QByteArray &folder, const QString &relative, int depth,
                                    QSet<QString> *found)
{
    if (depth > kMaxDepth || ++m_watches > kMaxWatches)
        return false;
    // The watch comes before the listing, so an entry made between the two is still reported by an
    // event; listed first, it could be missed by both.
    const int watch = ::inotify_add_watch(m_descriptor, folder.constData(), kEvents);
    if (watch < 0)
        return false;
    m_folders.insert(watch, relative);
    DIR *listing = ::opendir(folder.constData());
    if (!listing)
        return false;
    bool watched = true;
    while (const dirent *entry = ::readdir(listing)) {
        const QByteArray name(entry->d_name);
        if (name == "." || name == "..")
            continue;
        const QByteArray path = folder + '/' + name;
        unsigned char type = entry->d_type;
        struct stat info;
        // Some file systems leave the entry type unknown; lstat then tells, without following a
        // link.
        if (type == DT_UNKNOWN && ::lstat(path.constData(), &info) == 0)
            type = S_ISDIR(info.st_mode) ? DT_DIR : S_ISLNK(info.st_mode) ? DT_LNK : DT_REG;
        const QString child = relative.isEmpty() ? QFile::decodeName(name)
                                                 : relative + QLatin1Char('/') + QFile::decodeName(name);
        // What a link points to changes without a notification here.
        if (type == DT_LNK || (type == DT_DIR && !watchTree(path, child, depth + 1, found))) {
            watched = false;
            break;
        }
        if (found && type != DT_DIR)
            found->insert(child);
    }
    ::closedir(listing);
    return watched;
}

void FolderChangeTracker::readEvents()
{
    alignas(inotify_event) char buffer[16384];
    for (;;) {
        const ssize_t read = ::read(m_descriptor, buffer, sizeof buffer);
        if (read < 0 && errno == EINTR)
            continue;
        // The descriptor does not block, so EAGAIN just means the queue is empty; any other end
        // may have lost events.
        if (read <= 0) {
            if (read == 0 || errno != EAGAIN)
                m_complete = false;
            return;
        }
        for (ssize_t offset = 0; offset < read;) {
            const auto *event = reinterpret_cast<const inotify_event *>(buffer + offset);
            // Events vary in length with their name. The offset moves on before the checks below,
            // so that a skipped event cannot be read again forever.
            offset += ssize_t(sizeof(inotify_event) + event->len);
            if (!m_complete)
                continue;
            const auto folder = m_folders.constFind(event->wd);
            const QByteArray name(event->len ? event->name : "");
            if ((event->mask & kLostWatch) || folder == m_folders.cend() || name.isEmpty()) {
                m_complete = false;
                continue;
            }
            // For a watch on "js/lib" and the name "a.js" this gives "js/lib/a.js". It is built
            // before watchTree() runs, whose insert into m_folders may invalidate the iterator.
            const QString relative = folder->isEmpty() ? QFile::decodeName(name)
                                                       : *folder + QLatin1Char('/') + QFile::decodeName(name);
            if (event->mask & IN_ISDIR) {
                // A folder made or moved in is watched, and all it holds is
                // new; one that goes or changes leaves names unknown.
                const bool added = (event->mask & (IN_CREATE | IN_MOVED_TO))
                                   && watchTree(QFile::encodeName(m_root + QLatin1Char('/') + relative), relative,
                                                relative.count(QLatin1Char('/')) + 1, &m_names);
                if (!added)
                    m_complete = false;
            }
            m_names.insert(relative);
            if (m_names.size() > kMaxNames)
                m_complete = false;
        }
    }
}

FolderChangeTracker::Changes FolderChangeTracker::takeChanges()
{
    Changes changes;
    if (m_descriptor >= 0 && m_complete)
        readEvents();
    changes.complete = m_descriptor >= 0 && m_complete;
    if (changes.complete)
        changes.names = m_names;
    // The names are dropped even after an incomplete answer, so each call starts from an empty
    // set.
    m_names.clear();
    return changes;
}
