#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>

#include <sys/socket.h>

// A client of the debug servers over a real socket on 127.0.0.1.
class DebugPeer : public QTcpSocket
{
public:
    bool connectTo(quint16 port)
    {
        connectToHost(QHostAddress::LocalHost, port);
        return waitForConnected(5000);
    }

    void send(const QByteArray &bytes)
    {
        write(bytes);
        flush();
    }

    // Everything the server sends until it closes the connection.
    QByteArray readUntilClosed()
    {
        if (state() != UnconnectedState) {
            QSignalSpy closed(this, &QTcpSocket::disconnected);
            closed.wait(5000);
        }
        m_received += readAll();
        const QByteArray all = m_received;
        m_received.clear();
        return all;
    }

    // Waits until at least count bytes have come, and takes them.
    QByteArray readBytes(int count)
    {
        for (;;) {
            m_received += readAll();
            if (m_received.size() >= count)
                break;
            QSignalSpy arrived(this, &QTcpSocket::readyRead);
            if (!arrived.wait(5000))
                break;
        }
        const QByteArray taken = m_received.left(count);
        m_received.remove(0, taken.size());
        return taken;
    }

    // Ends the connection with a reset instead of an orderly close.
    void resetConnection()
    {
        const linger hard{1, 0};
        ::setsockopt(int(socketDescriptor()), SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
        abort();
    }

    QByteArray received()
    {
        m_received += readAll();
        return m_received;
    }

private:
    QByteArray m_received;
};

inline QByteArray httpRequest(const QByteArray &method, const QByteArray &path, const QByteArray &body = QByteArray(),
                              const QByteArray &contentType = QByteArray())
{
    QByteArray request = method + " " + path + " HTTP/1.0\r\n";
    if (!contentType.isEmpty())
        request += "Content-Type: " + contentType + "\r\n";
    if (!body.isEmpty())
        request += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    return request + "\r\n" + body;
}

// An answer that is not the server's own interface: whatever it holds runs
// sandboxed, at an origin of its own.
inline QByteArray httpAnswer(const QByteArray &body, int status = 200, const QByteArray &contentType = QByteArray())
{
    QByteArray answer = "HTTP/1.0 " + QByteArray::number(status) + (status == 200 ? " OK" : " Not OK")
        + "\r\ncontent-length: " + QByteArray::number(body.size()) + "\r\n";
    if (!contentType.isEmpty())
        answer += "content-type: " + contentType + "\r\n";
    return answer + "content-security-policy: sandbox\r\nx-content-type-options: nosniff\r\n\r\n" + body;
}

// An answer taken apart: its status line, its header fields by lower-case
// name, and whatever follows the empty line.
struct ParsedAnswer
{
    QByteArray statusLine;
    QMap<QByteArray, QByteArray> fields;
    QByteArray body;
};

inline ParsedAnswer parseAnswer(const QByteArray &answer)
{
    ParsedAnswer parsed;
    const int end = answer.indexOf("\r\n\r\n");
    const QList<QByteArray> lines = answer.left(end).split('\n');
    parsed.statusLine = lines.first().trimmed();
    for (const QByteArray &line : lines.mid(1)) {
        const int colon = line.indexOf(':');
        parsed.fields.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
    }
    parsed.body = end < 0 ? QByteArray() : answer.mid(end + 4);
    return parsed;
}

// One request on a connection of its own, and the whole answer.
inline QByteArray exchange(quint16 port, const QByteArray &request)
{
    DebugPeer peer;
    if (!peer.connectTo(port))
        return "not connected";
    peer.send(request);
    return peer.readUntilClosed();
}
