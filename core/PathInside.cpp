#include "core/PathInside.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace {

// The absolute path the file system reaches for path; empty when a dangling
// link stands where the existing part ends.
QString resolvedPath(const QString &path)
{
    QString absolute = QDir::fromNativeSeparators(path);
    // Not QFileInfo::absoluteFilePath: it removes "link/.." as text, where
    // the file system follows the link first.
    if (QDir::isRelativePath(absolute))
        absolute = QDir::currentPath() + QLatin1Char('/') + absolute;
    const QStringList parts = absolute.split(QLatin1Char('/'), Qt::SkipEmptyParts);

    int existing = parts.size();
    auto prefixOf = [&parts](int count) { return QLatin1Char('/') + parts.mid(0, count).join(QLatin1Char('/')); };
    while (existing > 0 && !QFileInfo::exists(prefixOf(existing)))
        --existing;
    const QString prefix = prefixOf(existing);
    if (existing < parts.size() && QFileInfo(prefix + QLatin1Char('/') + parts.at(existing)).isSymLink())
        return QString();
    const QString real = existing == 0 ? QStringLiteral("/") : QFileInfo(prefix).canonicalFilePath();
    if (real.isEmpty())
        return QString();
    return QDir::cleanPath(real + QLatin1Char('/') + parts.mid(existing).join(QLatin1Char('/')));
}

} // namespace

bool isPathInsideFolder(const QString &path, const QString &folder)
{
    if (path.isEmpty() || folder.isEmpty())
        return false;
    const QString realFolder = resolvedPath(folder);
    const QString realPath = resolvedPath(path);
    if (realFolder.isEmpty() || realPath.isEmpty())
        return false;
    const QString prefix = realFolder.endsWith(QLatin1Char('/')) ? realFolder : realFolder + QLatin1Char('/');
    return realPath.startsWith(prefix) && realPath.size() > prefix.size();
}
