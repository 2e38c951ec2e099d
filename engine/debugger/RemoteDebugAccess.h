#pragma once

#include <QHostAddress>
#include <QString>

// The opt-in for debugging from another machine. It is off unless the user
// names an address of this machine for the debug servers to listen on as
// well, in the settings window or in the environment (which wins). Whoever
// reaches the debug ports at that address can run script in the app.
namespace RemoteDebugAccess {

// The environment switch: the address, or empty for none.
extern const char EnvironmentName[];

// The settings window's choice, as stored.
struct Choice
{
    bool enabled = false;
    QString address;
};

Choice storedChoice();
// False when the settings store did not take it.
bool storeChoice(const Choice &choice);

// An address the servers may listen on besides the local host: one address
// of one interface, neither the local host's own nor every interface's.
// Null for anything else.
QHostAddress usableAddress(const QString &text);

// The address in effect: the environment's when it is set, else the stored
// choice's when it is on; null when the opt-in is off. An address that
// cannot be used is logged and leaves the opt-in off.
QHostAddress configuredAddress();

} // namespace RemoteDebugAccess
