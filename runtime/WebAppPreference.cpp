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
    // Pages name the app themselves; any page could name another app, so
    // the name only has to be given, and the open app is what is used.
    return webappname.isEmpty() ? QString() : currentWidgetName();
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
