#ifndef KORDANE_RUNTIME_FOLDERCHANGETRACKER_H
#define KORDANE_RUNTIME_FOLDERCHANGETRACKER_H

#include <QString>

// Tells whether anything under a folder may have changed since a point in
// time, from the kernel's change notifications on the folder and every
// folder below it, without listing a file. When the notifications cannot be
// trusted (a watch could not be set, the kernel's queue overflowed, a watched
// folder went away) it says "changed", so its answer is never a false "no".
// Pending notifications are read when asked, so a change made just before
// the question is seen.
class FolderChangeTracker
{
public:
    FolderChangeTracker() = default;
    ~FolderChangeTracker();
    FolderChangeTracker(const FolderChangeTracker &) = delete;
    FolderChangeTracker &operator=(const FolderChangeTracker &) = delete;

    // Watches root and every real folder below it, and forgets every change
    // before this call.
    void arm(const QString &root);
    void disarm();
    QString root() const { return m_root; }
    // False when something under the armed root may have changed since arm(),
    // or nothing is armed.
    bool isUnchanged();

private:
    bool watchTree(const QByteArray &folder, int depth);

    QString m_root;
    int m_descriptor = -1;
    int m_watches = 0;
    bool m_changed = true;
};

#endif
