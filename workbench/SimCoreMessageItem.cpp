/*
 * Decodes the IDE's message map into the item's fields: the method first, then the values under
 * "params". Missing entries become empty text.
 */
#include "workbench/SimCoreMessageItem.h"

#include "core/Diagnostics.h"
#include "core/Log.h"

#include <QUrl>

void SimCoreMessageItem::populateData(const QVariantMap &data)
{
    m_data = data;
    qCDebug(lcWorkbench) << "id:" << data.value(QStringLiteral("id")).toString();

    // An unknown method is taken as a local preview.
    const QString method = data.value(QStringLiteral("method")).toString();
    // A case-blind search inside the text, so a name with a prefix or suffix still matches; the
    // first hit in this order wins.
    if (method.contains(QLatin1String("LocalPreviewWebApp"), Qt::CaseInsensitive)) {
        m_method = LocalPreviewWebApp;
    } else if (method.contains(QLatin1String("CloudPreviewWebApp"), Qt::CaseInsensitive)) {
        m_method = CloudPreviewWebApp;
        WriteLog(4, "SimCoreMessageItem ", "populateData CloudPreviewWebApp\n");
    } else if (method.contains(QLatin1String("reload"), Qt::CaseInsensitive)) {
        m_method = Reload;
    }
    qCDebug(lcWorkbench) << "method:" << method;

    const QVariantMap params = data.value(QStringLiteral("params")).toMap();
    m_configPath = params.value(QStringLiteral("config")).toString();
    if (m_configPath.startsWith(QLatin1String("FILE:/"), Qt::CaseInsensitive))
        m_configPath = QUrl::fromEncoded(m_configPath.toLatin1()).toLocalFile();
    qCDebug(lcWorkbench) << "Config file path:" << m_configPath;

    m_serverUrl = params.value(QStringLiteral("url")).toString();
    qCDebug(lcWorkbench) << "Server url:" << m_serverUrl;

    // Only the text "1" or the number 1 switches debugging on; a boolean true turns into "true"
    // and leaves it off.
    m_debug = params.value(QStringLiteral("debug"), QStringLiteral("0")).toString() == QLatin1String("1");
    qCDebug(lcWorkbench) << "type:" << data.value(QStringLiteral("type")).toString();
}
