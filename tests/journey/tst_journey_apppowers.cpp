#include "tests/journey/JourneyFixture.h"
#include "tests/journey/PhoneJourney.h"

#include "tests/common/HttpFixture.h"
#include "runtime/WebAppSettingsController.h"
#include "views/TorvalineMessageBox.h"
#include "workbench/TorvalineControlPanel.h"

#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using namespace PhoneJourney;

namespace {

// What a page sees of the platform: the objects and the dialog-box script.
const char *const kPowersScript = "typeof widget + ',' + typeof objWebAppPref + ',' + typeof gdialogobj + ',' "
                                  "+ typeof generateDialogBox";
const QString kAllPowers = QStringLiteral("object,object,object,function");
const QString kNoPowers = QStringLiteral("undefined,undefined,undefined,undefined");

// A platform app whose start page logs in to its server with a form.
QString writeLoginApp(const QString &folder, const QUrl &server)
{
    return writePlatformApp(
        folder, "PowersApp", "1.0",
        pageOf("<form method=\"post\" action=\"" + server.resolved(QUrl(QStringLiteral("/login"))).toEncoded() + "\">\n"
               "<input id=\"user\" type=\"text\" name=\"user\" style=\"display:block;width:120px;height:24px\">\n"
               "<input id=\"pass\" type=\"password\" name=\"pass\" style=\"display:block;width:120px;height:24px\">\n"
               "<button id=\"login\" type=\"submit\" style=\"display:block;height:28px\">Log in</button>\n"
               "</form>\n"));
}

} // namespace

// The platform's objects and the app's saved login belong to the app's own
// pages. A server's answer to the app's login form, shown in the app's view,
// gets neither: no `widget`, no "objWebAppPref", no dialog or location
// object, and its login fields stay empty although the login was saved.
// Back on the app's page everything is there again. Whatever app a page
// names, "objWebAppPref" reaches only the open app's preferences.
class tst_JourneyAppPowers : public QObject
{
    Q_OBJECT

private slots:
    void serverPagesGetNoPowers();
};

void tst_JourneyAppPowers::serverPagesGetNoPowers()
{
    HttpFixture server;
    QVERIFY(server.listen());
    const QByteArray answer = "<html><head><title>answer</title><script>var seen = " + QByteArray(kPowersScript)
                              + ";</script></head><body>"
                                "<input id=\"user\" type=\"text\"><input id=\"pass\" type=\"password\">"
                                "</body></html>";
    server.setResponse("/login", answer);
    QTemporaryDir folder;
    JourneyFixture program;
    QVERIFY(program.start());
    QVERIFY(program.waitForPage());
    QVERIFY(program.openApp(writeLoginApp(folder.filePath(QStringLiteral("app")), server.url())));

    // The app's page has the platform, and its preferences only.
    QCOMPARE(program.evaluate(QLatin1String(kPowersScript)).toString(), kAllPowers);
    // A call naming another app touches no app's preferences.
    QVERIFY(!program.evaluate(QStringLiteral("objWebAppPref.setWgtPreference('CookieApp', 'planted', 'x')")).toBool());
    QVERIFY(program.evaluate(QStringLiteral("objWebAppPref.setWgtPreference(widget.name, 'planted', 'x')")).toBool());
    WebAppSettingsController *settings = WebAppSettingsController::instance();
    QVERIFY(settings->preferences(QStringLiteral("CookieApp")).isEmpty());
    QCOMPARE(settings->preference(settings->currentAppKey(), QStringLiteral("planted")), QStringLiteral("x"));

    // The user logs in and saves the login.
    program.evaluate(QStringLiteral("for (var f of [['user', 'ann'], ['pass', 'secret']]) {"
                                    "  var e = document.getElementById(f[0]); e.setAttribute('value', f[1]);"
                                    "  e.value = f[1]; }"));
    QString question;
    whenBoxShows(program, [&](TorvalineMessageBox *box) {
        question = boxTitle(box);
        clickBoxButton(box, "m_pushButtonLeft");
    });
    program.markPage();
    QVERIFY(activateElement(program, QStringLiteral("login")));
    QVERIFY(program.waitForPage());
    QCOMPARE(pageTitle(program), QStringLiteral("answer"));
    QTRY_COMPARE(question, QStringLiteral("save password"));
    QTRY_VERIFY(settings->hasLoginInfo(settings->currentAppKey()));
    QCOMPARE(server.requestsFor("/login").size(), 1);

    // The server's page, in the app's view, has none of the app's powers.
    QCOMPARE(program.evaluate(QStringLiteral("seen")).toString(), kNoPowers);
    QCOMPARE(program.evaluate(QLatin1String(kPowersScript)).toString(), kNoPowers);

    // Loaded again, now that a login is saved, its fields stay empty.
    program.markPage();
    QTest::mouseClick(program.panel()->refreshButton, Qt::LeftButton);
    QVERIFY(program.waitForPage());
    QCOMPARE(pageTitle(program), QStringLiteral("answer"));
    QCOMPARE(program.evaluate(QStringLiteral("seen")).toString(), kNoPowers);
    QCOMPARE(program.evaluate(QStringLiteral("document.getElementById('user').value + '|' + "
                                             "document.getElementById('pass').value")).toString(),
             QStringLiteral("|"));
    // Its form was not taken for the app's login either.
    QCOMPARE(settings->loginInfo(settings->currentAppKey()).password, QStringLiteral("secret"));

    // Back on the app's page: the platform and the saved login are there.
    QVERIFY(goBack(program));
    QCOMPARE(pageTitle(program), QStringLiteral("index"));
    QCOMPARE(program.evaluate(QLatin1String(kPowersScript)).toString(), kAllPowers);
    QCOMPARE(program.evaluate(QStringLiteral("document.getElementById('user').getAttribute('value') + '|' + "
                                             "document.getElementById('pass').getAttribute('value')")).toString(),
             QStringLiteral("ann|secret"));
}

JOURNEY_MAIN(tst_JourneyAppPowers)
#include "tst_journey_apppowers.moc"
