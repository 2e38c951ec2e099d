#ifndef KORDANE_CORE_PLATFORM_H
#define KORDANE_CORE_PLATFORM_H

#include <QChar>
#include <QString>
#include <QtGlobal>

// The few places where the simulator meets the operating system. Everything
// that would otherwise be a Windows idiom (drive letters, the command
// interpreter, the registry of per-user folders) goes through here.
namespace Platform {

// The simulator's per-user data folder, ~/.local/share/Orvel/Kordane/ (or the
// same under XDG_DATA_HOME), with a trailing slash. It does not depend on the
// application's organisation and application names, so it is the same before
// and after they are set. The folder is not created.
QString dataFolder();

// A private per-user folder under the system's temporary folder (mode 0700,
// created on every call when missing), without a trailing slash. Empty only
// when no such folder can be made.
QString tempFolder();

// The separator between the entries of PATH-like variables.
QChar pathListSeparator();

// Writes a variable into this process's environment; child processes inherit
// it. Returns false when the environment could not be changed.
bool setEnvironment(const QString &name, const QString &value);

// The folder that holds the program and the files beside it (settings.xml,
// skins/, platformservices/, ...), without a trailing slash.
QString programFolder();

// Replaces the program folder, so tests can point the program at their own
// copy of the files beside it. An empty path restores the real folder.
void setProgramFolder(const QString &path);

// The on-screen keyboard launcher beside the program ("launchKeyboard.sh").
QString keyboardScriptPath();

// Acknowledges what a TCP socket has received at once instead of after the
// system's delayed-acknowledgement wait (about 40 ms on Linux). A peer that
// writes one message in pieces with Nagle's algorithm on waits for that
// acknowledgement before it sends the next piece. Returns false when the
// socket did not take the option.
bool acknowledgeReceivedData(qintptr socketDescriptor);

} // namespace Platform

#endif
