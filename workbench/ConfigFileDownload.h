#ifndef KORDANE_WORKBENCH_CONFIGFILEDOWNLOAD_H
#define KORDANE_WORKBENCH_CONFIGFILEDOWNLOAD_H

#include <QObject>
#include <QString>

class BoundedDownload;
class QNetworkAccessManager;
class QUrl;

// Fetches the platform configuration of a web app opened from a URL into a
// file, held to what the configuration reader accepts (1 MB) and to a time,
// so that a server cannot fill memory or the data folder, or keep the
// request open. The job knows its reply by the object itself, so a
// connection test or another download through the same manager is never
// taken for it. It ends itself once it has reported.
class ConfigFileDownload : public QObject
{
    Q_OBJECT

public:
    static constexpr int TimeoutMs = 30000;

    // Starts at once; the job is a child of the manager and goes with it.
    // Deleted before it has reported, it stops unheard and leaves the file.
    ConfigFileDownload(QNetworkAccessManager *manager, const QUrl &address, const QString &fileName,
                       int timeoutMs = TimeoutMs);

    // From its first signal on; it must not be deleted while it reports.
    bool hasReported() const { return m_reported; }

signals:
    void saved(const QString &fileName);
    // The server did not give the file whole and in time (the network's
    // text, or why the download was stopped); the file is left as it was.
    void fetchFailed(const QString &errorText);
    void writeFailed();
    // After any of the three above.
    void ended();

private:
    void downloadFinished(BoundedDownload *download);

    QString m_fileName;
    bool m_reported = false;
};

#endif
