#include "runtime/InstallRecordUpdater.h"

#include "runtime/InstallCleanup.h"

#include <QAtomicInt>
#include <QMutex>

namespace {

// Changes of up to this many names, or of half the app, follow the record
// before it is written whole again.
constexpr int kLeastAdded = 64;

// Counts the installs swapped in: a record asked for before the last swap
// describes an install that is gone, and is not written. The lock keeps a
// record's check and write apart from a swap.
QAtomicInt installGeneration;
QMutex &recordLock()
{
    static QMutex lock;
    return lock;
}

} // namespace

void InstallRecordUpdater::save(const QString &root, const InstallRecord::Files &files)
{
    // Written after the page has loaded: its cost follows the app's size,
    // not the edit's. A record that is late describes files the install no
    // longer holds, which the install's own stamps tell: it never makes a
    // changed file look current, and a later run copies those files again.
    m_added = 0;
    const QString installFolder = m_installFolder;
    const int generation = installGeneration.loadAcquire();
    InstallCleanup::afterPage([installFolder, root, files, generation, failed = m_failed] {
        const QMutexLocker locked(&recordLock());
        if (generation == installGeneration.loadAcquire() && !InstallRecord::write(installFolder, root, files))
            *failed = true;
    });
}

void InstallRecordUpdater::update(const QString &root, const InstallRecord::Files &files, const QStringList &changed)
{
    if (m_failed->exchange(false))
        m_added = -1;
    if (m_added < 0 || m_added + changed.size() > qMax(kLeastAdded, files.size() / 2)) {
        save(root, files);
        return;
    }
    m_added += changed.size();
    // Only the changed files are taken along: the cost follows the edit.
    InstallRecord::Files placed;
    for (const QString &relative : changed) {
        const auto file = files.constFind(relative);
        if (file != files.cend())
            placed.insert(relative, *file);
    }
    const QString installFolder = m_installFolder;
    const int generation = installGeneration.loadAcquire();
    InstallCleanup::afterPage([installFolder, changed, placed, generation, failed = m_failed] {
        const QMutexLocker locked(&recordLock());
        if (generation == installGeneration.loadAcquire() && !InstallRecord::append(installFolder, changed, placed))
            *failed = true;
    });
}

void InstallRecordUpdater::forget()
{
    // A record outlived by its install would describe the wrong files.
    m_added = -1;
    const QMutexLocker locked(&recordLock());
    installGeneration.fetchAndAddOrdered(1);
    InstallRecord::remove(m_installFolder);
}
