#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

using DebugTabMap = QMap<long, QString>;

// The texts of the Chrome developer-tools protocol in its line-and-header
// form, built and recognised without any connection.
namespace ChromeMessages {

enum class Command { Version, ListTabs, LaunchTab, CloseTab, Attach, Detach, PassThrough };

// Header lines Tool, Destination and Content-Length (and content-type when
// given), an empty line, then the body with CR LF appended; the length
// counts that CR LF.
QByteArray frame(const QByteArray &tool, const QByteArray &destination, const QByteArray &body,
                 const QByteArray &contentType = QByteArray());

// What a message asks for: the "command" of its JSON body, for the tools
// "DevToolsService" and "V8Debugger"; anything else passes through.
Command classify(const QByteArray &tool, const QByteArray &body);

// The URL of a "launch_tab" body; empty when it names none.
QString launchUrl(const QByteArray &body);

QByteArray versionReply();
// {"command":<command>,"result":<result>}, the answer to attach and detach.
QByteArray resultReply(const QByteArray &command, int result);
// A failed V8 response to a "debugger_command" body, or an empty array when
// the body is no debugger command.
QByteArray failedDebuggerResponse(const QByteArray &body, const QString &message);
QByteArray launchTabReply(long tabId, const QString &url);
QByteArray listTabsReply(const DebugTabMap &tabs);

// Sent to the back end to end a debugging session.
QByteArray detachMessage();

// True for a break or exception event of the back end.
bool isBreakEvent(const QByteArray &payload);

} // namespace ChromeMessages
