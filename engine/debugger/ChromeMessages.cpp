#include "ChromeMessages.h"

#include "core/Constants.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

namespace ChromeMessages {

namespace {
const QByteArray DevToolsService = "DevToolsService";

// A URL as a JSON string, quotes included, so no URL can break the reply.
QByteArray jsonString(const QString &text)
{
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}
} // namespace

QByteArray frame(const QByteArray &tool, const QByteArray &destination, const QByteArray &body,
                 const QByteArray &contentType)
{
    const QByteArray content = body + "\r\n";
    QByteArray message = "Tool: " + tool + "\r\nDestination: " + destination + "\r\nContent-Length: "
        + QByteArray::number(content.size()) + "\r\n";
    if (!contentType.isEmpty())
        message += "content-type: " + contentType + "\r\n";
    return message + "\r\n" + content;
}

Command classify(const QByteArray &tool, const QByteArray &body)
{
    if (tool == DevToolsService) {
        if (body.contains("version"))
            return Command::Version;
        if (body.contains("list_tabs"))
            return Command::ListTabs;
        if (body.contains("launch_tab"))
            return Command::LaunchTab;
        if (body.contains("close_tab"))
            return Command::CloseTab;
    } else if (tool == "V8Debugger" && body.contains("attach")) {
        return Command::Attach;
    }
    return Command::PassThrough;
}

QString launchUrl(const QByteArray &body)
{
    static const QRegularExpression pattern(QStringLiteral("[\"']?url[\"']\\s*:\\s*\"([^\"]+)\""));
    const QRegularExpressionMatch match = pattern.match(QString::fromUtf8(body));
    return match.hasMatch() ? match.captured(1) : QString();
}

QByteArray versionReply()
{
    return "{\"command\":\"version\", \"result\":0, \"data\": 0.1, \"brinprotocolversion\":\""
        + QByteArray(gProtocolVersion.latin1(), gProtocolVersion.size()) + "\"}";
}

QByteArray launchTabReply(long tabId, const QString &url)
{
    return "{\"command\":\"launch_tab\", \"result\":0, \"data\":[" + QByteArray::number(qlonglong(tabId))
        + ", " + jsonString(url) + "]}";
}

QByteArray listTabsReply(const DebugTabMap &tabs)
{
    QByteArray elements;
    for (auto it = tabs.cbegin(); it != tabs.cend(); ++it) {
        if (!elements.isEmpty())
            elements += ", ";
        elements += "[" + QByteArray::number(qlonglong(it.key())) + ", " + jsonString(it.value()) + "]";
    }
    return "{\"command\":\"list_tabs\", \"result\":0, \"data\":[" + elements + "]}";
}

QByteArray detachMessage()
{
    return frame("V8Debugger", "1", "{\"command\":\"detach\"}");
}

bool isBreakEvent(const QByteArray &payload)
{
    return payload.contains(",\"event\":\"break\",\"success\":true,\"body\":{\"")
        || payload.contains(",\"event\":\"exception\",\"success\":true,\"body\":{");
}

} // namespace ChromeMessages
