#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QUrl>

class QTcpServer;
class QTcpSocket;

using HttpHeaderList = QList<QPair<QByteArray, QByteArray>>;

// One request as the fixture received it.
struct HttpFixtureRequest
{
    QByteArray requestLine;     // "GET /a?b HTTP/1.1"
    QByteArray method;
    QByteArray target;          // as sent: "/a?b", or "http://host:port/a?b" through a proxy
    QByteArray path;            // the target in origin form: path and query
    bool absoluteForm = false;  // true when the client talked to the fixture as to a proxy
    HttpHeaderList headers;     // in the order and spelling sent
    QByteArray body;            // decoded when it came chunked

    // First value of a header, name compared ignoring case; null when absent.
    QByteArray header(const QByteArray &name) const;
    bool hasHeader(const QByteArray &name) const;
};

struct HttpFixtureResponse
{
    int status = 200;
    QByteArray contentType = "text/html; charset=utf-8";
    QByteArray body;
    HttpHeaderList headers;     // sent after Content-Type and Content-Length
    int headStatus = 0;         // when not 0, HEAD gets this status and nothing more (a server refusing HEAD)
    qint64 announcedLength = -1; // when not -1, the Content-Length announced; the body goes as it is and the
                                 // connection closes after it, so a shorter body is a download cut short
};

// A small HTTP/1.1 server on 127.0.0.1 for tests: records every request and
// answers from a table keyed by path. Requests in absolute form (a client
// that uses the fixture as its HTTP proxy) are answered from the same table.
class HttpFixture : public QObject
{
    Q_OBJECT

public:
    explicit HttpFixture(QObject *parent = nullptr);
    ~HttpFixture() override;

    // Listens on 127.0.0.1 on a free port.
    bool listen();
    quint16 port() const;
    QUrl url(const QString &path = QStringLiteral("/")) const;

    // The answer for a path; a path with a query is looked up whole first,
    // then without its query. Paths not in the table get 404.
    void setResponse(const QByteArray &path, const HttpFixtureResponse &response);
    void setResponse(const QByteArray &path, const QByteArray &body,
                     const QByteArray &contentType = "text/html; charset=utf-8");

    QList<HttpFixtureRequest> requests() const;
    QList<HttpFixtureRequest> requestsFor(const QByteArray &path) const;
    void clearRequests();

    static constexpr int MaxHeaderBytes = 64 * 1024;
    static constexpr qint64 MaxBodyBytes = 64 * 1024 * 1024;

signals:
    void requestReceived(int index);

private:
    void acceptConnections();
    void readFrom(QTcpSocket *socket);
    // Takes one complete request off the buffer; false when more bytes are needed.
    bool takeRequest(QByteArray &buffer, HttpFixtureRequest &request, bool &malformed) const;
    void answer(QTcpSocket *socket, const HttpFixtureRequest &request);
    HttpFixtureResponse responseFor(const QByteArray &path) const;

    QTcpServer *m_server = nullptr;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    QHash<QByteArray, HttpFixtureResponse> m_responses;
    QList<HttpFixtureRequest> m_requests;
};
