#include "runtime/WebAppPreference.h"

#include "core/Log.h"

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

bool WebAppPreference::setWgtPreference(const QString &webappname, const QString &key, const QString &value)
{
    if (webappname.isEmpty() || key.isEmpty())
        return false;
    return WebAppSettingsController::instance()->setPreference(webappname, key, value);
}

QString WebAppPreference::getWgtPreference(const QString &webappname, const QString &key)
{
    if (webappname.isEmpty() || key.isEmpty())
        return QString();
    return WebAppSettingsController::instance()->preference(webappname, key);
}

bool WebAppPreference::removeWgtPreference(const QString &webappname, const QString &key)
{
    if (webappname.isEmpty() || key.isEmpty())
        return false;
    return WebAppSettingsController::instance()->removePreference(webappname, key);
}

bool WebAppPreference::clearWgtPreference(const QString &webappname)
{
    if (webappname.isEmpty())
        return false;
    return WebAppSettingsController::instance()->clearPreferences(webappname);
}

QString WebAppPreference::getWgtPreferenceKey(const QString &webappname, int index)
{
    if (webappname.isEmpty())
        return QString();
    return WebAppSettingsController::instance()->preferenceKey(webappname, index);
}
