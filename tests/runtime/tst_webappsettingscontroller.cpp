/*
 * Checks the questions WebAppSettingsController asks about saved logins, what WebAppPreference
 * refuses, and how a key is derived from an app's name and source. The login tests are tables:
 * each row gives the state before, the button to press, the question expected and the state after.
 * store() puts the first state in place, ScriptedDialogs supplies the button and records what was
 * asked, and the result is read back from the controller. That controller is one shared instance,
 * so tests that store rows take a new name from uniqueApp().
 */
#include "runtime/WebAppPreference.h"
#include "runtime/WebAppSettingsController.h"

#include "core/Platform.h"
#include "core/WebAppManager.h"
#include "widgets/ScriptedDialogs.h"

#include <QFile>
#include <QtTest>

// Lets a LoginInfo travel through QVariant, which the data tables and QFETCH need.
Q_DECLARE_METATYPE(LoginInfo)

namespace {

// Builds one of three states, told apart by webappname: empty means no row, anything else means a
// row exists. login("ann", "one") and login("", "", true) both get the placeholder, while
// login("", "") gets an empty name. The placeholder is never compared as it stands; store() and
// the tests put the real app name in its place.
LoginInfo login(const QString &user, const QString &password, bool never = false)
{
    LoginInfo info;
    info.webappname = user.isEmpty() && password.isEmpty() && !never ? QString() : QStringLiteral("placeholder");
    info.username = user;
    info.password = password;
    info.isblacklisted = never;
    return info;
}

// Ignore is the button that means never. The question about replacing has no such choice.
const QMessageBox::StandardButtons kSaveButtons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Ignore;
const QMessageBox::StandardButtons kReplaceButtons = QMessageBox::Yes | QMessageBox::No;
const QString kSaveText = QStringLiteral("Would you like to save this password?");
const QString kReplaceText = QStringLiteral("Would you like to replace the currently saved password?");

} // namespace

// The saved-login states (nothing, saved, never) driven through the phone's
// message box seam.
class tst_WebAppSettingsController : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void askSavePassword_data();
    void askSavePassword();
    void askClearPassword_data();
    void askClearPassword();
    void preferenceObjectRefusesEmptyNamesAndKeys();
    void rowsOfTheNameAloneGoToTheFirstAppOfThatName();
    void addressAppIsKnownByItsOrigin_data();
    void addressAppIsKnownByItsOrigin();

private:
    QString uniqueApp();
    void store(const QString &app, const LoginInfo &state);

    int m_apps = 0;
};

void tst_WebAppSettingsController::initTestCase()
{
    // Each run starts from an empty file in the test's private data folder.
    QFile::remove(Platform::dataFolder() + QStringLiteral("webappsettings.db"));
    // The first call creates the file, so it has to come after the removal; the next line confirms
    // it.
    WebAppSettingsController::instance();
    QVERIFY(QFile::exists(Platform::dataFolder() + QStringLiteral("webappsettings.db")));
}

QString tst_WebAppSettingsController::uniqueApp()
{
    return QStringLiteral("App %1").arg(++m_apps);
}

// A state without a name stands for nothing saved, so no row is written. A failed save ends this
// helper only, not the test that called it.
void tst_WebAppSettingsController::store(const QString &app, const LoginInfo &state)
{
    if (state.webappname.isEmpty())
        return;
    LoginInfo info = state;
    info.webappname = app;
    QVERIFY(WebAppSettingsController::instance()->saveLoginInfo(info));
}

void tst_WebAppSettingsController::askSavePassword_data()
{
    QTest::addColumn<LoginInfo>("before");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    // Buttons are carried as int and cast back in the test.
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("askedText");     // empty: no question
    QTest::addColumn<int>("askedButtons");
    QTest::addColumn<LoginInfo>("after");

    const LoginInfo nothing = login(QString(), QString());
    const LoginInfo saved = login(QStringLiteral("ann"), QStringLiteral("one"));
    // The never mark is a row of its own with empty user and password, not the absence of a row.
    const LoginInfo never = login(QString(), QString(), true);
    const QString ann = QStringLiteral("ann");

    QTest::newRow("nothing saved, Yes saves")
        << nothing << ann << QStringLiteral("one") << int(QMessageBox::Yes) << kSaveText << int(kSaveButtons) << saved;
    QTest::newRow("nothing saved, No keeps nothing")
        << nothing << ann << QStringLiteral("one") << int(QMessageBox::No) << kSaveText << int(kSaveButtons) << nothing;
    QTest::newRow("nothing saved, Never marks the app")
        << nothing << ann << QStringLiteral("one") << int(QMessageBox::Ignore) << kSaveText << int(kSaveButtons)
        << never;
    // NoButton stands for a box that closed without an answer. It must count as No, not as never,
    // so the app can be asked about again.
    QTest::newRow("box taken down keeps nothing")
        << nothing << ann << QStringLiteral("one") << int(QMessageBox::NoButton) << kSaveText << int(kSaveButtons)
        << nothing;
    // Yes is queued although no box is expected; an unwanted question would therefore show up as a
    // recorded request.
    QTest::newRow("same login again asks nothing")
        << saved << ann << QStringLiteral("one") << int(QMessageBox::Yes) << QString() << 0 << saved;
    QTest::newRow("new password, Yes replaces")
        << saved << ann << QStringLiteral("two") << int(QMessageBox::Yes) << kReplaceText << int(kReplaceButtons)
        << login(ann, QStringLiteral("two"));
    // A different user name is enough to bring up the replace question, even with an unchanged
    // password.
    QTest::newRow("new user, No keeps the old one")
        << saved << QStringLiteral("bob") << QStringLiteral("one") << int(QMessageBox::No) << kReplaceText
        << int(kReplaceButtons) << saved;
    // The mark holds against a complete new login: nothing is asked and the row stays as it was.
    QTest::newRow("never asks nothing")
        << never << ann << QStringLiteral("one") << int(QMessageBox::Yes) << QString() << 0 << never;
    QTest::newRow("empty user asks nothing")
        << nothing << QString() << QStringLiteral("one") << int(QMessageBox::Yes) << QString() << 0 << nothing;
    // An empty password must neither ask nor wipe the login that is already saved.
    QTest::newRow("empty password asks nothing")
        << saved << ann << QString() << int(QMessageBox::Yes) << QString() << 0 << saved;
}

void tst_WebAppSettingsController::askSavePassword()
{
    QFETCH(LoginInfo, before);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(int, answer);
    QFETCH(QString, askedText);
    QFETCH(int, askedButtons);
    QFETCH(LoginInfo, after);

    const QString app = uniqueApp();
    store(app, before);

    ScriptedDialogs dialogs;
    // The answer has to be queued before the call, because askSavePassword() has already asked and
    // acted on it by the time it returns.
    dialogs.pushButton(QMessageBox::StandardButton(answer));
    WebAppSettingsController::instance()->askSavePassword(app, user, password);

    if (askedText.isEmpty()) {
        QVERIFY(dialogs.requests().isEmpty());
    } else {
        QCOMPARE(dialogs.requests().size(), 1);
        QCOMPARE(dialogs.requests().first().title, QStringLiteral("save password"));
        QCOMPARE(dialogs.requests().first().text, askedText);
        QCOMPARE(int(dialogs.requests().first().buttons), askedButtons);
    }

    const LoginInfo stored = WebAppSettingsController::instance()->loginInfo(app);
    // Only whether after.webappname is empty matters here. For "nothing saved, Yes saves" it holds
    // the placeholder, and the stored name must be the app's own; for "No keeps nothing" both
    // sides are empty.
    QCOMPARE(stored.webappname, after.webappname.isEmpty() ? QString() : app);
    QCOMPARE(stored.username, after.username);
    QCOMPARE(stored.password, after.password);
    QCOMPARE(stored.isblacklisted, after.isblacklisted);
    // The never mark counts as login info too, so this is true for each row that leaves something
    // stored.
    QCOMPARE(WebAppSettingsController::instance()->hasLoginInfo(app), !after.webappname.isEmpty());
}

void tst_WebAppSettingsController::askClearPassword_data()
{
    QTest::addColumn<LoginInfo>("before");
    QTest::addColumn<int>("answer");
    // Doubles as the expected return value: true when a row was really removed, not merely when
    // Yes was pressed.
    QTest::addColumn<bool>("cleared");

    QTest::newRow("Yes clears a saved login") << login(QStringLiteral("ann"), QStringLiteral("one"))
                                              << int(QMessageBox::Yes) << true;
    QTest::newRow("Yes clears the never mark") << login(QString(), QString(), true) << int(QMessageBox::Yes) << true;
    QTest::newRow("No keeps it") << login(QStringLiteral("ann"), QStringLiteral("one")) << int(QMessageBox::No)
                                 << false;
    QTest::newRow("box taken down keeps it") << login(QStringLiteral("ann"), QStringLiteral("one"))
                                             << int(QMessageBox::NoButton) << false;
    // The question is still asked, but with no row to remove the answer Yes reports false.
    QTest::newRow("Yes with nothing saved") << login(QString(), QString()) << int(QMessageBox::Yes) << false;
}

void tst_WebAppSettingsController::askClearPassword()
{
    QFETCH(LoginInfo, before);
    QFETCH(int, answer);
    QFETCH(bool, cleared);

    const QString app = uniqueApp();
    store(app, before);

    ScriptedDialogs dialogs;
    dialogs.pushButton(QMessageBox::StandardButton(answer));
    QCOMPARE(WebAppSettingsController::instance()->askClearPassword(app), cleared);
    QCOMPARE(dialogs.requests().size(), 1);
    QCOMPARE(dialogs.requests().first().title, QStringLiteral("clear password"));
    QCOMPARE(dialogs.requests().first().text, QStringLiteral("Clear saved password on %1?").arg(app));
    QCOMPARE(dialogs.requests().first().buttons, QMessageBox::Yes | QMessageBox::No);
    // A row remains if there was one and it was not cleared. With nothing saved before, the first
    // half is already false, whatever the answer.
    QCOMPARE(WebAppSettingsController::instance()->hasLoginInfo(app), !before.webappname.isEmpty() && !cleared);
}

void tst_WebAppSettingsController::preferenceObjectRefusesEmptyNamesAndKeys()
{
    const QString app = uniqueApp();
    // The key carries a source and so differs from the bare name, which lets the checks below tell
    // where a row was filed.
    const QString key = WebAppSettingsController::appKey(app, QStringLiteral("/apps/one/config.xml"));
    WebAppPreference object(app, key);
    WebAppPreference *preference = &object;

    QVERIFY(!preference->setWgtPreference(QString(), QStringLiteral("k"), QStringLiteral("v")));
    QVERIFY(!preference->setWgtPreference(app, QString(), QStringLiteral("v")));
    QVERIFY(preference->getWgtPreference(QString(), QStringLiteral("k")).isNull());
    QVERIFY(preference->getWgtPreference(app, QString()).isNull());
    QVERIFY(!preference->removeWgtPreference(QString(), QStringLiteral("k")));
    QVERIFY(!preference->removeWgtPreference(app, QString()));
    QVERIFY(!preference->clearWgtPreference(QString()));
    QVERIFY(preference->getWgtPreferenceKey(QString(), 0).isNull());
    // None of the refused calls may have left a row under the app's key.
    QVERIFY(WebAppSettingsController::instance()->preferences(key).isEmpty());

    // An empty value is allowed, unlike an empty name or key. The page passes the name, and the
    // object files the row under its own key, so the listing for the bare name stays empty.
    QVERIFY(preference->setWgtPreference(app, QStringLiteral("k"), QString()));
    QCOMPARE(WebAppSettingsController::instance()->preferences(key),
             (QMap<QString, QString>{{QStringLiteral("k"), QString()}}));
    QVERIFY(WebAppSettingsController::instance()->preferences(app).isEmpty());

    // An app without a name has no preferences to reach.
    WebAppPreference nameless{QString(), QString()};
    // The caller passes a valid name here; it is the object's own empty name that makes both calls
    // fail.
    QVERIFY(!nameless.setWgtPreference(app, QStringLiteral("k"), QStringLiteral("v")));
    QVERIFY(nameless.getWgtPreference(app, QStringLiteral("k")).isNull());
}

// Rows an earlier version kept under the name alone belong to the first app
// of that name that asks for its key, login and preferences alike; another
// folder declaring the name finds none, and a key names its app whatever
// the name holds.
void tst_WebAppSettingsController::rowsOfTheNameAloneGoToTheFirstAppOfThatName()
{
    WebAppSettingsController *settings = WebAppSettingsController::instance();
    // The line break checks that appName() can still take the name back out of the key, whatever
    // characters it contains.
    const QString name = uniqueApp() + QStringLiteral("\nwith a line break");
    QVERIFY(settings->saveLoginInfo({name, QStringLiteral("ann"), QStringLiteral("pw"), false}));
    QVERIFY(settings->setPreference(name, QStringLiteral("theme"), QStringLiteral("dark")));
    QVERIFY(settings->setPreference(name, QStringLiteral("size"), QStringLiteral("big")));

    WebAppManager app;
    app.setWebAppInfo({name});
    // The open app's name and manifest path together decide currentAppKey(), so both are set
    // before it is asked.
    app.setManifestPath(QStringLiteral("/apps/first/config.xml"));
    const QString first = settings->currentAppKey();
    QCOMPARE(first, WebAppSettingsController::appKey(name, QStringLiteral("/apps/first/config.xml")));
    QCOMPARE(WebAppSettingsController::appName(first), name);
    QCOMPARE(settings->loginInfo(first).password, QStringLiteral("pw"));
    QCOMPARE(settings->preferences(first),
             (QMap<QString, QString>{{QStringLiteral("size"), QStringLiteral("big")}, {QStringLiteral("theme"), QStringLiteral("dark")}}));
    // The rows were moved, not copied. Anything left under the bare name could be claimed again by
    // the second folder below.
    QVERIFY(!settings->hasLoginInfo(name));
    QVERIFY(settings->preferences(name).isEmpty());

    // Same name, other folder: the key changes, and the login and preferences of the first folder
    // must not follow.
    app.setManifestPath(QStringLiteral("/apps/second/config.xml"));
    const QString second = settings->currentAppKey();
    QVERIFY(second != first);
    QVERIFY(!settings->hasLoginInfo(second));
    QVERIFY(settings->preferences(second).isEmpty());
}

// Two addresses belong to one app if scheme, host and port agree. Path, query and fragment do not
// count.
void tst_WebAppSettingsController::addressAppIsKnownByItsOrigin_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<bool>("same");

    QTest::newRow("another page of the origin") << "http://127.0.0.1:8000/index.html"
                                                << "http://127.0.0.1:8000/sub/other.html?x=1#y" << true;
    // Two differences at once that must not matter: upper case in the host, and port 80 written
    // out where http implies it.
    QTest::newRow("the default port spelt out") << "http://Example.com/a.html" << "http://example.com:80/b.html"
                                                << true;
    QTest::newRow("https default port") << "https://example.com/" << "https://example.com:443/x" << true;
    QTest::newRow("another port") << "http://127.0.0.1:8000/index.html" << "http://127.0.0.1:8001/index.html"
                                  << false;
    QTest::newRow("another host") << "http://127.0.0.1:8000/index.html" << "http://localhost:8000/index.html"
                                  << false;
    QTest::newRow("another scheme") << "http://example.com/" << "https://example.com/" << false;
}

void tst_WebAppSettingsController::addressAppIsKnownByItsOrigin()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(bool, same);
    const QString name = QStringLiteral("Shared config");
    // The name is the same on both sides, so only the source can make the keys differ. Comparing
    // the keys with each other leaves their exact format open.
    QCOMPARE(WebAppSettingsController::appKey(name, WebAppSettingsController::appSource(first))
                 == WebAppSettingsController::appKey(name, WebAppSettingsController::appSource(second)),
             same);
}

QTEST_MAIN(tst_WebAppSettingsController)
#include "tst_webappsettingscontroller.moc"
