/*
 * Turns a local web app into one bundle in the temporary folder. A folder app is packed where it
 * lies, while a ".wgt" is copied, unpacked into an emptied scratch folder and then packed the same
 * way, so both routes end in packFolder(). The list of language files goes to the zip writer
 * beside the plain file list. The names used in the temporary folder are fixed, so two runs must
 * not share that folder at the same time.
 */
#include "runtime/WebAppPacker.h"

#include "runtime/BundleUnzip.h"
#include "runtime/FolderTree.h"
#include "runtime/ZipWriter.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Cuts by length without comparing the text, so paths must be absolute and lie under folder. For
// "/apps/clock" the prefix is 11 + 1 = 12 characters, which leaves "js/a.js" of
// "/apps/clock/js/a.js".
QStringList relativeTo(const QString &folder, const QStringList &paths)
{
    const int prefix = QDir(folder).absolutePath().size() + 1;
    QStringList relative;
    relative.reserve(paths.size());
    for (const QString &path : paths)
        relative.append(path.mid(prefix));
    return relative;
}

} // namespace

WebAppPacker::WebAppPacker(const QString &tempFolder)
    : m_tempFolder(tempFolder)
{
}

QString WebAppPacker::scanWebAppFolder(const QString &path, const QString &language) const
{
    if (!QDir().mkpath(m_tempFolder))
        return QString();
    if (path.endsWith(QLatin1String("config.xml"), Qt::CaseInsensitive))
        return packFolder(path, language);
    if (path.endsWith(QLatin1String(".wgt"), Qt::CaseInsensitive)) {
        const QString config = unpackToScratch(path);
        return config.isEmpty() ? QString() : packFolder(config, language);
    }
    return QString();
}

QString WebAppPacker::unpackToScratch(const QString &bundlePath) const
{
    const QDir temp(m_tempFolder);
    const QString copy = temp.filePath(QStringLiteral("tempunzip.zip"));
    const QString scratch = temp.filePath(QStringLiteral("tempunzip"));
    // QFile::copy() does not overwrite, so a copy left by an earlier run has to go first.
    QFile::remove(copy);
    QFile::copy(bundlePath, copy);
    // A scratch folder that cannot be emptied would mix the previous app into this one.
    if (!removeFolderRecursively(scratch) || !QDir().mkpath(scratch))
        return QString();
    if (unzipBundle(copy, scratch) != 0)
        return QString();
    // The path is only put together here; packFolder() uses nothing but its folder part.
    return scratch + QStringLiteral("/config.xml");
}

QString WebAppPacker::packFolder(const QString &configPath, const QString &language) const
{
    const QString folder = QDir::cleanPath(QFileInfo(configPath).absolutePath());

    QStringList files;
    collectFolderFiles(folder, files);
    qDebug() << "Files Abs path:" << files;
    const QStringList relative = relativeTo(folder, files);
    qDebug() << "File sRel Path:" << relative;
    const QStringList localized = localizedFiles(folder, language);
    qDebug() << "Localized list:" << localized;

    const QString bundle = QDir(m_tempFolder).filePath(QStringLiteral("temp.wgt"));
    ZipWriter writer;
    if (!writer.zipFolder(folder, relative, localized, bundle))
        return QString();
    return bundle;
}

QStringList WebAppPacker::localizedFiles(const QString &appFolder, const QString &language)
{
    const QDir locales(QDir(appFolder).filePath(QStringLiteral("locales")));
    if (!locales.exists())
        return QStringList();

    QStringList localized;
    const QFileInfoList folders = locales.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot);
    // Several folders can match one language, such as "en" and "en.old"; their files are appended
    // in listing order.
    for (const QFileInfo &sub : folders) {
        if (sub.baseName().compare(language, Qt::CaseInsensitive) != 0)
            continue;
        QStringList files;
        collectAppFiles(appFolder, sub.absoluteFilePath(), files);
        localized += relativeTo(appFolder, files);
        qDebug() << "Localized list1:" << localized;
    }
    return localized;
}

QString WebAppPacker::localizedSource(const QString &relativePath, const QStringList &localizedFiles)
{
    // Searching from the end lets the folder listed last win. With "locales/en/js/a.js" in the
    // list, "js/a.js" is taken from there.
    for (auto it = localizedFiles.crbegin(); it != localizedFiles.crend(); ++it) {
        if (it->endsWith(relativePath))
            return *it;
    }
    return relativePath;
}
