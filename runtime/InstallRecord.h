#ifndef KORDANE_RUNTIME_INSTALLRECORD_H
#define KORDANE_RUNTIME_INSTALLRECORD_H

#include "runtime/InstalledFile.h"

#include <QHash>
#include <QString>
#include <QStringList>

// What an install folder holds, kept in a small file beside it so that a
// later run can tell an unchanged app from a listing instead of a copy. The
// record names the source folder it was mirrored from and, for each file, the
// stamps the mirror compares; the changes of later edits follow it, each
// one checked on its own. A record whose first part cannot be read whole,
// was written by another version or names another source is no record: the
// next install mirrors everything. A change that cannot be read whole ends
// the record there: it then describes the install as it was before, which
// the install's own stamps tell apart, so no changed file looks current.
namespace InstallRecord {

// The record of installFolder: a file beside it, never inside, where the
// app's pages could read it.
QString recordPath(const QString &installFolder);

using Files = QHash<QString, InstalledFile>;

// The files recorded for sourceFolder, with the changes that follow;
// empty when there is no usable record.
Files read(const QString &installFolder, const QString &sourceFolder);
// Replaces the record in one step; false when it could not be written.
bool write(const QString &installFolder, const QString &sourceFolder, const Files &files);
// Adds to the record what became of the named files: one of placed was put
// into the install as its stamps say, any other is gone. False when it could
// not be added; the record is then as it was.
bool append(const QString &installFolder, const QStringList &changed, const Files &placed);
// Drops the record, as an install that was not mirrored from a folder has none.
void remove(const QString &installFolder);

} // namespace InstallRecord

#endif
