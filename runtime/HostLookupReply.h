#pragma once

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>

#include <functional>

class QHostInfo;

// The answer to a request for a host name on a port of the program's own
// servers. The name is looked up while the request waits and the program's
// thread goes on serving; a name of this machine is refused, as the
// servers' own addresses are, and any other request is made then and its
// answer passed on as it comes.
class HostLookupReply : public QNetworkReply
{
    Q_OBJECT

public:
    // Makes the request once the name is known not to be this machine's.
    using Issue = std::function<QNetworkReply *()>;

    HostLookupReply(QNetworkAccessManager::Operation operation, const QNetworkRequest &request, Issue issue,
                    QObject *parent);
    ~HostLookupReply() override;

    void abort() override;
    qint64 bytesAvailable() const override;
    bool isSequential() const override;
    void setReadBufferSize(qint64 size) override;
    void ignoreSslErrors() override;

protected:
    qint64 readData(char *data, qint64 maxSize) override;
#ifndef QT_NO_SSL
    void sslConfigurationImplementation(QSslConfiguration &configuration) const override;
    void ignoreSslErrorsImplementation(const QList<QSslError> &errors) override;
#endif

private:
    void lookedUp(const QHostInfo &info);
    void pass(QNetworkReply *reply);
    void takeMetaData();
    void end(NetworkError code, const QString &text);

    Issue m_issue;
    int m_lookupId = -1;
    QPointer<QNetworkReply> m_reply;
    qint64 m_readBufferSize = 0;
    bool m_ignoreSslErrors = false;
};
