#ifndef KORDANE_RUNTIME_INSTALLRECORDUPDATER_H
#define KORDANE_RUNTIME_INSTALLRECORDUPDATER_H

#include "runtime/InstallRecord.h"

#include <QString>

// Keeps the record beside an install folder in step with what the install
// holds. Writes wait until the page of the install has loaded, so that
// their cost never delays it; a write asked for before the install was
// replaced is not made, as it describes an install that is gone.
class InstallRecordUpdater
{
public:
    explicit InstallRecordUpdater(const QString &installFolder)
        : m_installFolder(installFolder)
    {
    }

    // The install, mirrored from root, holds files.
    void save(const QString &root, const InstallRecord::Files &files) const;
    // The install is about to be replaced: its record goes now.
    void forget() const;

private:
    QString m_installFolder;
};

#endif
