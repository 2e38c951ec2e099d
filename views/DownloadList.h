#ifndef KORDANE_VIEWS_DOWNLOADLIST_H
#define KORDANE_VIEWS_DOWNLOADLIST_H

#include <QList>
#include <QSize>
#include <QString>
#include <QUrl>

class QSettings;

// One row of the download list as it is kept between runs.
struct DownloadRecord
{
    QUrl url;
    QString location;
    bool done = true;
    int error = 0;
};

// The download list in the settings group "downloadmanager": the remove
// policy's key text, the screen's size and, per row i, the keys
// "download_<i>_url", "_location", "_done" and "_error".
struct DownloadList
{
    QString policy;
    QSize size;
    // Rows up to the first missing URL key; rows without URL or location
    // are skipped.
    QList<DownloadRecord> records;

    static DownloadList load(QSettings &settings);
    // Writes the policy and the size; with `writeRows` also the records,
    // and removes the keys of rows beyond them.
    static void save(QSettings &settings, const QString &policy, const QSize &size,
                     const QList<DownloadRecord> &records, bool writeRows);
};

#endif
