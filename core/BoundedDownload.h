#ifndef KORDANE_CORE_BOUNDEDDOWNLOAD_H
#define KORDANE_CORE_BOUNDEDDOWNLOAD_H

#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

class QFileDevice;
class QNetworkAccessManager;
class QNetworkRequest;

// A GET the program makes for itself, held to a size and a time whatever the
// server sends: the reply's buffer is kept small and the body streams into a
// temporary file, so neither an endless body, a huge Content-Length nor a
// server that trickles can fill memory or keep the request open. The body is
// asked for and taken as sent, never compressed: a small compressed answer
// could otherwise inflate to any size inside the network stack before a
// byte of it is counted. With a target the file replaces the target only
// when the body came whole and passed the job's check; without one it is a
// scratch file. Either way the temporary file goes when the job
// ends or is destroyed. Reports once, then ends itself.
class BoundedDownload : public QObject
{
    Q_OBJECT

public:
    enum class Outcome { Running, Complete, NetworkError, TooLarge, TimedOut, WriteFailed, Cancelled, Refused };

    // Looks at a whole answer before it is kept: "" accepts it, anything
    // else refuses it with that reason.
    using AnswerCheck = std::function<QString(const QNetworkReply &reply, const QByteArray &body)>;

    // Starts at once; the job is a child of the manager. An empty target
    // keeps no file.
    BoundedDownload(QNetworkAccessManager *manager, const QNetworkRequest &request, const QString &target,
                    qint64 maxBytes, int timeoutMs);
    ~BoundedDownload() override;

    Outcome outcome() const { return m_outcome; }
    // The network error of the reply; OperationCanceledError when this job
    // stopped it for its size or its time.
    QNetworkReply::NetworkError networkError() const { return m_networkError; }
    // Why it stopped, for the user; "" when it completed.
    QString reasonText() const { return m_reasonText; }
    // Bytes of the body received.
    qint64 received() const { return m_received; }
    QString target() const { return m_target; }

    // Stops it at the user's wish.
    void cancel();
    // Set before the event loop runs again; the body is then also kept in
    // memory, up to the job's size bound, for the check.
    void setAnswerCheck(AnswerCheck check);

signals:
    void finished();

private:
    void readBody();
    void checkHeaders();
    void replyFinished();
    void stop(Outcome outcome, const QString &reason);
    void finish(Outcome outcome, const QString &reason);

    QPointer<QNetworkReply> m_reply;
    std::unique_ptr<QFileDevice> m_file;
    QTimer m_deadline;
    AnswerCheck m_check;
    QByteArray m_checkedBody;
    QString m_target;
    QString m_reasonText;
    qint64 m_maxBytes;
    qint64 m_received = 0;
    int m_timeoutMs;
    Outcome m_outcome = Outcome::Running;
    bool m_done = false;
    QNetworkReply::NetworkError m_networkError = QNetworkReply::NoError;
};

#endif
