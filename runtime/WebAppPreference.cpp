/*
 * Lets page script reach the stored preferences of one app. Each slot first turns the name the
 * page gives into the storage key through boundWebApp(), and goes on to the shared settings
 * controller only when that key is not empty. The name and key are fixed at construction, so
 * opening another app does not redirect an existing object.
 */
#include "runtime/WebAppPreference.h"

#include "core/Log.h"

#include "runtime/WebAppSettingsController.h"

WebAppPreference::WebAppPreference(const QString &name, const QString &key, QObject *parent)
    : QObject(parent)
    , m_name(name)
    , m_key(key)
{
    WriteLog(4, "WebAppPreference", "Constructing..\n");
}

WebAppPreference::~WebAppPreference()
{
    WriteLog(4, "WebAppPreference", "Destructing...\n");
}

// The comparison is exact, including case. An empty result also covers an object built with an
// empty key, so callers need just one test.
QString WebAppPreference::boundWebApp(const QString &webappname) const
{
    // A page names its own app (widget.name); a call naming another app
    // touches nothing.
    return !webappname.isEmpty() && webappname == m_name ? m_key : QString();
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

// The index is passed on unchecked; its range is left to the controller's database.
QString WebAppPreference::getWgtPreferenceKey(const QString &webappname, int index)
{
    const QString app = boundWebApp(webappname);
    if (app.isEmpty())
        return QString();
    return WebAppSettingsController::instance()->preferenceKey(app, index);
}
