/*
 * Checks Host and Origin values purely as text, with no name lookup, and resolves a file's path
 * before testing which folder holds it.
 */
#include "engine/debugger/LoopbackGuard.h"

#include "core/PathInside.h"

#include <QFileInfo>

namespace LoopbackGuard {

bool isLoopbackHost(const QByteArray &host, quint16 port)
{
    const QByteArray suffix = ':' + QByteArray::number(port);
    if (!host.endsWith(suffix))
        return false;
    // Case is ignored: for port 6847, "LocalHost:6847" passes, while "localhost" without a port
    // has already failed.
    const QByteArray name = host.left(host.size() - suffix.size()).toLower();
    return name == "127.0.0.1" || name == "localhost" || name == "[::1]";
}

bool isLoopbackOrigin(const QByteArray &origin, quint16 port)
{
    return origin.startsWith("http://") && isLoopbackHost(origin.mid(7), port);
}

QString fileInside(const QString &path, const QStringList &folders)
{
    const QFileInfo file(path);
    if (!file.isFile())
        return QString();
    const QString canonical = file.canonicalFilePath();
    for (const QString &folder : folders) {
        if (QFileInfo(folder).isDir() && isPathInsideFolder(canonical, folder))
            return canonical;
    }
    return QString();
}

} // namespace LoopbackGuard
