/*
 * Answers questions about the shown app from the list and map held by the current WebAppManager.
 * The manager is looked up again on each call, so results follow a change of app and nothing is
 * cached here.
 */
#include "core/WebAppMetadata.h"

#include "core/TextEscape.h"
#include "core/WebAppManager.h"

#include <QMap>

namespace {

QString webAppInfoEntry(int index)
{
    const WebAppManager *manager = WebAppManager::current();
    // value() gives an empty string for an index past the end, so a short or cleared list needs no
    // check of its own.
    return manager ? manager->webAppInfo().value(index) : QString();
}

} // namespace

QString currentWidgetName()
{
    return webAppInfoEntry(WebAppManager::InfoName);
}

QString currentWidgetId()
{
    return webAppInfoEntry(WebAppManager::InfoId);
}

QString currentWidgetVersion()
{
    return webAppInfoEntry(WebAppManager::InfoVersion);
}

QString currentWidgetAuthor()
{
    return webAppInfoEntry(WebAppManager::InfoAuthor);
}

QString currentWidgetAuthorEmail()
{
    return webAppInfoEntry(WebAppManager::InfoAuthorEmail);
}

QString currentWidgetAuthorHref()
{
    return webAppInfoEntry(WebAppManager::InfoAuthorHref);
}

QString currentWidgetDescription()
{
    return webAppInfoEntry(WebAppManager::InfoDescription);
}

QString currentWidgetShortName()
{
    return webAppInfoEntry(WebAppManager::InfoShortName);
}

QString currentWidgetHeight()
{
    return webAppInfoEntry(WebAppManager::InfoHeight);
}

QString currentWidgetWidth()
{
    return webAppInfoEntry(WebAppManager::InfoWidth);
}

QString widgetPreferencesText()
{
    const WebAppManager *manager = WebAppManager::current();
    if (!manager)
        return QString();
    QString text;
    // The getter returns by value; one local copy makes cbegin() and cend() belong to the same
    // map.
    const QMap<QString, QString> preferences = manager->widgetPreferences();
    for (auto it = preferences.cbegin(); it != preferences.cend(); ++it) {
        // Escaping keeps a quote inside a key or value from ending the script string early.
        text += QLatin1Char('\'') + escapeJavaScriptString(it.key()) + QLatin1String("' : '")
            + escapeJavaScriptString(it.value()) + QLatin1String("', ");
    }
    return text;
}
