#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

// A server on 127.0.0.1 that answers every request with the bytes it was
// given, as they are: a body cut short, no Content-Length, or a connection
// left open so a download keeps running until the test ends or stops it.
class RawHttpServer : public QObject
{
    Q_OBJECT

public:
    explicit RawHttpServer(QObject *parent = nullptr) : QObject(parent)
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                socket->setParent(this);
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
                    const QByteArray received = socket->property("received").toByteArray() + socket->readAll();
                    socket->setProperty("received", received);
                    if (!received.contains("\r\n\r\n"))
                        return;
                    socket->setProperty("received", QByteArray());
                    ++m_requestCount;
                    m_open.append(socket);
                    socket->write(m_answer);
                    if (m_closeAfterAnswer)
                        socket->disconnectFromHost();
                    emit requestAnswered();
                });
            }
        });
    }

    bool listen() { return m_server.listen(QHostAddress::LocalHost, 0); }
    QUrl url(const QString &path) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path));
    }

    // The bytes sent for every later request; with `close` the connection
    // ends after them, otherwise it stays open.
    void setAnswer(const QByteArray &answer, bool close)
    {
        m_answer = answer;
        m_closeAfterAnswer = close;
    }
    int requestCount() const { return m_requestCount; }
    // Sends `tail` on every connection still open and closes them.
    void finishAll(const QByteArray &tail)
    {
        for (QTcpSocket *socket : qAsConst(m_open)) {
            if (socket && socket->state() == QAbstractSocket::ConnectedState) {
                socket->write(tail);
                socket->disconnectFromHost();
            }
        }
        m_open.clear();
    }

signals:
    void requestAnswered();

private:
    QTcpServer m_server;
    QList<QPointer<QTcpSocket>> m_open;
    QByteArray m_answer;
    bool m_closeAfterAnswer = true;
    int m_requestCount = 0;
};
