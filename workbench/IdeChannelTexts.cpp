/*
 * Builds the messages for the IDE through one helper, which nests a single named parameter in an
 * object with a method and a type. The public functions differ only in the strings they pass, so
 * layout and escaping are settled in one place.
 */
#include "workbench/IdeChannelTexts.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

// The writer orders keys alphabetically, which is the order the IDE expects:
// "method", "params", "type".
QByteArray message(const QString &method, const QString &paramName, const QString &paramValue,
                   const QString &type)
{
    const QJsonObject object{
        {QStringLiteral("method"), method},
        {QStringLiteral("params"), QJsonObject{{paramName, paramValue}}},
        {QStringLiteral("type"), type},
    };
    // Compact output has no line breaks of its own and those inside values are escaped, so a text
    // stays on one line.
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace

namespace IdeChannelTexts {

QByteArray connected()
{
    return message(QStringLiteral("Connected"), QStringLiteral("message"), QStringLiteral("Simulator Connected"),
                   QStringLiteral("Connection"));
}

QByteArray disconnected()
{
    return message(QStringLiteral("Disconnected"), QStringLiteral("message"), QStringLiteral("Simulator Closed"),
                   QStringLiteral("Connection"));
}

QByteArray localPreviewResponse(const QString &configPath)
{
    // The path a/b gives {"method":"LocalPreview","params":{"webapp":"a/b"},"type":"Response"}.
    return message(QStringLiteral("LocalPreview"), QStringLiteral("webapp"), configPath, QStringLiteral("Response"));
}

QByteArray getUpdatedFilesRequest(const QString &webApp)
{
    return message(QStringLiteral("GetUpdatedFiles"), QStringLiteral("webapp"), webApp,
                   QStringLiteral("ResourceMonitor"));
}

} // namespace IdeChannelTexts
