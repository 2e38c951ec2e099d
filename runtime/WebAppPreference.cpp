#include "runtime/WebAppPreference.h"

#include "core/Log.h"
#include "core/WebAppMetadata.h"

#include "runtime/WebAppSettingsController.h"

WebAppPreference *WebAppPreference::instance()
{
    static WebAppPreference *preference = nullptr;
    if (!preference)
        preference = new WebAppPreference;
    return preference;
}

WebAppPreference::WebAppPreference()
{
    WriteLog(4, "WebAppPreference", "Constructing..\n");
}

QString WebAppPreference::boundWebApp(const QString &webappname)
{
    // A page names its own app (widget.name). Only the open app's page is
    // heard: a page that names another app, such as the page of the app
    // just replaced, saving its preferences as it unloads, would write them
    // under the open app's name.
    const QString open = currentWidgetName();
    return !webappname.isEmpty() && webappname == open ? open : QString();
}

bool WebAppPreference::setWgtPreference(const QString &webappname, const QString &key, const QString &value)
{
    const QString app = boundWebApp(webappname);
    if (app.isEmpty() || key.isEmpty())
        return false;
    return WebAppSettingsController::instance()->setPreference(app, key, value);
}

QString WebAppPreference::getWgtPreference(const QString &webappname, const QString &key)
{
    const QString app = boundWebApp(webappname);
    if (app.isEmpty() || key.isEmpty())
        return QString();
    return WebAppSettingsController::instance()->preference(app, key);
}

bool WebAppPreference::removeWgtPreference(const QString &webappname, const QString &key)
{
    const QString app = boundWebApp(webappname);
    if (app.isEmpty() || key.isEmpty())
        return false;
    return WebAppSettingsController::instance()->removePreference(app, key);
}

bool WebAppPreference::clearWgtPreference(const QString &webappname)
{
    const QString app = boundWebApp(webappname);
    if (app.isEmpty())
        return false;
    return WebAppSettingsController::instance()->clearPreferences(app);
}

QString WebAppPreference::getWgtPreferenceKey(const QString &webappname, int index)
{
    const QString app = boundWebApp(webappname);
    if (app.isEmpty())
        return QString();
    return WebAppSettingsController::instance()->preferenceKey(app, index);
}
