/*
 * Keeps saved logins and preferences per app, in a database that a single shared controller owns.
 * An app is identified by a key made of its declared name and its source, so apps of the same name
 * from different places stay apart. currentAppKey() builds that key for the open app and moves
 * rows stored under the bare name to it. The other methods take such a key as webappname and pass
 * it to the database, with a prompt first where the user has to agree.
 */
#include "runtime/WebAppSettingsController.h"

#include "core/PhonePrompt.h"
#include "runtime/WebAppSettingsDatabase.h"

#include "core/Log.h"
#include "core/Platform.h"
#include "core/WebAppManager.h"

#include <QFileInfo>
#include <QUrl>

namespace {

const char *const kTag = "WebAppSettingsController";
// Between the name and the source in a key. The source is percent-encoded,
// so it holds none: the last one splits any key in one way only.
const QChar kKeySeparator = QLatin1Char('\n');

WebAppSettingsController *s_instance = nullptr;

} // namespace

// Created on first use. The destructor clears the pointer, so a call after deletion builds a new
// controller instead of returning a dangling one.
WebAppSettingsController *WebAppSettingsController::instance()
{
    if (!s_instance)
        s_instance = new WebAppSettingsController;
    return s_instance;
}

WebAppSettingsController::WebAppSettingsController()
    : m_database(std::make_unique<WebAppSettingsDatabase>(Platform::dataFolder()))
{
    WriteLog(4, kTag, "Constructing..\n");
}

WebAppSettingsController::~WebAppSettingsController()
{
    WriteLog(4, kTag, "Destructing...\n");
    if (s_instance == this)
        s_instance = nullptr;
}

// The name "Clock" with the source "/a b" gives "Clock", a line feed and "%2Fa%20b". A nameless
// app gets an empty key, which currentAppKey() does not adopt rows for and WebAppPreference
// refuses.
QString WebAppSettingsController::appKey(const QString &name, const QString &source)
{
    if (name.isEmpty())
        return QString();
    return name + kKeySeparator + QString::fromLatin1(QUrl::toPercentEncoding(source));
}

QString WebAppSettingsController::appSource(const QString &manifestPath)
{
    // An app from an address is its origin: all its pages are the one app,
    // and an app of another origin is another, whatever config it shares.
    const QUrl address(manifestPath);
    const QString scheme = address.scheme().toLower();
    const bool https = scheme == QLatin1String("https");
    if ((https || scheme == QLatin1String("http")) && !address.host().isEmpty()) {
        // The default port is written out so that both spellings of an origin give one key: https
        // on host "clock" ends in "clock:443" whether or not the address names the port.
        const int port = address.port(https ? 443 : 80);
        return scheme + QLatin1String("://") + address.host(QUrl::FullyEncoded) + QLatin1Char(':')
               + QString::number(port);
    }
    // canonicalFilePath() is empty for a file that does not exist, so such a path is kept as
    // given. For an existing file it resolves links, and two routes to one manifest share a key.
    const QFileInfo file(manifestPath);
    if (manifestPath.contains(QLatin1String("://")) || !file.exists())
        return manifestPath;
    return file.canonicalFilePath();
}

QString WebAppSettingsController::appName(const QString &key)
{
    // The name itself may contain a line feed, so the split is made at the last one. Text without
    // a separator is returned whole as the name.
    const int separator = key.lastIndexOf(kKeySeparator);
    return separator < 0 ? key : key.left(separator);
}

QString WebAppSettingsController::currentAppKey()
{
    const WebAppManager *app = WebAppManager::current();
    if (!app)
        return QString();
    const QString name = app->webAppInfo().value(WebAppManager::InfoName);
    const QString key = appKey(name, appSource(app->manifestPath()));
    // Adoption is tried once per key in the controller's lifetime. The key is noted before the
    // database call, so a call that adopts nothing is not repeated either.
    if (!key.isEmpty() && !m_adopted.contains(key)) {
        m_adopted.insert(key);
        if (m_database->adoptRows(name, key))
            WriteLog(1, kTag, "Saved login and preferences of %s now belong to %s\n", name, app->manifestPath());
    }
    return key;
}

bool WebAppSettingsController::hasLoginInfo(const QString &webappname) const
{
    return m_database->hasLoginInfo(webappname);
}

LoginInfo WebAppSettingsController::loginInfo(const QString &webappname) const
{
    return m_database->loginInfo(webappname);
}

bool WebAppSettingsController::saveLoginInfo(const LoginInfo &info)
{
    return m_database->saveLoginInfo(info.webappname, info.username, info.password, info.isblacklisted ? 1 : 0);
}

// Asks only when there is something new to store: a blacklisted app, an empty field or an
// unchanged login returns without a prompt. The same user name with a different password does
// prompt.
void WebAppSettingsController::askSavePassword(const QString &webappname, const QString &username,
                                               const QString &password)
{
    LoginInfo info = loginInfo(webappname);
    if (info.isblacklisted || username.isEmpty() || password.isEmpty())
        return;
    if (QString::localeAwareCompare(info.username, username) == 0
        && QString::localeAwareCompare(info.password, password) == 0)
        return;

    // saveLoginInfo() files the row under this field, so it is set to the key asked about,
    // whatever the lookup returned.
    info.webappname = webappname;
    const bool nothingSaved = info.username.isEmpty() && info.password.isEmpty();
    const QString text = nothingSaved ? tr("Would you like to save this password?")
                                      : tr("Would you like to replace the currently saved password?");
    // Ignore is offered only while nothing is saved, so blacklisting an app never happens over a
    // stored login.
    const QMessageBox::StandardButtons buttons =
        nothingSaved ? QMessageBox::Yes | QMessageBox::No | QMessageBox::Ignore : QMessageBox::Yes | QMessageBox::No;

    switch (PhonePrompt::ask(tr("save password"), text, buttons)) {
    case QMessageBox::Yes:
        info.username = username;
        info.password = password;
        info.isblacklisted = false;
        saveLoginInfo(info);
        break;
    case QMessageBox::Ignore:
        // Stored with an empty user name and password; the flag makes later calls return before
        // the prompt.
        info.isblacklisted = true;
        saveLoginInfo(info);
        break;
    // No stores nothing, so the same login is asked about again next time.
    default:
        break;
    }
}

// The prompt shows just the name part of the key, but the deletion uses the whole key, so an app
// of the same name from another source keeps its login. False means either that the user declined
// or that the database reported failure.
bool WebAppSettingsController::askClearPassword(const QString &webappname)
{
    const QMessageBox::StandardButton answer = PhonePrompt::ask(
        tr("clear password"), tr("Clear saved password on %1?").arg(appName(webappname)), QMessageBox::Yes | QMessageBox::No);
    if (answer != QMessageBox::Yes)
        return false;
    return m_database->deleteLoginInfo(webappname);
}

QMap<QString, QString> WebAppSettingsController::preferences(const QString &webappname) const
{
    return m_database->preferences(webappname);
}

// Like the other preference methods, this expects the full app key and does not check it;
// WebAppPreference filters empty keys before calling.
bool WebAppSettingsController::setPreference(const QString &webappname, const QString &key, const QString &value)
{
    return m_database->setPreference(webappname, key, value);
}

QString WebAppSettingsController::preference(const QString &webappname, const QString &key) const
{
    return m_database->preference(webappname, key);
}

bool WebAppSettingsController::removePreference(const QString &webappname, const QString &key)
{
    return m_database->removePreference(webappname, key);
}

bool WebAppSettingsController::clearPreferences(const QString &webappname)
{
    return m_database->clearPreferences(webappname);
}

QString WebAppSettingsController::preferenceKey(const QString &webappname, int index) const
{
    return m_database->preferenceKey(webappname, index);
}
