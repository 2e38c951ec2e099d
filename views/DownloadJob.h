#ifndef KORDANE_VIEWS_DOWNLOADJOB_H
#define KORDANE_VIEWS_DOWNLOADJOB_H

#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QSaveFile>
#include <QUrl>

#include <memory>

class QNetworkAccessManager;

// One download: takes a reply and writes its body to a file, whole or not
// at all. The file only appears when the reply ended without error and the
// data reached the disk; a stopped or failed download leaves the folder as it
// was. A name that a file or another running download already has gets a
// number, "name (1).ext": no download replaces a file. Rows of the download screen
// observe a job; they own no network or file logic.
class DownloadJob : public QObject
{
    Q_OBJECT

public:
    enum State { Idle, Downloading, Stopped, Failed, Finished };
    Q_ENUM(State)

    // Redirects followed before a download fails with TooManyRedirectsError.
    static constexpr int MaxRedirects = 5;

    // `fullFilePath` is the destination the caller chose (may be empty: the
    // URL's name in the download folder is used); `manager` issues retries.
    DownloadJob(const QString &fullFilePath, QNetworkAccessManager *manager, QObject *parent = nullptr);
    ~DownloadJob() override;

    // The request, following at most MaxRedirects redirects that keep https.
    static QNetworkRequest withRedirectLimit(QNetworkRequest request);
    // A GET request for `url` with that limit.
    static QNetworkRequest request(const QUrl &url);

    // Takes over `reply` (the job becomes its parent) and downloads its body.
    void start(QNetworkReply *reply);
    // Aborts the running download; the job ends Stopped.
    void stop();
    // Downloads the URL again from the start; only a stopped job retries.
    bool retry();
    // A download of an earlier run, as the download list stored it: a
    // cancelled one (OperationCanceledError) can be retried, other errors
    // from 1 to 99 and 201 to 299 failed, anything else finished.
    void restore(const QUrl &url, const QString &path, int storedError);

    State state() const { return m_state; }
    QUrl url() const { return m_url; }
    // The reply's last error (a QNetworkReply::NetworkError code), or the
    // code the download list stored, which may be none of them; 0 while none.
    int error() const { return m_error; }
    // Why the download failed: the reply's reason, or the file's.
    QString errorString() const { return m_errorString; }
    // Where the file goes (or went).
    QString destinationPath() const { return m_destPath; }
    qint64 bytesReceived() const { return m_bytesReceived; }
    // The size the server announced; -1 while unknown. Once finished, the
    // size of the file written.
    qint64 bytesTotal() const { return m_bytesTotal; }

signals:
    void started();
    void progress(qint64 bytesReceived, qint64 bytesTotal);
    // The destination could not be opened or written; the job ends Failed,
    // the file's reason in errorString().
    void fileError(bool whileOpening);
    void stateChanged(DownloadJob::State state);
    // The reply ended, whatever the state.
    void finished();

private:
    void chooseDestination();
    // Gives the destination's name back for other downloads to use.
    void releaseDestination();
    void readData();
    // Ends the download for a file that cannot be opened or written.
    void failOnFile(bool whileOpening);
    void replyError(QNetworkReply::NetworkError error);
    void replyFinished();
    void releaseReply();
    void setState(State state);

    QString m_fullFilePath;
    QPointer<QNetworkAccessManager> m_manager;
    QNetworkReply *m_reply = nullptr;
    // Replaced for every attempt; dropping it unsaved discards what was written.
    std::unique_ptr<QSaveFile> m_file;
    QUrl m_url;
    QString m_destPath;
    int m_error = QNetworkReply::NoError;
    QString m_errorString;
    qint64 m_bytesReceived = 0;
    qint64 m_bytesTotal = -1;
    bool m_fileFailed = false;
    // Whether m_destPath is among the names running downloads hold.
    bool m_reserved = false;
    State m_state = Idle;
};

#endif
