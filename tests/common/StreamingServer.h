#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

// A hostile server on 127.0.0.1 for the program's own downloads: it answers
// every request (as a server or as the proxy) with a body that does not end.
// It keeps only a little queued per connection, so what grows is the client.
// `cap` bounds what it sends per connection: beyond it the connection stays
// open and silent, so a client that holds the whole body shows it in its
// memory without taking the machine's.
class StreamingServer
{
public:
    enum class Mode {
        Chunked,        // chunked, without the last chunk
        DeclaredLength, // a huge Content-Length, then the bytes
        Trickle,        // chunked, one byte at a time
    };

    explicit StreamingServer(Mode mode, qint64 cap = 96 * 1024 * 1024)
        : m_mode(mode)
        , m_cap(cap)
        , m_chunk(64 * 1024, 'x')
    {
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                socket->setParent(&m_server);
                m_sockets.append(socket);
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { answer(socket); });
                QObject::connect(socket, &QTcpSocket::bytesWritten, socket, [this, socket] { pump(socket); });
            }
        });
        QObject::connect(&m_trickle, &QTimer::timeout, &m_server, [this] {
            for (const QPointer<QTcpSocket> &socket : qAsConst(m_sockets)) {
                if (socket && socket->property("answered").toBool()
                    && socket->state() == QAbstractSocket::ConnectedState) {
                    socket->write("1\r\nx\r\n");
                    ++m_sent;
                }
            }
        });
    }

    bool listen() { return m_server.listen(QHostAddress::LocalHost, 0); }
    quint16 port() const { return m_server.serverPort(); }
    QUrl url(const QString &path = QStringLiteral("/")) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path));
    }
    int requestCount() const { return m_requests; }
    qint64 bytesSent() const { return m_sent; }
    // Whether every connection it answered has been closed by the client.
    bool allClosed() const
    {
        for (const QPointer<QTcpSocket> &socket : m_sockets) {
            if (socket && socket->state() == QAbstractSocket::ConnectedState)
                return false;
        }
        return true;
    }

private:
    void answer(QTcpSocket *socket)
    {
        if (socket->property("answered").toBool()) {
            socket->readAll();
            return;
        }
        const QByteArray received = socket->property("received").toByteArray() + socket->readAll();
        socket->setProperty("received", received);
        if (!received.contains("\r\n\r\n"))
            return;
        socket->setProperty("answered", true);
        ++m_requests;
        if (m_mode == Mode::DeclaredLength) {
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nContent-Length: 419430400\r\n\r\n");
        } else {
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nTransfer-Encoding: chunked\r\n\r\n");
            if (m_mode == Mode::Trickle)
                m_trickle.start(100);
        }
        pump(socket);
    }

    void pump(QTcpSocket *socket)
    {
        if (m_mode == Mode::Trickle || !socket->property("answered").toBool())
            return;
        qint64 sent = socket->property("sent").toLongLong();
        while (socket->bytesToWrite() < 256 * 1024 && sent < m_cap) {
            if (m_mode == Mode::Chunked)
                socket->write(QByteArray::number(m_chunk.size(), 16) + "\r\n");
            socket->write(m_chunk);
            if (m_mode == Mode::Chunked)
                socket->write("\r\n");
            sent += m_chunk.size();
            m_sent += m_chunk.size();
        }
        socket->setProperty("sent", sent);
    }

    Mode m_mode;
    qint64 m_cap;
    QByteArray m_chunk;
    QTcpServer m_server;
    QTimer m_trickle;
    QList<QPointer<QTcpSocket>> m_sockets;
    int m_requests = 0;
    qint64 m_sent = 0;
};

// The resident memory of this process in bytes, from /proc.
inline qint64 residentBytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return -1;
}
