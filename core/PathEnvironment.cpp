/*
 * Extends this process's PATH with the program's folder, placed last so that folders already
 * listed are searched first. pathWithFolder() computes the new text, and setPathEnvironment()
 * stores it only if it differs.
 */
#include "core/PathEnvironment.h"

#include "core/Diagnostics.h"
#include "core/Platform.h"

#include <QFile>

QByteArray pathWithFolder(const QByteArray &path, const QString &folder)
{
    const QByteArray entry = QFile::encodeName(folder);
    // Joining to an empty PATH would leave an empty entry in front.
    if (path.isEmpty())
        return entry;
    const char separator = char(Platform::pathListSeparator().toLatin1());
    // Whole entries only: "/opt/kordane" must not count as "/opt/kordane/bin".
    if (path.split(separator).contains(entry))
        return path;
    return path + separator + entry;
}

void setPathEnvironment()
{
    const QByteArray path = qgetenv("PATH");
    const QByteArray updated = pathWithFolder(path, Platform::programFolder());
    if (updated == path)
        return;
    qCDebug(lcCore) << "PATH=" + updated;
    qputenv("PATH", updated);
}
