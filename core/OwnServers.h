#pragma once

#include <QHostAddress>
#include <QUrl>

// The ports the program's own servers (the debug servers and the plug-in
// port) listen on. They run on the GUI thread, so a request of one of the
// phone's pages to them, made synchronously on that thread, would wait for
// an answer that can never come while it waits: the pages are kept from them.
namespace OwnServers {

// A server listens on the port; every add is matched by a remove.
void addPort(quint16 port);
void removePort(quint16 port);

// How a URL stands to those servers: decided from the URL alone, without
// a lookup, so that no request waits for one on the GUI thread.
enum class Reach {
    // Not one of their ports, or not this machine.
    No,
    // One of their ports at an address of this machine, or at a name that
    // is this machine's by definition ("localhost", "*.localhost").
    Yes,
    // One of their ports at another host name: its addresses decide.
    ByAddresses,
};
Reach reach(const QUrl &url);

// True when one of the addresses reaches this machine itself.
bool reachesOwnMachine(const QList<QHostAddress> &addresses);

// True for an address that reaches this machine itself: a loopback
// address, the unspecified one (which connects to the local host), or an
// address of one of its interfaces.
bool isOwnMachine(const QHostAddress &address);

} // namespace OwnServers
