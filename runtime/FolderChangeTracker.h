#ifndef KORDANE_RUNTIME_FOLDERCHANGETRACKER_H
#define KORDANE_RUNTIME_FOLDERCHANGETRACKER_H

#include <QHash>
#include <QSet>
#include <QString>

// Tells which names under a folder may have changed since a point in time,
// from the kernel's change notifications on the folder and every folder
// below it, without listing a file. When the notifications cannot name every
// change (a watch could not be set, the kernel's queue overflowed, a folder
// went away or was moved, the tree holds a symbolic link whose target may
// change unseen) the answer is "incomplete", so it never misses a change.
// Pending notifications are read when asked, so a change made just before
// the question is seen.
class FolderChangeTracker
{
public:
    struct Changes {
        // False when names cannot be trusted to hold every change.
        bool complete = false;
        // Files, and folders made since, relative to the root with "/".
        QSet<QString> names;
    };

    FolderChangeTracker() = default;
    ~FolderChangeTracker();
    FolderChangeTracker(const FolderChangeTracker &) = delete;
    FolderChangeTracker &operator=(const FolderChangeTracker &) = delete;

    // Watches root and every real folder below it, and forgets every change
    // before this call.
    void arm(const QString &root);
    void disarm();
    QString root() const { return m_root; }
    // What changed since arm() or the last call, which it forgets. Never
    // complete when nothing is armed.
    Changes takeChanges();

private:
    // Watches folder and every real folder below it; each file met is added
    // to *found, when given.
    bool watchTree(const QByteArray &folder, const QString &relative, int depth, QSet<QString> *found);
    void readEvents();

    QString m_root;
    int m_descriptor = -1;
    int m_watches = 0;
    bool m_complete = false;
    QSet<QString> m_names;
    // The folder, relative to the root, that each watch descriptor watches.
    QHash<int, QString> m_folders;
};

#endif
