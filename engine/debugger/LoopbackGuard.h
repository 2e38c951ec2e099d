#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QString>
#include <QStringList>

// Checks that keep the debug HTTP server a tool of this machine's own user:
// a web page elsewhere can make a browser send requests to it (with its own
// host name after a DNS rebinding, or with its own origin over a WebSocket),
// and any local process can connect to it.
namespace LoopbackGuard {

// True for a Host value that names the local host by address or as
// "localhost", with exactly the server's port: "127.0.0.1:6847",
// "localhost:6847", "[::1]:6847".
bool isLoopbackHost(const QByteArray &host, quint16 port);

// True for an Origin of a page served by this server itself.
bool isLoopbackOrigin(const QByteArray &origin, quint16 port);

// The canonical path of an existing file inside one of the folders
// (symbolic links resolved on both sides); empty when it is elsewhere or
// does not exist.
QString fileInside(const QString &path, const QStringList &folders);

} // namespace LoopbackGuard
