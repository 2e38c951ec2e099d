/*
 * Recognises the protocol's requests and builds its replies as plain byte arrays, keeping no state
 * between calls. classify() tells the command from the JSON body; the reply functions return bare
 * JSON, which the caller wraps with frame() before sending. detachMessage() is the exception and
 * comes framed already.
 */
#include "engine/debugger/ChromeMessages.h"

#include "core/Constants.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace ChromeMessages {

namespace {
const QByteArray DevToolsService = "DevToolsService";

// A URL as a JSON string, quotes included, so no URL can break the reply.
QByteArray jsonString(const QString &text)
{
    // The text is wrapped in an array to be a valid document, and the brackets are then cut off:
    // ["a"] has five bytes, and mid(1, 3) leaves "a" with its quotes.
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}
} // namespace

QByteArray frame(const QByteArray &tool, const QByteArray &destination, const QByteArray &body,
                 const QByteArray &contentType)
{
    // The CR LF is added before the length is taken, so a body of "{}" is announced as 4 bytes.
    const QByteArray content = body + "\r\n";
    QByteArray message = "Tool: " + tool + "\r\nDestination: " + destination + "\r\nContent-Length: "
        + QByteArray::number(content.size()) + "\r\n";
    if (!contentType.isEmpty())
        message += "content-type: " + contentType + "\r\n";
    return message + "\r\n" + content;
}

Command classify(const QByteArray &tool, const QByteArray &body)
{
    // Clients write "/" as "\/" and put members in any order: only a JSON
    // reading tells the command, and an expression that merely mentions
    // "attach" is not one.
    const QString command = QJsonDocument::fromJson(body).object().value(QLatin1String("command")).toString();
    if (tool == DevToolsService) {
        if (command == QLatin1String("version"))
            return Command::Version;
        if (command == QLatin1String("list_tabs"))
            return Command::ListTabs;
        if (command == QLatin1String("launch_tab"))
            return Command::LaunchTab;
        if (command == QLatin1String("close_tab"))
            return Command::CloseTab;
    } else if (tool == "V8Debugger") {
        if (command == QLatin1String("attach"))
            return Command::Attach;
        if (command == QLatin1String("detach"))
            return Command::Detach;
    }
    // A body that is no JSON object also ends here, since its command reads as an empty string.
    return Command::PassThrough;
}

QString launchUrl(const QByteArray &body)
{
    // The key may stand in single quotes too: 'url': "about:blank" gives about:blank. An empty
    // value does not match and so counts as no URL.
    static const QRegularExpression pattern(QStringLiteral("[\"']?url[\"']\\s*:\\s*\"([^\"]+)\""));
    const QRegularExpressionMatch match = pattern.match(QString::fromUtf8(body));
    return match.hasMatch() ? match.captured(1) : QString();
}

QByteArray versionReply()
{
    // Clients read "data" as a string and give up on a number.
    return "{\"command\":\"version\", \"result\":0, \"data\":\"0.1\", \"brinprotocolversion\":\""
        + QByteArray(gProtocolVersion.latin1(), gProtocolVersion.size()) + "\"}";
}

QByteArray resultReply(const QByteArray &command, int result)
{
    return "{\"command\":\"" + command + "\",\"result\":" + QByteArray::number(result) + "}";
}

QByteArray failedDebuggerResponse(const QByteArray &body, const QString &message)
{
    const QJsonObject request = QJsonDocument::fromJson(body).object();
    if (request.value(QLatin1String("command")).toString() != QLatin1String("debugger_command"))
        return QByteArray();
    const QJsonObject data = request.value(QLatin1String("data")).toObject();
    // request_seq repeats the request's seq, by which the client pairs the two: a suspend with seq
    // 7 gets request_seq 7 and success false. The outer result stays 0, as the failure is told
    // only inside "data".
    const QJsonObject response{{"seq", 0},
                               {"request_seq", data.value(QLatin1String("seq"))},
                               {"type", "response"},
                               {"command", data.value(QLatin1String("command"))},
                               {"success", false},
                               {"running", true},
                               {"message", message}};
    return QJsonDocument(QJsonObject{{"command", "debugger_command"}, {"result", 0}, {"data", response}})
        .toJson(QJsonDocument::Compact);
}

QByteArray launchTabReply(long tabId, const QString &url)
{
    return "{\"command\":\"launch_tab\", \"result\":0, \"data\":[" + QByteArray::number(qlonglong(tabId))
        + ", " + jsonString(url) + "]}";
}

QByteArray listTabsReply(const DebugTabMap &tabs)
{
    QByteArray elements;
    // QMap iterates in ascending key order, so the tabs are listed by id; without tabs the reply
    // holds an empty array.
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
    // This compares raw text, not parsed JSON, so it depends on the back end writing these members
    // in this order and without spaces.
    return payload.contains(",\"event\":\"break\",\"success\":true,\"body\":{\"")
        || payload.contains(",\"event\":\"exception\",\"success\":true,\"body\":{");
}

} // namespace ChromeMessages
