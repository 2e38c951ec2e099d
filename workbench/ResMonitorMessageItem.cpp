/*
 * Picks the status and package out of the message's nested "params" map; a missing key gives an
 * empty text.
 */
#include "workbench/ResMonitorMessageItem.h"

void ResMonitorMessageItem::populateData(const QVariantMap &data)
{
    m_data = data;
    const QVariantMap params = data.value(QStringLiteral("params")).toMap();
    m_status = params.value(QStringLiteral("status")).toString();
    // Other methods leave m_package untouched, so it stays empty on a new item.
    if (data.value(QStringLiteral("method")).toString().contains(QLatin1String("UpdatedFiles"), Qt::CaseInsensitive))
        m_package = params.value(QStringLiteral("package")).toString();
}
