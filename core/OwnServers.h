#pragma once

#include <QHostAddress>
#include <QUrl>

// The ports the program's own servers (the debug servers) listen on. They
// run on the GUI thread, so a request of one of the phone's pages to them,
// made synchronously on that thread, would wait for an answer that can
// never come while it waits: the pages are kept from them.
namespace OwnServers {

// A server listens on the port; every add is matched by a remove.
void addPort(quint16 port);
void removePort(quint16 port);

// True for a URL that leads to one of those servers: one of their ports at
// an address of this machine or at a name that leads here ("localhost",
// "*.localhost", or a name that resolves to this machine; only a URL with
// one of the ports is looked up).
bool reaches(const QUrl &url);

// True for an address that reaches this machine itself: a loopback
// address, the unspecified one (which connects to the local host), or an
// address of one of its interfaces.
bool isOwnMachine(const QHostAddress &address);

} // namespace OwnServers
