#pragma once

#include <QByteArray>
#include <QHostAddress>

class HttpHeader;

// Who the debug HTTP server answers. Its pages run script in the app, so a
// request must come from this machine's own tools or from its own pages:
// a browser names the server's host in Host (another name means a page sent
// it there after a DNS rebinding), the page's origin in Origin (when it sends
// one) and its address in Referer (when it sends one), and in Sec-Fetch-Site
// whether a page of another origin made the request. The server's host is
// the local host by any of its names, and the address opened for debugging
// from another machine, when there is one.
class RequestPolicy
{
public:
    explicit RequestPolicy(quint16 port = 0, const QHostAddress &remoteAddress = QHostAddress());

    // "127.0.0.1:6847", "localhost:6847", "[::1]:6847", or the opened
    // address with the port.
    bool acceptsHost(const QByteArray &host) const;
    // Null when the server listens on the local host alone.
    QHostAddress remoteAddress() const { return m_remoteAddress; }
    // "http://" and an accepted host.
    bool acceptsOrigin(const QByteArray &origin) const;
    // An address of a page served by this server.
    bool acceptsReferer(const QByteArray &referer) const;
    // False when the request names another host, origin or referring page
    // than the server's own, or says it comes from a page of another origin
    // (another port of this machine included), not from the server's own
    // pages or the user's own navigation. A request without Host, Origin,
    // Referer and Sec-Fetch-Site is a tool's and is admitted.
    bool admits(const HttpHeader &header) const;
    // The inspector interface connects to the WebSocket that its query's
    // "ws" or "host" names: they may name only this server, each of them,
    // read as the interface reads them from the text after the first "?".
    bool acceptsInterfaceQuery(const QByteArray &query) const;
    // Stricter, for the message channels, which drive the debugger: a page
    // must prove it is one of the server's own by an Origin of the server.
    // Every other page's fetched content is served sandboxed, with an
    // origin of its own, so only the server's interface pages have that
    // Origin. A browser names the Host on every request, and a navigation
    // carries no Origin: a request with a Host and no Origin may be any
    // page's, and is refused. A tool that is no browser sends neither.
    bool admitsOwnPage(const HttpHeader &header) const;
    // For the Chrome-protocol port, which no browser has business with: a
    // header block with an Origin, a Sec-Fetch- field or another host's
    // name is a browser's request.
    bool admitsDebugger(const HttpHeader &header) const;
    // A request of the phone's own pages: the phone's network access
    // manager names the screen's width on every one of them.
    static bool isPhonePage(const HttpHeader &header);

private:
    quint16 m_port;
    QHostAddress m_remoteAddress;
};
