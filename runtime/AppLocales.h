#ifndef APPLOCALES_H
#define APPLOCALES_H

#include <QString>
#include <QStringList>

// The files under "locales/<language>" of appFolder (any sub-folder whose
// name up to its first dot equals language, ignoring case), as paths
// relative to appFolder.
QStringList localizedFiles(const QString &appFolder, const QString &language);

// Where the app's file relativePath takes its content from: the last of
// localizedFiles that ends with it (a plain text suffix), else itself.
QString localizedSource(const QString &relativePath, const QStringList &localizedFiles);

#endif // APPLOCALES_H
