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
    if (!folder.isEmpty())
        folder += QLatin1Char('/');
    return folder;
}

QString downloadFileNameFromUrl(const QUrl &url)
{
    const QFileInfo info(url.toString());
    QString baseName = info.completeBaseName();
    const QString suffix = info.suffix();
    // "." and ".." would name the folder or its parent, not a file in it.
    if (baseName.isEmpty() || info.fileName() == QLatin1String(".") || info.fileName() == QLatin1String(".."))
        baseName = QStringLiteral("unnamed_download");
    return baseName + QLatin1Char('.') + suffix;
}
