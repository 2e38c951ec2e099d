/*
 * Turns an archive entry's name into its place on disk: the name's text is checked first, then the
 * cleaned path must still lie inside the cleaned root.
 */
#include "runtime/BundleEntryName.h"

#include "core/PathInside.h"

#include <QDir>
#include <QRegularExpression>

QString bundleEntryTarget(const QString &destinationFolder, const QString &entryName)
{
    if (entryName.isEmpty() || entryName.startsWith(QLatin1Char('/'))
        || entryName.contains(QLatin1Char('\\')) || entryName.contains(QChar(0)))
        return QString();

    static const QRegularExpression driveLetter(QStringLiteral("^[A-Za-z]:"));
    if (driveLetter.match(entryName).hasMatch())
        return QString();

    // Whole segments are compared, so "a..b" passes while "a/../b" is refused.
    const QStringList segments = entryName.split(QLatin1Char('/'));
    for (const QString &segment : segments) {
        if (segment == QLatin1String(".."))
            return QString();
    }

    const QString root = QDir::cleanPath(QDir(destinationFolder).absolutePath());
    const QString target = QDir::cleanPath(root + QLatin1Char('/') + entryName);
    if (!isPathInsideFolder(target, root))
        return QString();

    // cleanPath() drops the trailing slash, so a folder entry gets it back.
    return entryName.endsWith(QLatin1Char('/')) ? target + QLatin1Char('/') : target;
}
