#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

using DebugTabMap = QMap<long, QString>;

// The texts of the Chrome developer-tools protocol in its line-and-header
// form, built and recognised without any connection.
namespace ChromeMessages {

enum class Command { Version, ListTabs, LaunchTab, CloseTab, Attach, PassThrough };

// Header lines Tool, Destination and Content-Length (and content-type when
// given), an empty line, then the body with CR LF appended; the length
// counts that CR LF.
QByteArray frame(const QByteArray &tool, const QByteArray &destination, const QByteArray &body,
                 const QByteArray &contentType = QByteArray());

// What a message asks for: case-sensitive substring tests on the raw body, in
// a fixed order, so the first command word found wins.
Command classify(const QByteArray &tool, const QByteArray &body);

// The URL of a "launch_tab" body; empty when it names none.
QString launchUrl(const QByteArray &body);

QByteArray versionReply();
QByteArray launchTabReply(long tabId, const QString &url);
QByteArray listTabsReply(const DebugTabMap &tabs);

// Sent to the back end to end a debugging session.
QByteArray detachMessage();

// True for a break or exception event of the back end.
bool isBreakEvent(const QByteArray &payload);

} // namespace ChromeMessages
