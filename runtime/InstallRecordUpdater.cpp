#include "runtime/InstallRecordUpdater.h"

#include "runtime/InstallCleanup.h"

#include <QAtomicInt>
#include <QMutex>

namespace {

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

void InstallRecordUpdater::save(const QString &root, const InstallRecord::Files &files) const
{
    // Written after the page has loaded: its cost follows the app's size,
    // not the edit's. A record that is late describes files the install no
    // longer holds, which the install's own stamps tell: it never makes a
    // changed file look current, and a later run copies those files again.
    const QString installFolder = m_installFolder;
    const int generation = installGeneration.loadAcquire();
    InstallCleanup::afterPage([installFolder, root, files, generation] {
        const QMutexLocker locked(&recordLock());
        if (generation == installGeneration.loadAcquire())
            InstallRecord::write(installFolder, root, files);
    });
}

void InstallRecordUpdater::forget() const
{
    // A record outlived by its install would describe the wrong files.
    const QMutexLocker locked(&recordLock());
    installGeneration.fetchAndAddOrdered(1);
    InstallRecord::remove(m_installFolder);
}
