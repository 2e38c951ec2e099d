/*
 * Works out where a new download is written: a folder from the settings, a name from the URL, and
 * a numbered variant when that path is in use.
 */
#include "views/DownloadPath.h"

#include "core/FileHelpers.h"

#include <QFileInfo>
#include <QSettings>
#include <QUrl>

QString downloadFolder()
{
    QSettings settings;
    settings.beginGroup(QStringLiteral("downloadmanager"));
    QString folder = settings.value(QStringLiteral("downloadDirectory"), downloadDirectoryPath()).toString();
    // An empty folder stays empty, since a lone "/" would mean the root directory.
    if (!folder.isEmpty())
        folder += QLatin1Char('/');
    return folder;
}

QString downloadFileNameFromUrl(const QUrl &url)
{
    const QFileInfo info(url.toString());
    // Only the last dot splits the name: "a.tar.gz" gives "a.tar" and "gz", while "readme" has an
    // empty suffix and comes back as "readme.".
    QString baseName = info.completeBaseName();
    const QString suffix = info.suffix();
    // "." and ".." would name the folder or its parent, not a file in it.
    if (baseName.isEmpty() || info.fileName() == QLatin1String(".") || info.fileName() == QLatin1String(".."))
        baseName = QStringLiteral("unnamed_download");
    return baseName + QLatin1Char('.') + suffix;
}

QString unusedDownloadPath(const QString &path, const QSet<QString> &taken)
{
    // exists() follows symbolic links and reports false for one whose target is gone, so the link
    // itself is tested too.
    const auto isFree = [&taken](const QString &candidate) {
        return !taken.contains(candidate) && !QFileInfo::exists(candidate) && !QFileInfo(candidate).isSymLink();
    };
    if (isFree(path))
        return path;
    const QFileInfo info(path);
    // The number goes before the last suffix: "d/a.tar.gz" becomes "d/a.tar (1).gz".
    const QString stem = info.path() + QLatin1Char('/') + info.completeBaseName();
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    for (int number = 1;; ++number) {
        const QString candidate = stem + QStringLiteral(" (%1)").arg(number) + suffix;
        if (isFree(candidate))
            return candidate;
    }
}
