#ifndef KORDANE_RUNTIME_INSTALLRECORDUPDATER_H
#define KORDANE_RUNTIME_INSTALLRECORDUPDATER_H

#include "runtime/InstallRecord.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>

// Keeps the record beside an install folder in step with what the install
// holds: an edit adds what it changed to the record, and the record is
// written whole only for a new install, the first edit a run makes, or
// when the changes added have grown to a good part of it. Writes wait until
// the page of the install has loaded, so that their cost never delays it; a
// write asked for before the install was replaced is not made, as it
// describes an install that is gone.
class InstallRecordUpdater
{
public:
    explicit InstallRecordUpdater(const QString &installFolder)
        : m_installFolder(installFolder)
    {
    }

    // The install, mirrored from root, holds files.
    void save(const QString &root, const InstallRecord::Files &files);
    // The install, mirrored from root, holds files after the named ones
    // were placed anew or went.
    void update(const QString &root, const InstallRecord::Files &files, const QStringList &changed);
    // The install is about to be replaced: its record goes now.
    void forget();

private:
    QString m_installFolder;
    // The names added to the record since this run asked for it whole; -1
    // before it did, when the record on disk may not be the install's.
    int m_added = -1;
    // Set when a write failed: the next change writes the record whole.
    std::shared_ptr<std::atomic_bool> m_failed = std::make_shared<std::atomic_bool>(false);
};

#endif
