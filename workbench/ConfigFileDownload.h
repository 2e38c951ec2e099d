#ifndef KORDANE_WORKBENCH_CONFIGFILEDOWNLOAD_H
#define KORDANE_WORKBENCH_CONFIGFILEDOWNLOAD_H

#include <QObject>
#include <QPointer>
#include <QString>

class QNetworkAccessManager;
class QNetworkReply;
class QUrl;

// Fetches the platform configuration of a web app opened from a URL into a
// file. The job knows its reply by the object itself, so a connection test
// or another download through the same manager is never taken for it. It
// ends itself once it has reported.
class ConfigFileDownload : public QObject
{
    Q_OBJECT

public:
    // Starts at once; the job is a child of the manager and goes with it.
    ConfigFileDownload(QNetworkAccessManager *manager, const QUrl &address, const QString &fileName);

    // Writes the reply's whole body to the file, its folder made first;
    // false when it was not written.
    static bool saveReply(const QString &fileName, QNetworkReply *reply);

signals:
    void saved(const QString &fileName);
    // The server did not give the file (the network's text), or the file
    // could not be written.
    void fetchFailed(const QString &errorText);
    void writeFailed();

private:
    void replyFinished();

    QPointer<QNetworkReply> m_reply;
    QString m_fileName;
};

#endif
