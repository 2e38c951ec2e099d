#ifndef WEBAPPPACKER_H
#define WEBAPPPACKER_H

#include <QString>
#include <QStringList>

// Packs a local web app, with its files for one phone language, into the
// bundle "temp.wgt" of a temporary folder. A ".wgt" is first unpacked into
// "tempunzip" there and the unpacked copy is packed the same way.
class WebAppPacker
{
public:
    explicit WebAppPacker(const QString &tempFolder);

    // path names a "config.xml" or a ".wgt"; returns the packed bundle's path,
    // or an empty text on failure.
    QString scanWebAppFolder(const QString &path, const QString &language) const;

    // Unpacks bundlePath into the emptied folder "tempunzip" and returns the
    // path of the "config.xml" it should hold, or an empty text on failure.
    QString unpackToScratch(const QString &bundlePath) const;

    // The files under "locales/<language>" of appFolder (any sub-folder whose
    // name up to its first dot equals language, ignoring case), as paths
    // relative to appFolder.
    static QStringList localizedFiles(const QString &appFolder, const QString &language);
    // Where the file relativePath takes its content from: the last of
    // localizedFiles that ends with it (a plain text suffix), else itself.
    static QString localizedSource(const QString &relativePath, const QStringList &localizedFiles);

private:
    QString packFolder(const QString &configPath, const QString &language) const;

    QString m_tempFolder;
};

#endif // WEBAPPPACKER_H
