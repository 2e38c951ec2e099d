/*
 * Answers HTTP requests on a loopback port with prepared responses and records each request it
 * could parse. Bytes from a connection gather in that socket's entry of m_buffers; readFrom() cuts
 * whole requests off the front, appends them to m_requests, has them answered by path, then
 * signals the record's index. Connections stay open for further requests unless the client or the
 * response asks for a close. listen() must succeed before port() and url() give a usable address.
 */
#include "tests/common/HttpFixture.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

namespace {

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 304: return "Not Modified";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    default: return "Status";
    }
}

// Decodes a chunked body starting at offset; returns the bytes consumed, or -1
// when the body is not complete yet, or -2 when it is malformed.
qint64 decodeChunked(const QByteArray &buffer, int offset, QByteArray &body)
{
    // Worked example with offset 0: in "4\r\nWiki\r\n0\r\n\r\n" the first size line ends at 1,
    // data starts at 3 and the next size line at 9. The zero size moves pos to 12, and the blank
    // line makes the result 14.
    int pos = offset;
    for (;;) {
        const int lineEnd = buffer.indexOf("\r\n", pos);
        if (lineEnd < 0)
            return -1;
        bool ok = false;
        // A chunk extension after ";" is dropped, so "1a;x=y" reads as 26.
        const QByteArray sizeText = buffer.mid(pos, lineEnd - pos).split(';').first().trimmed();
        const qint64 size = sizeText.toLongLong(&ok, 16);
        // The limit counts what earlier chunks gave, and is applied before this chunk's data has
        // arrived.
        if (!ok || size < 0 || body.size() + size > HttpFixture::MaxBodyBytes)
            return -2;
        pos = lineEnd + 2;
        if (size == 0) {
            // Trailers are not used by our clients: expect the closing blank line.
            if (buffer.size() < pos + 2)
                return -1;
            return buffer.mid(pos, 2) == "\r\n" ? pos + 2 - offset : -2;
        }
        if (buffer.size() < pos + size + 2)
            return -1;
        body += buffer.mid(pos, int(size));
        pos += int(size) + 2;
    }
}

} // namespace

QByteArray HttpFixtureRequest::header(const QByteArray &name) const
{
    // Names match in any letter case, and the first of several equal headers wins.
    for (const auto &header : headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            return header.second;
    }
    return QByteArray();
}

bool HttpFixtureRequest::hasHeader(const QByteArray &name) const
{
    // Tests for null, which is what header() returns for a missing name, rather than for empty.
    return !header(name).isNull();
}

HttpFixture::HttpFixture(QObject *parent)
    : QObject(parent)
    , m_server(new QTcpServer(this))
{
    connect(m_server, &QTcpServer::newConnection, this, &HttpFixture::acceptConnections);
}

HttpFixture::~HttpFixture() = default;

bool HttpFixture::listen()
{
    // Port 0 lets the system pick a free port, so fixtures running side by side do not collide.
    return m_server->listen(QHostAddress::LocalHost, 0);
}

quint16 HttpFixture::port() const
{
    return m_server->serverPort();
}

QUrl HttpFixture::url(const QString &path) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(path));
}

void HttpFixture::setResponse(const QByteArray &path, const HttpFixtureResponse &response)
{
    // A second response for the same key replaces the first. The key may include a query;
    // responseFor() tries that form first.
    m_responses.insert(path, response);
}

void HttpFixture::setResponse(const QByteArray &path, const QByteArray &body, const QByteArray &contentType)
{
    HttpFixtureResponse response;
    response.body = body;
    response.contentType = contentType;
    setResponse(path, response);
}

QList<HttpFixtureRequest> HttpFixture::requests() const
{
    return m_requests;
}

QList<HttpFixtureRequest> HttpFixture::requestsFor(const QByteArray &path) const
{
    QList<HttpFixtureRequest> found;
    for (const HttpFixtureRequest &request : m_requests) {
        // A request for "/a?x=1" is found under "/a?x=1" and under "/a", but not under "/a?x=2".
        if (request.path == path || request.path.split('?').first() == path)
            found.append(request);
    }
    return found;
}

void HttpFixture::clearRequests()
{
    m_requests.clear();
}

void HttpFixture::acceptConnections()
{
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        socket->setParent(this);
        m_buffers.insert(socket, QByteArray());
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_buffers.remove(socket);
            // Deletion is deferred because this runs inside the socket's own signal, possibly with
            // readFrom() still using the socket further up the stack.
            socket->deleteLater();
        });
    }
}

void HttpFixture::readFrom(QTcpSocket *socket)
{
    QByteArray &buffer = m_buffers[socket];
    buffer += socket->readAll();
    // One read may bring several requests, or only part of one, so requests are taken until the
    // buffer holds no complete one.
    for (;;) {
        HttpFixtureRequest request;
        bool malformed = false;
        if (!takeRequest(buffer, request, malformed)) {
            if (malformed) {
                socket->write("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                socket->disconnectFromHost();
            }
            return;
        }
        m_requests.append(request);
        answer(socket, request);
        // The index counts from the last clearRequests(), and the reply has already been handed to
        // the socket here.
        emit requestReceived(m_requests.size() - 1);
        // Closing can emit disconnected at once, which removes the entry that buffer refers to;
        // the loop must end before touching it again.
        if (socket->state() != QAbstractSocket::ConnectedState)
            return;
    }
}

// False with malformed unset means more bytes are needed. The buffer is untouched until a request
// is complete, so each attempt parses from the start and needs a fresh request object.
bool HttpFixture::takeRequest(QByteArray &buffer, HttpFixtureRequest &request, bool &malformed) const
{
    const int headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0) {
        // Without this limit, a header that never ends would be buffered without bound.
        malformed = buffer.size() > MaxHeaderBytes;
        return false;
    }
    if (headerEnd > MaxHeaderBytes) {
        malformed = true;
        return false;
    }
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    request.requestLine = lines.first().trimmed();
    const QList<QByteArray> parts = request.requestLine.split(' ');
    if (parts.size() != 3) {
        malformed = true;
        return false;
    }
    request.method = parts.at(0);
    request.target = parts.at(1);
    request.absoluteForm = !request.target.startsWith('/');
    if (request.absoluteForm) {
        const QUrl url = QUrl::fromEncoded(request.target);
        request.path = url.path(QUrl::FullyEncoded).toLatin1();
        if (request.path.isEmpty())
            request.path = "/";
        if (url.hasQuery())
            request.path += '?' + url.query(QUrl::FullyEncoded).toLatin1();
    } else {
        request.path = request.target;
    }
    for (int i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        const int colon = line.indexOf(':');
        if (colon <= 0) {
            malformed = true;
            return false;
        }
        request.headers.append(qMakePair(line.left(colon).trimmed(), line.mid(colon + 1).trimmed()));
    }

    const int bodyStart = headerEnd + 4;
    qint64 consumed = 0;
    // Chunked coding takes precedence over any Content-Length.
    if (request.header("Transfer-Encoding").toLower().contains("chunked")) {
        consumed = decodeChunked(buffer, bodyStart, request.body);
        if (consumed < 0) {
            malformed = consumed == -2;
            return false;
        }
    } else {
        bool ok = true;
        const QByteArray lengthText = request.header("Content-Length");
        // No Content-Length means no body.
        const qint64 length = lengthText.isNull() ? 0 : lengthText.toLongLong(&ok);
        if (!ok || length < 0 || length > MaxBodyBytes) {
            malformed = true;
            return false;
        }
        if (buffer.size() - bodyStart < length)
            return false;
        request.body = buffer.mid(bodyStart, int(length));
        consumed = length;
    }
    // With the header ending at 40 and a body of 5, 49 bytes go; what remains begins the next
    // request.
    buffer.remove(0, bodyStart + int(consumed));
    return true;
}

void HttpFixture::answer(QTcpSocket *socket, const HttpFixtureRequest &request)
{
    HttpFixtureResponse response = responseFor(request.path);
    // A nonzero headStatus gives HEAD its own status, and the prepared headers and body are
    // discarded with the rest.
    if (request.method == "HEAD" && response.headStatus != 0) {
        const int status = response.headStatus;
        response = HttpFixtureResponse();
        response.status = status;
        response.contentType.clear();
    }
    const bool withBody = request.method != "HEAD" && response.status != 204 && response.status != 304;
    QByteArray reply = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status) + "\r\n";
    if (!response.contentType.isEmpty())
        reply += "Content-Type: " + response.contentType + "\r\n";
    // An announced length overrides the real one, even for a shorter body. The connection must
    // then close, since the client cannot tell from the length where the reply ends.
    const qint64 length = response.announcedLength >= 0 ? response.announcedLength : response.body.size();
    reply += "Content-Length: " + QByteArray::number(length) + "\r\n";
    for (const auto &header : response.headers)
        reply += header.first + ": " + header.second + "\r\n";
    const bool close = request.header("Connection").toLower() == "close"
            || request.header("Proxy-Connection").toLower() == "close" || response.announcedLength >= 0;
    if (close)
        reply += "Connection: close\r\n";
    reply += "\r\n";
    if (withBody)
        reply += response.body;
    socket->write(reply);
    // The socket sends its pending bytes before it closes, so the reply still goes out.
    if (close)
        socket->disconnectFromHost();
}

HttpFixtureResponse HttpFixture::responseFor(const QByteArray &path) const
{
    auto found = m_responses.constFind(path);
    // An exact match including the query wins; otherwise the query is ignored.
    if (found == m_responses.constEnd())
        found = m_responses.constFind(path.split('?').first());
    if (found != m_responses.constEnd())
        return *found;
    HttpFixtureResponse notFound;
    notFound.status = 404;
    notFound.body = "<html><body>Not found</body></html>";
    return notFound;
}
