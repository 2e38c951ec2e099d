#ifndef KORDANE_VIEWS_DOWNLOADPATH_H
#define KORDANE_VIEWS_DOWNLOADPATH_H

#include <QSet>
#include <QString>

class QUrl;

// Where downloads are written, and which names a download may use. Names
// come from pages and servers, so none of them may leave the folder.

// The folder for new downloads: "downloadDirectory" in the settings group
// "downloadmanager", else the download folder; with a trailing "/" unless empty.
QString downloadFolder();

// The file name a URL downloads to: the base name and suffix of its last
// path part ("unnamed_download." when there is no usable base name).
QString downloadFileNameFromUrl(const QUrl &url);

// path itself when no file has it and it is not taken, else the first of
// "name (1).ext", "name (2).ext"... that is free: a download never replaces a
// file already there.
QString unusedDownloadPath(const QString &path, const QSet<QString> &taken);

#endif
