/*
 * Takes one socket from its first byte to its close. gotDebugData() gathers header and body over
 * as many reads as they need, handleRequest() picks a route from the path, and the route either
 * answers through completeRequest() and send() or leaves the handler waiting in the agent. A
 * CONNECT request leaves this way early: upgrade() sends later reads to gotBrinSocketData(), which
 * takes packets in a loop. m_state says which stage applies, and a null m_tcpConnection means the
 * connection is over. A call to account(), a write or a delivered packet can bring that about, so
 * the socket is tested again after such steps.
 */
#include "engine/debugger/HttpRequestHandler.h"

#include "core/Diagnostics.h"
#include "core/OwnServers.h"
#include "engine/debugger/ChromeMessages.h"
#include "engine/debugger/ChromeRequestHandler.h"
#include "engine/debugger/ContentTypes.h"
#include "engine/debugger/DebugAgent.h"
#include "engine/debugger/DebugIndexPage.h"
#include "engine/debugger/EntityTags.h"
#include "engine/debugger/HttpRequestHeader.h"
#include "engine/debugger/HttpResponse.h"
#include "engine/debugger/HttpServer.h"
#include "engine/debugger/InspectorSocket.h"
#include "engine/debugger/LoopbackGuard.h"
#include "engine/debugger/MessageReader.h"
#include "engine/debugger/ProgramResources.h"
#include "engine/debugger/RequestPolicy.h"
#include "engine/debugger/ResourceFetch.h"
#include "engine/debugger/ServerLimits.h"

#include <QDir>
#include <QHash>
#include <QHostInfo>
#include <QTcpSocket>
#include <QUrl>

#include <algorithm>
#include <cstdio>

namespace {
// A header value goes into a warning only this far.
const int kShownHeaderBytes = 200;

// The bytes up to the first zero byte, as a C string would end.
QByteArray cString(const QByteArray &bytes)
{
    // The scan is bounded by the array's size, so bytes without a zero are taken whole. The five
    // bytes a, b, 0, c, d give the two bytes "ab".
    return QByteArray(bytes.constData(), int(qstrnlen(bytes.constData(), uint(bytes.size()))));
}
} // namespace

// The socket becomes a child of the handler and is destroyed with it. The deadline runs from here,
// before a byte has come, so a peer that connects and stays silent is dropped at the first
// timeout.
HttpRequestHandler::HttpRequestHandler(DebugAgent *agent, QNetworkAccessManager *nam, QTcpSocket *socket,
                                       int id, ServerLimits *limits)
    : DebugAgentRequestHandler(agent)
    , m_nam(nam)
    , m_tcpConnection(socket)
    , m_agent(agent)
    , m_id(id)
    , m_share(limits ? &limits->budget : nullptr)
{
    socket->setParent(this);
    socket->setReadBufferSize(SocketReadBufferSize);
    connect(socket, &QTcpSocket::readyRead, this, &HttpRequestHandler::gotDebugData);
    connect(socket, &QTcpSocket::disconnected, this, &HttpRequestHandler::tcpConnectionDisconnected);
    // Sending is noted for deadlinePassed(), which takes unsent bytes without such progress for a
    // stuck peer. Only the read buffer is passed on here, because account() adds the unsent bytes
    // itself; the share so shrinks as an answer drains.
    connect(socket, &QTcpSocket::bytesWritten, this, [this] {
        m_wrote = true;
        account(m_buffer.size());
    });
    // The timer fires once; deadlinePassed() starts it again only for a connection that may stay.
    m_deadline.setSingleShot(true);
    m_deadline.setInterval(limits ? limits->timeoutMs : ServerLimits::DefaultTimeoutMs);
    connect(&m_deadline, &QTimer::timeout, this, &HttpRequestHandler::deadlinePassed);
    m_deadline.start();
}

HttpRequestHandler::~HttpRequestHandler()
{
    // The socket outlives this body, being destroyed as a child by the base class. Cutting its
    // signals first keeps a late "disconnected" from reaching a handler whose members are gone.
    if (m_tcpConnection)
        m_tcpConnection->disconnect(this);
    // The fetch reports to this handler, so it ends while the members still exist. A null pointer,
    // when no fetch runs, is harmless to delete.
    delete m_fetch;
    m_agent->forgetHandler(this);
}

// The argument is the whole amount now held in reading, not a change to it: 1000 bytes buffered
// and 500 unsent are reported as 1500. After false the socket pointer is null and the handler is
// due for deletion, so a caller has to return without using the socket.
bool HttpRequestHandler::account(qint64 held)
{
    const qint64 unsent = m_tcpConnection ? m_tcpConnection->bytesToWrite() : 0;
    if (m_share.update(held + unsent))
        return true;
    dropConnection("the server's buffers are full");
    return false;
}

void HttpRequestHandler::deadlinePassed()
{
    if (!m_tcpConnection)
        return;
    // A peer is stuck when bytes wait to be sent and none went out since the last deadline. One
    // that takes even a little in each interval is kept; the flag is cleared below so that every
    // interval is judged by itself.
    const bool stuck = m_tcpConnection->bytesToWrite() > 0 && !m_wrote;
    m_wrote = false;
    if (stuck)
        return dropConnection("the peer does not take its answer");
    switch (m_state) {
    // Arriving bytes do not restart the timer, so header and body together have one interval,
    // however steadily they trickle in.
    case State::ReadingHeader:
    case State::ReadingBody:
        return dropConnection("the request did not come whole in time");
    case State::Handled:
        // Parked until a message comes; otherwise it has been answered and
        // drains, or it asked for nothing this server knows.
        if (m_tcpConnection->bytesToWrite() == 0 && !m_agent->holds(this))
            return dropConnection("nothing waits for this connection");
        break;
    case State::Framed:
        // upgrade() registers "http" and "chrome" connections with the agent but not "console"
        // ones, which only bring text to print. The path exempts those; a framed connection of an
        // unknown path is not registered either and gets no such exemption.
        if (m_path != QLatin1String("console") && !m_agent->holds(this))
            return dropConnection("nothing waits for this framed connection");
        break;
    }
    m_deadline.start();
}

RequestPolicy HttpRequestHandler::requestPolicy() const
{
    // An agent without an HTTP server leaves the policy at its default-constructed state.
    return m_agent->httpServer() ? m_agent->httpServer()->requestPolicy() : RequestPolicy();
}

int HttpRequestHandler::resourceMaxAge() const
{
    return m_agent->httpServer() ? m_agent->httpServer()->resourceMaxAge() : HttpServer::DefaultResourceMaxAge;
}

// Runs once for each arrival of data, and picks up where the last run stopped. With a content
// length of 10 and 4 bytes behind the header, the first run stores the 4 and returns; the run that
// brings the other 6 handles the request.
void HttpRequestHandler::gotDebugData()
{
    if (!m_tcpConnection) {
        qCDebug(lcDebugger) << "HttpRequestHandler::gotDebugData" << "no tcpConnection";
        return;
    }
    if (m_state == State::Handled)
        return; // one request per connection; anything after it stays unread
    // False covers more than an unfinished header: the request may have been refused and answered,
    // handed to the inspector socket, or dropped. In each case nothing may be read here.
    if (m_state == State::ReadingHeader && !readHeader())
        return;
    m_buffer += m_tcpConnection->readAll();
    if (!account(m_buffer.size()))
        return;
    qCDebug(lcDebugger) << "gotDebugData" << "method" << m_method << "path" << m_path << "isBrinSocket"
                        << m_isBrinSocket
             << "contentType" << m_contentType << "contentLength" << m_contentLength << "bytesAvailable"
             << m_buffer.size();

    // This comes before the length test because the bytes behind a CONNECT header are packets, not
    // a body. They stay in m_buffer, where upgrade() finds them.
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
    // The state changes before the route runs, so that data arriving during or after the answer is
    // not taken for a second request.
    m_state = State::Handled;
    handleRequest(content);
}

bool HttpRequestHandler::readHeader()
{
    // The header is looked at where it lies, so that a WebSocket upgrade
    // can be handed on unread.
    QByteArray pending = m_tcpConnection->peek(SocketReadBufferSize);
    // Peeked bytes still lie in the socket, but they take up memory and count as held.
    if (!account(pending.size()))
        return false;
    QByteArray block;
    // Every call looks at the header from its start again, since nothing is consumed until it is
    // whole. The socket stops reading at 65536 bytes, so a full buffer without the end of the
    // header could never be completed; it is treated as too large instead of being waited on.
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
        qCDebug(lcDebugger) << "Could not parse HTTP header, size" << block.size();
        dropConnection("malformed header");
        return false;
    }
    // The length is compared as a 64-bit number, before it is narrowed to int for m_contentLength.
    if (header.contentLength() > MessageReader::MaxContentBytes) {
        dropConnection("content too large");
        return false;
    }
    m_method = QString::fromLatin1(header.method());
    m_path = QString::fromLatin1(header.path());
    m_contentType = header.contentType();
    m_contentLength = int(header.contentLength());
    m_host = header.value("Host");
    // The header object ends with this call, while the routes may run only after later reads have
    // brought the body. What they need to know of it is therefore kept in members.
    m_fromOwnPage = requestPolicy().admitsOwnPage(header);
    m_fromPhone = RequestPolicy::isPhonePage(header);
    m_ifNoneMatch = header.values("If-None-Match");
    // The handover has to come before the header is read off the socket, as the WebSocket
    // handshake needs those bytes. An upgrade with a refusal status goes on as an ordinary
    // request, and admit() answers it.
    if (isWebSocketUpgrade(header) && webSocketRefusal(header) == 0) {
        handOverToInspectorSocket();
        return false;
    }
    // Now the header is consumed and only what lies behind it counts: with 300 bytes of header and
    // 20 of body, the held amount falls from 320 to 20.
    m_tcpConnection->read(block.size());
    if (!account(m_tcpConnection->bytesAvailable()))
        return false;
    m_state = State::ReadingBody;
    return admit(header);
}

bool HttpRequestHandler::admit(const HttpRequestHeader &header)
{
    // This test covers CONNECT requests as well, since it runs before gotDebugData() looks at the
    // method.
    if (!requestPolicy().admits(header)) {
        qCWarning(lcDebugger) << "HttpRequestHandler: refusing a request for host" << m_host.left(kShownHeaderBytes)
                   << "from" << header.value("Origin").left(kShownHeaderBytes)
                   << header.value("Sec-Fetch-Site").left(kShownHeaderBytes);
        m_state = State::Handled;
        completeRequest(403, QByteArray());
        return false;
    }
    // Upgrades without a refusal have left in readHeader(), so the status sent here is a 403 or
    // 404, not the 0 that means acceptance.
    if (isWebSocketUpgrade(header)) {
        m_state = State::Handled;
        completeRequest(webSocketRefusal(header), QByteArray());
        return false;
    }
    return true;
}

bool HttpRequestHandler::isWebSocketUpgrade(const HttpRequestHeader &header) const
{
    // The value is compared ignoring case, so "WebSocket" counts too. An absent field gives an
    // empty value and does not match.
    return header.value("Upgrade").toLower() == "websocket";
}

int HttpRequestHandler::webSocketRefusal(const HttpRequestHeader &header) const
{
    // A WebSocket crosses origins: any page could open one to here. A
    // page's always names its origin, which must be the server's; only the
    // interface pages have it, since all else is served sandboxed.
    const RequestPolicy policy = requestPolicy();
    // The policy is asked before the path and the open app, so a page that is not admitted gets
    // 403 whether or not an app is open.
    if (!policy.acceptsHost(header.value("Host")) || !policy.admits(header))
        return 403;
    if (!header.path().startsWith(InspectorSocketPath))
        return 404;
    if (!m_agent->openApp().isOpen())
        return 404;
    return 0;
}

void HttpRequestHandler::handOverToInspectorSocket()
{
    QTcpSocket *socket = m_tcpConnection;
    qCDebug(lcDebugger) << "HttpRequestHandler: WebSocket upgrade for" << m_path;
    // The signals are cut first, so that neither new data nor a disconnect reaches this handler
    // any more. The pointer is cleared before account(0), which then finds no unsent bytes and
    // reports a share of zero.
    socket->disconnect(this);
    m_tcpConnection = nullptr;
    account(0);
    m_state = State::Handled;
    // The WebSocket reads ahead only what a frame needs.
    socket->setReadBufferSize(0);
    // The socket is still a child of this handler when accept() gets it. The deletion scheduled
    // next takes children along, so the socket has to have another parent by the time the event
    // loop carries it out.
    m_agent->httpServer()->inspectorSocket()->accept(socket);
    deleteLater();
}

void HttpRequestHandler::handleRequest(const QByteArray &content)
{
    static const QHash<QString, Path> paths = {
        {QStringLiteral("toHttpBackend"), {&HttpRequestHandler::toHttpBackend, Kind::Channel}},
        {QStringLiteral("fromHttpBackend"), {&HttpRequestHandler::fromHttpBackend, Kind::Channel}},
        {QStringLiteral("toHttpFrontend"), {&HttpRequestHandler::toHttpFrontend, Kind::Channel}},
        {QStringLiteral("fromHttpFrontend"), {&HttpRequestHandler::fromHttpFrontend, Kind::Channel}},
        {QStringLiteral("toChromeFrontend"), {&HttpRequestHandler::toChromeFrontend, Kind::Channel}},
        {QStringLiteral("fromChromeFrontend"), {&HttpRequestHandler::fromChromeFrontend, Kind::Channel}},
        {QStringLiteral("toconsole"), {&HttpRequestHandler::toConsole, Kind::Channel}},
        {QStringLiteral("qrc"), {&HttpRequestHandler::serveResource, Kind::Interface}},
        {QStringLiteral("interface"), {&HttpRequestHandler::serveInterfaceFile, Kind::Interface}},
        {QStringLiteral("resource"), {&HttpRequestHandler::fetchResource, Kind::Content}},
    };
    // The query is cut off before the path is split: "/qrc/a/b.js?x" gives an empty component,
    // "qrc", "a" and "b.js". The leading slash is why the channel is component 1.
    const QStringList pathAndQuery = m_path.split(QLatin1Char('?'));
    qCDebug(lcDebugger) << "pathAndQuery" << pathAndQuery;
    const Request request{pathAndQuery.first().split(QLatin1Char('/')), content};
    const QString channel = request.components.value(1);
    Path path = paths.value(channel);
    // Only "/" gives exactly two empty components, and so the index. A path without any slash has
    // one component and ends in the 404 below.
    if (!path.route && request.components.size() == 2 && channel.isEmpty())
        path = {&HttpRequestHandler::serveIndex, Kind::Interface};
    if (!path.route) {
        completeRequest(404, "{nodata}");
        return;
    }
    // Set before the checks that follow, because send() chooses the security headers by it. The
    // 404 above goes out under the initial Content kind.
    m_kind = path.kind;
    // The message channels hand out what they answer, and a HEAD answer
    // carries no body: the message would be lost. Files are only read.
    const QList<QByteArray> allowed = m_kind == Kind::Channel ? QList<QByteArray>{"GET", "POST"}
                                                              : QList<QByteArray>{"GET", "HEAD"};
    if (!allowed.contains(m_method.toLatin1())) {
        HttpResponse response;
        response.status = 405;
        response.headers = {{"allow", allowed.join(", ")}};
        response.body = "{nodata}";
        send(response);
        return;
    }
    if (m_kind == Kind::Interface && m_fromPhone) {
        // Shown in the phone, the interface would inspect the very page it
        // is shown in, at the server's origin, wherever a frame of an app
        // sent the phone.
        qCWarning(lcDebugger) << "HttpRequestHandler: refusing the debugger's interface to the phone's page";
        completeRequest(403, QByteArray());
        return;
    }
    // The interface reads its query from the first "?" on, a later "?"
    // being part of an item.
    const int queryStart = m_path.indexOf(QLatin1Char('?'));
    // The query is taken from m_path and not from the split list, which would cut it at a second
    // "?": "/?a=1?b" has to give "a=1?b".
    const QString query = queryStart < 0 ? QString() : m_path.mid(queryStart + 1);
    if (m_kind == Kind::Interface && !requestPolicy().acceptsInterfaceQuery(query.toLatin1())) {
        // Pointed at another back end, the interface would show what that
        // one sends at this server's address.
        qCWarning(lcDebugger) << "HttpRequestHandler: refusing the interface with a connection elsewhere:"
                              << query.left(kShownHeaderBytes);
        completeRequest(403, QByteArray());
        return;
    }
    // A channel route acts as soon as it is called, by passing on the body or by registering this
    // connection as a waiting one, so the sender is judged before it runs.
    if (m_kind == Kind::Channel && !m_fromOwnPage) {
        qCWarning(lcDebugger) << "HttpRequestHandler: refusing a request for a channel from a page not the server's:"
                              << channel;
        completeRequest(403, QByteArray());
        return;
    }
    (this->*path.route)(request);
}

void HttpRequestHandler::toHttpBackend(const Request &request)
{
    qCDebug(lcDebugger) << "HttpRequestHandler::gotDebugData toHttpBackend, size" << request.content.size();
    // False means that the agent did not deliver the message. It then goes out as a signal, as
    // text that ends at the first zero byte. The sender gets 200 either way.
    if (!m_agent->deliverToHttpBackend(request.content)) {
        qCDebug(lcDebugger) << "emitting backendRequestReceived";
        emit backendRequestReceived(QString::fromLatin1(cString(request.content)));
    }
    completeRequest(200, QByteArray());
}

void HttpRequestHandler::fromHttpBackend(const Request &)
{
    // Nothing is answered here. The connection stays open in the Handled state, and
    // deadlinePassed() keeps it for as long as the agent holds it.
    m_agent->httpFrontendPolls(this);
}

void HttpRequestHandler::toHttpFrontend(const Request &request)
{
    // An empty body is acknowledged but not delivered, unlike in toChromeFrontend(), which passes
    // it on.
    if (!request.content.isEmpty())
        m_agent->deliverToHttpFrontend(request.content);
    completeRequest(200, QByteArray());
}

void HttpRequestHandler::fromHttpFrontend(const Request &)
{
    qCDebug(lcDebugger) << "waiting for data fromHttpFrontend";
    // The same registration serves framed "http" connections in upgrade(). The agent needs no
    // distinction, since completeRequest() chooses between a response and a packet.
    m_agent->httpBackendWaits(this);
}

void HttpRequestHandler::toChromeFrontend(const Request &request)
{
    m_agent->deliverToChromeFrontend(request.content);
    completeRequest(200, QByteArray());
}

void HttpRequestHandler::fromChromeFrontend(const Request &)
{
    qCDebug(lcDebugger) << "waiting for data from chromeFrontend";
    m_agent->chromeBackendWaits(this);
}

void HttpRequestHandler::toConsole(const Request &request)
{
    if (!request.content.isEmpty())
        std::fprintf(stderr, "Console: %s\n", cString(request.content).constData());
    completeRequest(200, QByteArray());
}

void HttpRequestHandler::serveResource(const Request &request)
{
    // The files change only with the program: a browser keeps them, and
    // asks with the tag once its copy is older than the lifetime.
    const int maxAge = resourceMaxAge();
    // "/qrc/ui/a.js" becomes ":/ui/a.js". A negative lifetime passes an empty cache-control value,
    // which also turns off the tag and the 304 answer in serveProgramFile().
    serveProgramFile(QLatin1String(":/") + request.components.mid(2).join(QLatin1Char('/')),
                     maxAge >= 0 ? "max-age=" + QByteArray::number(maxAge) : QByteArray());
}

void HttpRequestHandler::serveInterfaceFile(const Request &request)
{
    // The folder names the content of the files of its version, so a
    // browser keeps them for good and never asks for them again; an older
    // version's files are no longer there.
    const QString name = QDir::cleanPath(QLatin1String(":/") + request.components.mid(3).join(QLatin1Char('/')));
    // Component 2 is the version and the name starts at component 3. The name was cleaned before
    // this test, so ":/ui/../x" is judged as ":/x", the same name that is then served.
    if (request.components.value(2).toLatin1() != ProgramResources::interfaceVersion()
        || !ProgramResources::isInterfaceFile(name)) {
        completeRequest(404, QByteArray());
        return;
    }
    serveProgramFile(name, "max-age=31536000, immutable");
}

void HttpRequestHandler::serveProgramFile(const QString &name, const QByteArray &cacheControl)
{
    QByteArray body;
    // An empty tag stands for a file that is not there. The call may also fill the body, which
    // saves reading the file a second time.
    const QByteArray tag = ProgramResources::entityTag(name, &body);
    qCDebug(lcDebugger) << "qrc" << name << "rc" << (tag.isEmpty() ? 0 : 1);
    if (tag.isEmpty()) {
        completeRequest(404, QByteArray());
        return;
    }
    HttpResponse response;
    if (!cacheControl.isEmpty()) {
        response.headers = {{"etag", tag}, {"cache-control", cacheControl}};
        // A browser that names the current tag gets the tag and lifetime again without the body,
        // so its copy counts as fresh once more.
        if (EntityTags::noneMatchNames(m_ifNoneMatch, tag)) {
            response.status = HttpResponse::NotModified;
            send(response);
            return;
        }
    }
    // A file's first request has read it already, for its tag.
    if (body.isNull() && !ProgramResources::read(name, body)) {
        completeRequest(404, QByteArray());
        return;
    }
    response.body = body;
    response.contentType = ContentTypes::forResource(name);
    send(response);
}

void HttpRequestHandler::serveIndex(const Request &)
{
    HttpResponse response;
    response.contentType = "text/html; charset=utf-8";
    // The page is built anew for each request and carries no cache-control, as it depends on the
    // app open at the moment.
    response.body = DebugIndexPage::html(m_agent->openApp(), ProgramResources::interfaceVersion());
    send(response);
}

void HttpRequestHandler::fetchResource(const Request &request)
{
    const QString scheme = request.components.value(2);
    qCDebug(lcDebugger) << "resourceid" << scheme;
    if (scheme != QLatin1String("http:") && scheme != QLatin1String("https:") && scheme != QLatin1String("file:")) {
        qCDebug(lcDebugger) << "*** bad resource request " << m_path << "****";
        completeRequest(404, "{nodata}");
        return;
    }
    QUrl url(request.components.mid(2).join(QLatin1Char('/')));
    if (scheme == QLatin1String("file:")) {
        // Only this machine's user, in a browser showing our pages or in a
        // client of its own, reads files, and only those of the open app.
        if (!requestPolicy().acceptsHost(m_host)) {
            qCWarning(lcDebugger) << "HttpRequestHandler: refusing a file for host" << m_host.left(kShownHeaderBytes);
            completeRequest(403, QByteArray());
            return;
        }
        const QString file = LoopbackGuard::fileInside(url.toLocalFile(), m_agent->openApp().folders);
        if (file.isEmpty()) {
            qCDebug(lcDebugger) << "HttpRequestHandler: no file of the open app:" << url;
            completeRequest(404, QByteArray());
            return;
        }
        // The path that fileInside() returned replaces the requested one, so the file fetched is
        // the file that was checked.
        url = QUrl::fromLocalFile(file);
    } else if (cameThroughOpenedAddress()) {
        fetchForOtherMachine(url);
        return;
    }
    startFetch(url, true);
}

bool HttpRequestHandler::cameThroughOpenedAddress() const
{
    const HttpServer *server = m_agent->httpServer();
    const QHostAddress opened = server ? server->requestPolicy().remoteAddress() : QHostAddress();
    // The local address is the one the peer connected to. The tolerant comparison lets an IPv4
    // address match its IPv6-mapped form, which a socket listening on both protocols reports. With
    // no address opened the result is false.
    return !opened.isNull() && m_tcpConnection->localAddress().isEqual(opened, QHostAddress::TolerantConversion);
}

void HttpRequestHandler::fetchForOtherMachine(const QUrl &url)
{
    // The address is looked up before the fetch, which finds it again in
    // the lookup cache; a redirection is passed on, not followed.
    QHostInfo::lookupHost(url.host(), this, [this, url](const QHostInfo &info) {
        const QList<QHostAddress> addresses = info.addresses();
        const bool ownMachine = std::any_of(addresses.begin(), addresses.end(), [](const QHostAddress &address) {
            return OwnServers::isOwnMachine(address);
        });
        // One address of this machine is enough to refuse, since the fetch may connect to
        // whichever the name has: of two addresses with one being this machine's, the answer is
        // 403. No address at all means the lookup failed, which gives 404.
        if (addresses.isEmpty() || ownMachine) {
            qCWarning(lcDebugger) << "HttpRequestHandler: refusing a fetch into this machine for a peer of another:"
                                  << url.host().left(kShownHeaderBytes);
            completeRequest(addresses.isEmpty() ? 404 : 403, QByteArray());
            return;
        }
        startFetch(url, false);
    });
}

void HttpRequestHandler::startFetch(const QUrl &url, bool followRedirects)
{
    qCDebug(lcDebugger) << "fetching qurl" << url;
    m_fetch = new ResourceFetch(m_nam, url, followRedirects, this);
    // Fetched bytes count towards the server's budget while they arrive. If they pass it,
    // account() drops the connection, and the destructor then ends the fetch.
    connect(m_fetch, &ResourceFetch::progressed, this, &HttpRequestHandler::account);
    connect(m_fetch, &ResourceFetch::finished, this, &HttpRequestHandler::fetchFinished);
}

void HttpRequestHandler::fetchFinished(int status, const QByteArray &contentType, const QByteArray &body)
{
    // The fetch is emitting its signal at this moment, so it must not be deleted before control
    // has returned to it.
    m_fetch->deleteLater();
    m_fetch = nullptr;
    if (status != 200) {
        completeRequest(status, QByteArray());
        return;
    }
    // Without a type of its own the answer keeps the request's.
    if (!contentType.isEmpty())
        m_contentType = contentType;
    completeRequest(200, body);
}

void HttpRequestHandler::upgrade()
{
    qCDebug(lcDebugger) << "CONNECT" << m_path;
    // A CONNECT path is compared whole and without a slash: "http", not "/http". It does not pass
    // through the table in handleRequest().
    if (m_path == QLatin1String("http"))
        m_agent->httpBackendWaits(this);
    else if (m_path == QLatin1String("chrome"))
        m_agent->chromeBackendWaits(this);
    m_isBrinSocket = true;
    m_state = State::Framed;
    // Without this, gotDebugData() would go on receiving the data as well and compete for the same
    // bytes.
    disconnect(m_tcpConnection, &QTcpSocket::readyRead, nullptr, nullptr);
    connect(m_tcpConnection, &QTcpSocket::readyRead, this, &HttpRequestHandler::gotBrinSocketData);
    // Bytes that came behind the header are packets already.
    gotBrinSocketData();
    // The agent is told last, when the packets that came along with the header have been gone
    // through.
    if (m_path == QLatin1String("chrome"))
        m_agent->framedChromeBackendReady(this);
}

void HttpRequestHandler::gotBrinSocketData()
{
    static const QHash<QString, PacketRoute> routes = {
        {QStringLiteral("http"), &HttpRequestHandler::httpPacket},
        {QStringLiteral("chrome"), &HttpRequestHandler::chromePacket},
        {QStringLiteral("console"), &HttpRequestHandler::consolePacket},
    };
    if (!m_tcpConnection)
        return;
    // One arrival may hold several packets or a part of one. With two and a half in the buffer,
    // the loop delivers two and leaves the half for the next arrival. The budget is brought up to
    // date in each round, as the buffer shrinks.
    m_buffer += m_tcpConnection->readAll();
    qCDebug(lcDebugger) << "gotBrinSocketData" << m_path << "data.size()" << m_buffer.size();
    const PacketRoute route = routes.value(m_path);
    for (;;) {
        if (!account(m_buffer.size()))
            return;
        QByteArray payload;
        switch (MessageReader::takePacket(m_buffer, payload)) {
        case MessageReader::Result::Incomplete:
            return;
        case MessageReader::Result::BadMagic:
            qCDebug(lcDebugger) << "gotBrinSocketData bad packet, expecting QMSG";
            // Nothing after a bad packet can be trusted to be a packet.
            dropConnection("bad packet");
            return;
        case MessageReader::Result::TooLarge:
            dropConnection("packet too large");
            return;
        case MessageReader::Result::Complete:
            // Packets of an unknown path are still taken out of the buffer, and then discarded.
            if (route)
                (this->*route)(payload);
            else
                qCDebug(lcDebugger) << "gotBrinSocketData: unknown path" << m_path;
            // Delivering a packet can lead to this connection being dropped, and the loop must not
            // go on with it.
            if (!m_tcpConnection)
                return;
            break;
        }
    }
}

void HttpRequestHandler::httpPacket(const QByteArray &payload)
{
    m_agent->deliverToHttpFrontend(payload);
}

void HttpRequestHandler::chromePacket(const QByteArray &payload)
{
    m_agent->deliverFromFramedChromeBackend(payload);
}

void HttpRequestHandler::consolePacket(const QByteArray &payload)
{
    std::fprintf(stderr, "Console: %s\n", cString(payload).constData());
}

void HttpRequestHandler::completeRequest(int status, const QByteArray &data)
{
    if (!m_tcpConnection || !m_tcpConnection->isWritable())
        return;
    // A failed write can disconnect the socket at once, and the handler
    // forgets it then: it is looked at again after every step.
    if (m_isBrinSocket) {
        // A packet has no place for a status, so the status is ignored in framed mode.
        m_tcpConnection->write(MessageReader::packet(data));
        if (m_tcpConnection)
            m_tcpConnection->flush();
        return;
    }
    HttpResponse response;
    response.status = status;
    response.contentType = m_contentType;
    response.body = data;
    send(response);
}

void HttpRequestHandler::send(const HttpResponse &answer)
{
    // A closed socket is not writable, so a second answer to the same request ends here without
    // effect.
    if (!m_tcpConnection || !m_tcpConnection->isWritable())
        return;
    HttpResponse response = answer;
    if (m_kind == Kind::Interface && (response.status == 200 || response.status == HttpResponse::NotModified)) {
        // The interface pages drive the debugger: no page of another origin
        // may hold them in a frame.
        response.headers.append(qMakePair(QByteArray("x-frame-options"), QByteArray("SAMEORIGIN")));
        response.headers.append(qMakePair(QByteArray("content-security-policy"), QByteArray("frame-ancestors 'self'")));
    } else {
        // Nothing else runs at the server's origin: a fetched page, shown
        // in a browser or the phone, gets an origin of its own.
        response.headers.append(qMakePair(QByteArray("content-security-policy"), QByteArray("sandbox")));
        response.headers.append(qMakePair(QByteArray("x-content-type-options"), QByteArray("nosniff")));
    }
    // An answered request is parked nowhere any more, even while its bytes drain.
    m_agent->forgetHandler(this);
    // Unused input is thrown away, so that account(0) below counts the unsent answer alone.
    m_buffer.clear();
    m_tcpConnection->write(response.header());
    if (m_tcpConnection && m_method != QLatin1String("HEAD"))
        m_tcpConnection->write(response.body);
    if (m_tcpConnection && !account(0))
        return;
    if (m_tcpConnection)
        m_tcpConnection->flush();
    // close() lets the written bytes go out before it disconnects, where abort() would discard
    // them. The handler lives until tcpConnectionDisconnected() runs.
    if (m_tcpConnection)
        m_tcpConnection->close();
}

void HttpRequestHandler::backendConnected(DebugAgentRequestHandler *)
{
}

bool HttpRequestHandler::isAwaitingRequest() const
{
    return m_state == State::ReadingHeader || m_state == State::ReadingBody;
}

void HttpRequestHandler::tcpConnectionDisconnected()
{
    if (m_tcpConnection) {
        const qint64 trailing = m_buffer.size() + m_tcpConnection->bytesAvailable();
        if (trailing > 0)
            qCDebug(lcDebugger) << "HttpRequestHandler::tcpConnectionDisconnected" << "trailing content, size"
                                << trailing;
    }
    m_agent->forgetHandler(this);
    m_tcpConnection = nullptr;
    // Deletion is deferred because the socket, a child of this handler, is still emitting the
    // signal that led here.
    deleteLater();
}

void HttpRequestHandler::dropConnection(const char *reason)
{
    qCWarning(lcDebugger) << "HttpRequestHandler: dropping connection" << m_id << reason;
    m_agent->forgetHandler(this);
    m_deadline.stop();
    // abort() can emit "disconnected" at once, so tcpConnectionDisconnected() may already have run
    // when it returns. The steps below bear repeating, and a second deleteLater() does no harm.
    if (m_tcpConnection)
        m_tcpConnection->abort();
    // The share is updated directly, since account() could call this method again.
    m_share.update(0);
    m_tcpConnection = nullptr;
    deleteLater();
}
