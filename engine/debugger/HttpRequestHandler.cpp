#include "engine/debugger/HttpRequestHandler.h"

#include "core/Diagnostics.h"
#include "engine/debugger/BufferBudget.h"
#include "engine/debugger/ChromeMessages.h"
#include "engine/debugger/ChromeRequestHandler.h"
#include "engine/debugger/DebugAgent.h"
#include "engine/debugger/DebugIndexPage.h"
#include "engine/debugger/HttpRequestHeader.h"
#include "engine/debugger/HttpServer.h"
#include "engine/debugger/InspectorSocket.h"
#include "engine/debugger/LoopbackGuard.h"
#include "engine/debugger/MessageReader.h"

#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QTcpSocket>
#include <QWidget>

#include <cstdio>

namespace {
// The bytes up to the first zero byte, as a C string would end.
QByteArray cString(const QByteArray &bytes)
{
    return QByteArray(bytes.constData(), int(qstrnlen(bytes.constData(), uint(bytes.size()))));
}

// The engine's inspector interface was written for this engine alone. Its
// style sheets select with ":matches()", which current browsers know only as
// ":is()"; they drop every rule that names it, and the interface's panels
// overlap. Its scripts call interfaces of this engine that current browsers
// no longer have: its page loads our stand-ins for them first.
QByteArray forCurrentBrowsers(const QString &name, QByteArray content)
{
    if (!name.startsWith(QLatin1String(":/webkit/inspector/")))
        return content;
    if (name.endsWith(QLatin1String(".css"))) {
        content.replace(":matches(", ":is(");
    } else if (name == QLatin1String(":/webkit/inspector/UserInterface/Main.html")) {
        const int firstScript = content.indexOf("<script");
        if (firstScript >= 0)
            content.insert(firstScript,
                           "<script src=\"/qrc/debug-agent/remote-inspector/InterfaceShims.js\"></script>\n");
    }
    return content;
}
} // namespace

HttpRequestHandler::HttpRequestHandler(DebugAgent *agent, QNetworkAccessManager *nam, QTcpSocket *socket,
                                       int id, BufferBudget *budget)
    : DebugAgentRequestHandler(agent)
    , m_nam(nam)
    , m_tcpConnection(socket)
    , m_agent(agent)
    , m_id(id)
    , m_budget(budget)
{
    socket->setParent(this);
    socket->setReadBufferSize(SocketReadBufferSize);
    connect(socket, &QTcpSocket::readyRead, this, &HttpRequestHandler::gotDebugData);
    connect(socket, &QTcpSocket::disconnected, this, &HttpRequestHandler::tcpConnectionDisconnected);
}

HttpRequestHandler::~HttpRequestHandler()
{
    if (m_tcpConnection)
        m_tcpConnection->disconnect(this);
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
    account(0);
    m_agent->forgetHandler(this);
}

bool HttpRequestHandler::account(qint64 held)
{
    if (!m_budget)
        return true;
    if (held > m_charged && !m_budget->charge(held - m_charged)) {
        dropConnection("the server's buffers are full");
        return false;
    }
    if (held < m_charged)
        m_budget->release(m_charged - held);
    m_charged = held;
    return true;
}

quint16 HttpRequestHandler::serverPort() const
{
    return m_agent->httpServer() ? m_agent->httpServer()->serverPort() : 0;
}

void HttpRequestHandler::gotDebugData()
{
    if (!m_tcpConnection) {
        qCDebug(lcDebugger) << "HttpRequestHandler::gotDebugData" << "no tcpConnection";
        return;
    }
    if (m_state == State::Handled)
        return; // one request per connection; anything after it stays unread
    if (m_state == State::ReadingHeader && !readHeader())
        return;
    m_buffer += m_tcpConnection->readAll();
    if (!account(m_buffer.size()))
        return;
    qCDebug(lcDebugger) << "gotDebugData" << "method" << m_method << "path" << m_path << "isBrinSocket"
                        << m_isBrinSocket << "contentType" << m_contentType << "contentLength" << m_contentLength
                        << "bytesAvailable" << m_buffer.size();

    if (m_method == QLatin1String("CONNECT")) {
        upgrade();
        return;
    }
    if (m_buffer.size() < m_contentLength) {
        qCDebug(lcDebugger) << "short content, waiting for more data ...";
        return;
    }
    const QByteArray content = m_buffer.left(m_contentLength);
    m_buffer.remove(0, m_contentLength);
    m_state = State::Handled;
    handleRequest(content);
}

bool HttpRequestHandler::readHeader()
{
    // The header is looked at where it lies, so that a WebSocket upgrade
    // can be handed on unread.
    QByteArray pending = m_tcpConnection->peek(SocketReadBufferSize);
    if (!account(pending.size()))
        return false;
    QByteArray block;
    const MessageReader::Result result = MessageReader::takeHeaderBlock(pending, block);
    if (result == MessageReader::Result::TooLarge
        || (result == MessageReader::Result::Incomplete && pending.size() >= SocketReadBufferSize)) {
        dropConnection("header too large");
        return false;
    }
    if (result == MessageReader::Result::Incomplete)
        return false;
    HttpRequestHeader header;
    if (!header.parse(block)) {
        qCDebug(lcDebugger) << "Could not parse HTTP header:" << block;
        dropConnection("malformed header");
        return false;
    }
    if (header.contentLength() > MessageReader::MaxContentBytes) {
        dropConnection("content too large");
        return false;
    }
    m_method = QString::fromLatin1(header.method());
    m_path = QString::fromLatin1(header.path());
    m_contentType = header.contentType();
    m_contentLength = int(header.contentLength());
    m_host = header.value("Host");
    if (isWebSocketUpgrade(header) && webSocketRefusal(header) == 0) {
        handOverToInspectorSocket();
        return false;
    }
    m_tcpConnection->read(block.size());
    if (!account(m_tcpConnection->bytesAvailable()))
        return false;
    m_state = State::ReadingBody;
    return admit(header);
}

bool HttpRequestHandler::admit(const HttpRequestHeader &header)
{
    // A client that names no host is no browser; one that names another
    // host is a browser sent here by a page of that host.
    if (!m_host.isNull() && !LoopbackGuard::isLoopbackHost(m_host, serverPort())) {
        qCWarning(lcDebugger) << "HttpRequestHandler: refusing a request for host" << m_host;
        m_state = State::Handled;
        completeRequest(403, QByteArray());
        return false;
    }
    if (isWebSocketUpgrade(header)) {
        m_state = State::Handled;
        completeRequest(webSocketRefusal(header), QByteArray());
        return false;
    }
    return true;
}

bool HttpRequestHandler::isWebSocketUpgrade(const HttpRequestHeader &header) const
{
    return header.value("Upgrade").toLower() == "websocket";
}

int HttpRequestHandler::webSocketRefusal(const HttpRequestHeader &header) const
{
    // A WebSocket crosses origins: any page could open one to here.
    const QByteArray origin = header.value("Origin");
    if (!LoopbackGuard::isLoopbackHost(header.value("Host"), serverPort())
        || (!origin.isNull() && !LoopbackGuard::isLoopbackOrigin(origin, serverPort())))
        return 403;
    if (!header.path().startsWith(InspectorSocketPath))
        return 404;
    if (!m_agent->openApp().isOpen())
        return 404;
    if (m_agent->httpServer()->inspectorSocket()->isAttached())
        return 409;
    return 0;
}

void HttpRequestHandler::handOverToInspectorSocket()
{
    QTcpSocket *socket = m_tcpConnection;
    qCDebug(lcDebugger) << "HttpRequestHandler: WebSocket upgrade for" << m_path;
    socket->disconnect(this);
    m_tcpConnection = nullptr;
    account(0);
    m_state = State::Handled;
    // The WebSocket reads ahead only what a frame needs.
    socket->setReadBufferSize(0);
    m_agent->httpServer()->inspectorSocket()->accept(socket);
    deleteLater();
}

void HttpRequestHandler::handleRequest(const QByteArray &content)
{
    const QStringList pathAndQuery = m_path.split(QLatin1Char('?'));
    qCDebug(lcDebugger) << "pathAndQuery" << pathAndQuery;
    const QStringList components = pathAndQuery.first().split(QLatin1Char('/'));
    if (pathAndQuery.size() > 1)
        qCDebug(lcDebugger) << "HttpRequestHandler::gotDebugData" << "queryItems"
                            << pathAndQuery.at(1).split(QLatin1Char('&'));
    const QString channel = components.value(1);

    if (channel == QLatin1String("toHttpBackend")) {
        qCDebug(lcDebugger) << "HttpRequestHandler::gotDebugData" << channel << "content" << content << "size"
                            << content.size();
        if (DebugAgentRequestHandler *backend = m_agent->httpBackend()) {
            qCDebug(lcDebugger) << "completing request via httpBackend";
            backend->completeRequest(200, content);
        } else {
            qCDebug(lcDebugger) << "emitting backendRequestReceived" << content;
            emit backendRequestReceived(QString::fromLatin1(cString(content)));
        }
        completeRequest(200, QByteArray());
    } else if (channel == QLatin1String("fromHttpBackend")) {
        if (!m_agent->toHttpFrontendQueue().isEmpty()) {
            qCDebug(lcDebugger) << "sending queued response tohttpFrontend";
            // Queued bytes go out as they came, like a message that finds the poll parked.
            completeRequest(200, m_agent->takeToHttpFrontend());
        } else {
            qCDebug(lcDebugger) << "waiting for data fromHttpBackend";
            m_agent->setHttpFrontend(this);
        }
    } else if (channel == QLatin1String("toHttpFrontend")) {
        if (!content.isEmpty()) {
            if (DebugAgentRequestHandler *frontend = m_agent->httpFrontend()) {
                qCDebug(lcDebugger) << "completing request via httpFrontend";
                m_agent->setHttpFrontend(nullptr);
                frontend->completeRequest(200, content);
            } else {
                qCDebug(lcDebugger) << "enqueuing tohttpFrontend";
                m_agent->enqueueToHttpFrontend(content);
            }
        }
        completeRequest(200, QByteArray());
    } else if (channel == QLatin1String("fromHttpFrontend")) {
        qCDebug(lcDebugger) << "waiting for data fromHttpFrontend";
        m_agent->setHttpBackend(this);
    } else if (channel == QLatin1String("toChromeFrontend")) {
        if (ChromeRequestHandler *frontend = m_agent->chromeFrontend()) {
            qCDebug(lcDebugger) << "completing request via chromeFrontend: " << content;
            frontend->completeRequest(200, content);
        } else {
            qCDebug(lcDebugger) << "enqueuing toChromeFrontend" << content;
            m_agent->enqueueToChromeFrontend(content);
        }
        completeRequest(200, QByteArray());
    } else if (channel == QLatin1String("fromChromeFrontend")) {
        qCDebug(lcDebugger) << "waiting for data from chromeFrontend" << "debugAgent" << m_agent;
        m_agent->setChromeBackend(this);
    } else if (channel == QLatin1String("toconsole")) {
        if (!content.isEmpty())
            std::fprintf(stderr, "Console: %s\n", cString(content).constData());
        completeRequest(200, QByteArray());
    } else if (channel == QLatin1String("qrc")) {
        serveResource(QLatin1String(":/") + components.mid(2).join(QLatin1Char('/')));
    } else if (channel == QLatin1String("resource")) {
        fetchResource(components);
    } else if (components.size() == 2 && channel.isEmpty()) {
        serveIndex();
    }
    // Any other channel is consumed without an answer.
}

void HttpRequestHandler::serveResource(const QString &name)
{
    // Resource names never reach the disk, whatever dots they hold.
    QFile file(name);
    const bool opened = QFileInfo(name).isFile() && file.open(QIODevice::ReadOnly);
    qCDebug(lcDebugger) << "qrc" << name << "rc" << (opened ? 1 : 0);
    if (!opened) {
        completeRequest(404, QByteArray());
        return;
    }
    m_contentType = resourceContentType(name);
    completeRequest(200, forCurrentBrowsers(name, file.readAll()));
}

void HttpRequestHandler::serveIndex()
{
    m_contentType = "text/html; charset=utf-8";
    completeRequest(200, DebugIndexPage::html(m_agent->openApp()));
}

void HttpRequestHandler::upgrade()
{
    qCDebug(lcDebugger) << "CONNECT" << m_path;
    if (m_path == QLatin1String("http"))
        m_agent->setHttpBackend(this);
    else if (m_path == QLatin1String("chrome"))
        m_agent->setChromeBackend(this);
    m_isBrinSocket = true;
    m_state = State::Framed;
    disconnect(m_tcpConnection, &QTcpSocket::readyRead, nullptr, nullptr);
    connect(m_tcpConnection, &QTcpSocket::readyRead, this, &HttpRequestHandler::gotBrinSocketData);
    // Bytes that came behind the header are packets already.
    gotBrinSocketData();
    if (m_path == QLatin1String("chrome") && m_agent->chromeFrontend() && m_agent->chromeBackend() == this)
        m_agent->chromeFrontend()->backendConnected(this);
}

void HttpRequestHandler::gotBrinSocketData()
{
    if (!m_tcpConnection)
        return;
    m_buffer += m_tcpConnection->readAll();
    qCDebug(lcDebugger) << "gotBrinSocketData" << m_path << "data.size()" << m_buffer.size();
    for (;;) {
        if (!account(m_buffer.size()))
            return;
        QByteArray payload;
        switch (MessageReader::takePacket(m_buffer, payload)) {
        case MessageReader::Result::Incomplete:
            return;
        case MessageReader::Result::BadMagic:
            qCDebug(lcDebugger) << "gotBrinSocketData bad packet, expecting QMSG" << m_buffer.left(4);
            // Nothing after a bad packet can be trusted to be a packet.
            dropConnection("bad packet");
            return;
        case MessageReader::Result::TooLarge:
            dropConnection("packet too large");
            return;
        case MessageReader::Result::Complete:
            deliverPacket(payload);
            if (!m_tcpConnection)
                return;
            break;
        }
    }
}

void HttpRequestHandler::deliverPacket(const QByteArray &payload)
{
    if (m_path == QLatin1String("http")) {
        if (DebugAgentRequestHandler *frontend = m_agent->httpFrontend()) {
            qCDebug(lcDebugger) << "completing BrinSocket request via httpFrontend";
            m_agent->setHttpFrontend(nullptr);
            frontend->completeRequest(200, payload);
        } else {
            qCDebug(lcDebugger) << "BrinSocket enqueuing tohttpFrontend";
            m_agent->enqueueToHttpFrontend(payload);
        }
    } else if (m_path == QLatin1String("chrome")) {
        if (ChromeRequestHandler *frontend = m_agent->chromeFrontend()) {
            // A paused page must not be driven from the panel meanwhile; the
            // panel enables itself again when the remote debugger goes.
            auto *panel = qobject_cast<QWidget *>(m_agent->parent());
            if (panel && panel->isEnabled() && ChromeMessages::isBreakEvent(payload))
                panel->setEnabled(false);
            frontend->completeRequest(200, payload);
        } else {
            qCDebug(lcDebugger) << "BrinSocket enqueuing toChromeFrontend";
            m_agent->enqueueToChromeFrontend(payload);
        }
    } else if (m_path == QLatin1String("console")) {
        std::fprintf(stderr, "Console: %s\n", cString(payload).constData());
    } else {
        qCDebug(lcDebugger) << "gotBrinSocketData: unknown path" << m_path;
    }
}

void HttpRequestHandler::fetchResource(const QStringList &components)
{
    const QString scheme = components.value(2);
    qCDebug(lcDebugger) << "resourceid" << scheme;
    if (scheme != QLatin1String("http:") && scheme != QLatin1String("https:") && scheme != QLatin1String("file:")) {
        qCDebug(lcDebugger) << "*** bad resource request " << m_path << "****";
        completeRequest(404, "{nodata}");
        return;
    }
    QUrl url(components.mid(2).join(QLatin1Char('/')));
    if (scheme == QLatin1String("file:")) {
        // Only this machine's user, in a browser showing our pages or in a
        // client of its own, reads files, and only those of the open app.
        if (!LoopbackGuard::isLoopbackHost(m_host, serverPort())) {
            qCWarning(lcDebugger) << "HttpRequestHandler: refusing a file for host" << m_host;
            completeRequest(403, QByteArray());
            return;
        }
        const QString file = LoopbackGuard::fileInside(url.toLocalFile(), m_agent->openApp().folders);
        if (file.isEmpty()) {
            qCDebug(lcDebugger) << "HttpRequestHandler: no file of the open app:" << url;
            completeRequest(404, QByteArray());
            return;
        }
        url = QUrl::fromLocalFile(file);
    }
    qCDebug(lcDebugger) << "fetching qurl" << url;
    m_request.setUrl(url);
    m_reply = m_nam->get(m_request);
    connect(m_reply, &QNetworkReply::finished, this, &HttpRequestHandler::qrcFinished);
    connect(m_reply, &QNetworkReply::errorOccurred, this,
            [](QNetworkReply::NetworkError code) { qCDebug(lcDebugger) << "qrcError()" << code; });
    // A fetch must not read without bound either (a device file never ends).
    connect(m_reply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64) {
        if (received > MessageReader::MaxContentBytes && m_reply)
            m_reply->abort();
        else
            account(received);
    });
}

void HttpRequestHandler::qrcFinished()
{
    if (!m_reply) {
        qCDebug(lcDebugger) << "HttpRequestHandler::qrcFinished" << "no reply";
        return;
    }
    QNetworkReply *reply = m_reply;
    m_reply = nullptr;
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError) {
        completeRequest(reply->error() == QNetworkReply::ContentNotFoundError ? 404 : 400, QByteArray());
        return;
    }
    const QVariant type = reply->header(QNetworkRequest::ContentTypeHeader);
    if (type.isValid()) {
        m_contentType = type.toString().toLatin1();
    } else {
        const QByteArray byExtension = contentTypeForPath(reply->url().path());
        if (!byExtension.isEmpty())
            m_contentType = byExtension;
    }
    completeRequest(200, reply->readAll());
}

QByteArray HttpRequestHandler::contentTypeForPath(const QString &path)
{
    const QString name = path.section(QLatin1Char('/'), -1);
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return QByteArray();
    const QString extension = name.mid(dot + 1);
    if (extension == QLatin1String("js"))
        return "text/javascript";
    if (extension == QLatin1String("css"))
        return "text/css";
    if (extension == QLatin1String("html") || extension == QLatin1String("htm"))
        return "text/html";
    if (extension == QLatin1String("jpg") || extension == QLatin1String("jpeg"))
        return "image/jpeg";
    if (extension == QLatin1String("png"))
        return "image/png";
    if (extension == QLatin1String("gif"))
        return "image/gif";
    if (extension == QLatin1String("bmp"))
        return "image/bmp";
    return QByteArray();
}

QByteArray HttpRequestHandler::resourceContentType(const QString &path)
{
    QByteArray type = contentTypeForPath(path);
    if (type.isEmpty()) {
        const QString extension = path.section(QLatin1Char('/'), -1).section(QLatin1Char('.'), -1);
        if (extension == QLatin1String("svg"))
            type = "image/svg+xml";
        else if (extension == QLatin1String("json"))
            type = "application/json";
        else if (extension == QLatin1String("txt"))
            type = "text/plain";
        else if (extension == QLatin1String("xml") || extension == QLatin1String("ui"))
            type = "application/xml";
        else
            type = "application/octet-stream";
    }
    if (type.startsWith("text/") || type == "application/json")
        type += "; charset=utf-8";
    return type;
}

void HttpRequestHandler::completeRequest(int status, const QByteArray &data)
{
    if (!m_tcpConnection || !m_tcpConnection->isWritable())
        return;
    // A failed write can disconnect the socket at once, and the handler
    // forgets it then: it is looked at again after every step.
    if (m_isBrinSocket) {
        m_tcpConnection->write(MessageReader::packet(data));
        if (m_tcpConnection)
            m_tcpConnection->flush();
        return;
    }
    QByteArray header = "HTTP/1.0 " + QByteArray::number(status) + (status == 200 ? " OK" : " Not OK")
        + "\r\ncontent-length: " + QByteArray::number(data.size()) + "\r\n";
    if (!m_contentType.isEmpty())
        header += "content-type: " + m_contentType + "\r\n";
    header += "\r\n";
    // An answered request is parked nowhere any more, even while its bytes drain.
    m_agent->forgetHandler(this);
    account(0);
    m_tcpConnection->write(header);
    if (m_tcpConnection)
        m_tcpConnection->write(data);
    if (m_tcpConnection)
        m_tcpConnection->flush();
    if (m_tcpConnection)
        m_tcpConnection->close();
}

void HttpRequestHandler::backendConnected(DebugAgentRequestHandler *)
{
}

void HttpRequestHandler::tcpConnectionDisconnected()
{
    if (m_tcpConnection) {
        const QByteArray trailing
            = m_buffer + (m_tcpConnection->isReadable() ? m_tcpConnection->readAll() : QByteArray());
        if (!trailing.isEmpty())
            qCDebug(lcDebugger) << "HttpRequestHandler::tcpConnectionDisconnected" << "trailing content" << trailing;
    }
    m_agent->forgetHandler(this);
    m_tcpConnection = nullptr;
    deleteLater();
}

void HttpRequestHandler::dropConnection(const char *reason)
{
    qCWarning(lcDebugger) << "HttpRequestHandler: dropping connection" << m_id << reason;
    m_agent->forgetHandler(this);
    if (m_budget)
        m_budget->release(m_charged);
    m_charged = 0;
    if (m_tcpConnection)
        m_tcpConnection->abort();
    m_tcpConnection = nullptr;
    deleteLater();
}
