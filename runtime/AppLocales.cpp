/*
 * Lists an app's translated files and picks the one that stands in for a given app file. The order
 * of the list from localizedFiles matters, because localizedSource lets a later entry win over an
 * earlier one.
 */
#include "runtime/AppLocales.h"

#include "core/Diagnostics.h"
#include "runtime/FolderTree.h"

#include <QDir>
#include <QFileInfo>

QStringList localizedFiles(const QString &appFolder, const QString &language)
{
    const QDir locales(QDir(appFolder).filePath(QStringLiteral("locales")));
    if (!locales.exists())
        return QStringList();

    // One more than the folder's length, to drop the separator too: for "/a/app" it is 7, which
    // cuts "/a/app/locales/x/p.html" to "locales/x/p.html".
    const int prefix = QDir(appFolder).absolutePath().size() + 1;
    QStringList localized;
    const QFileInfoList folders = locales.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QFileInfo &sub : folders) {
        if (sub.baseName().compare(language, Qt::CaseInsensitive) != 0)
            continue;
        QStringList files;
        collectAppFiles(appFolder, sub.absoluteFilePath(), files);
        for (const QString &file : qAsConst(files))
            localized.append(file.mid(prefix));
        qCDebug(lcRuntime) << "Localized list1:" << localized;
    }
    return localized;
}

QString localizedSource(const QString &relativePath, const QStringList &localizedFiles)
{
    for (auto it = localizedFiles.crbegin(); it != localizedFiles.crend(); ++it) {
        if (it->endsWith(relativePath))
            return *it;
    }
    return relativePath;
}
