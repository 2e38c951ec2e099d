/*
 * Loads small pages into a touch web-app view and checks what the view hands them: script objects
 * describing the app, saved preferences, a dialog function, a style sheet and a saved login. Each
 * test gets a new view and screen from init(), sets the app's details or saved data, loads HTML
 * under some address, and reads the outcome back by running script in the page. The address
 * decides the result: kAppPage shares host and port with the manifest path and gets everything,
 * other sites get nothing. Preferences and logins go through the WebAppSettingsController
 * instance, which init() does not reset.
 */
#include "tests/views/PageViewFixture.h"

#include "core/Platform.h"
#include "widgets/ScriptedDialogs.h"
#include "device/QTorvalineEvent.h"
#include "runtime/WebAppSettingsController.h"
#include "views/SimWebAppViewTouchAndType.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// The result passes through QVariant, so undefined comes back as an empty string. Checks that must
// tell a missing value from an empty one use typeof or join the value to other text.
QString evaluate(QWebView *view, const QString &script)
{
    return view->page()->mainFrame()->evaluateJavaScript(script).toString();
}

// Makes missing parent folders first, since QFile does not. A failed open marks the test as failed
// but returns only from this helper, not from its caller.
void writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

const QUrl kAppPage(QStringLiteral("http://app.example/page.html"));

} // namespace

// The web-app view as the touch phones show it.
class tst_SimWebAppView : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void widgetObjectKeepsValues();
    void savedPreferenceOverridesDeclared();
    void missingPlatformFilesAreReported();
    void dialogBoxGetsTheLinkAsItIs();
    void savedLoginIsFilled_data();
    void savedLoginIsFilled();
    void pagesOfOtherSitesGetNothing_data();
    void pagesOfOtherSitesGetNothing();

private:
    void setWebApp(const QString &name);
    // Loads html as a page of the app's own site.
    bool loadAppPage(const QString &html) { return loadHtml(m_view, html, kAppPage); }

    // Lives as long as the test object, so all tests share one folder; init() writes both files
    // again because one test deletes them.
    QTemporaryDir m_programFolder;
    ScriptedDialogs *m_dialogs = nullptr;
    PageViewScreen *m_screen = nullptr;
    SimWebAppViewTouchAndType *m_view = nullptr;
};

void tst_SimWebAppView::init()
{
    QVERIFY(m_programFolder.isValid());
    Platform::setProgramFolder(m_programFolder.path());
    writeFile(m_programFolder.path() + "/platformservices/api/vesk/dialog_box.js",
              "function generateDialogBox(text) { window.dialogText = text; }");
    writeFile(m_programFolder.path() + "/platformservices/api/vesk/dialog_box.css",
              "body { background: url(images/bg.png); }");
    m_dialogs = new ScriptedDialogs;
    m_screen = new PageViewScreen(QStringLiteral("240x320"), QStringLiteral("Touch and Type"));
    m_screen->webApp().setManifestPath(QStringLiteral("http://app.example/start.html"));
    m_view = new SimWebAppViewTouchAndType(0, 0);
    m_screen->setView(m_view);
    // Clearing the window object drops whatever was added to it, so the APIs must be injected
    // again each time, before the page's own scripts run.
    connect(m_view->page()->mainFrame(), &QWebFrame::javaScriptWindowObjectCleared, m_view,
            &SimWebView::injectApis);
}

void tst_SimWebAppView::cleanup()
{
    delete m_view;
    delete m_screen;
    delete m_dialogs;
}

void tst_SimWebAppView::setWebApp(const QString &name)
{
    QStringList info;
    // Assigning by index needs an existing entry, so the list is first filled with empty strings
    // up to InfoCount.
    for (int i = 0; i < WebAppManager::InfoCount; ++i)
        info << QString();
    info[WebAppManager::InfoName] = name;
    info[WebAppManager::InfoShortName] = QStringLiteral(" short ");
    info[WebAppManager::InfoAuthor] = QStringLiteral("  Ann O'Neil  ");
    info[WebAppManager::InfoDescription] = QStringLiteral("\tline one\nline \"two\" ");
    m_screen->webApp().setWebAppInfo(info);
}

// Quotes and line breaks could break a script string if pasted in raw, so exact equality shows
// that they arrive whole. Outer white space stays in the short name but is trimmed from author and
// description: "  Ann O'Neil  " arrives as "Ann O'Neil", while " short " is unchanged.
void tst_SimWebAppView::widgetObjectKeepsValues()
{
    setWebApp(QStringLiteral("Bob's app"));
    QVERIFY(loadAppPage(QStringLiteral("<p>x</p>")));
    QCOMPARE(evaluate(m_view, "widget.name"), QStringLiteral("Bob's app"));
    QCOMPARE(evaluate(m_view, "widget.shortName"), QStringLiteral(" short "));
    QCOMPARE(evaluate(m_view, "widget.author"), QStringLiteral("Ann O'Neil"));
    QCOMPARE(evaluate(m_view, "widget.description"), QStringLiteral("line one\nline \"two\""));
    QCOMPARE(evaluate(m_view, "typeof objWebAppPref"), QStringLiteral("object"));
}

// Two preferences are declared but only colour is saved, so colour reads "it's blue" instead of
// "red" and size falls back to the declared "big".
void tst_SimWebAppView::savedPreferenceOverridesDeclared()
{
    setWebApp(QStringLiteral("prefs"));
    m_screen->webApp().setWidgetPreferences({{QStringLiteral("colour"), QStringLiteral("red")},
                                            {QStringLiteral("size"), QStringLiteral("big")}});
    WebAppSettingsController *settings = WebAppSettingsController::instance();
    QVERIFY(settings->setPreference(settings->currentAppKey(), QStringLiteral("colour"), QStringLiteral("it's blue")));
    QVERIFY(loadAppPage(QStringLiteral("<p>x</p>")));
    QCOMPARE(evaluate(m_view, "widget.preferences.colour"), QStringLiteral("it's blue"));
    QCOMPARE(evaluate(m_view, "widget.preferences.size"), QStringLiteral("big"));
    // The controller outlives this test, so the saved colour is taken out again.
    settings->clearPreferences(settings->currentAppKey());
}

void tst_SimWebAppView::missingPlatformFilesAreReported()
{
    QFile::remove(m_programFolder.path() + "/platformservices/api/vesk/dialog_box.js");
    QFile::remove(m_programFolder.path() + "/platformservices/api/vesk/dialog_box.css");
    m_dialogs->clear();
    QVERIFY(loadAppPage(QStringLiteral("<p>x</p>")));
    // The window object is cleared when script first runs in the page.
    evaluate(m_view, QStringLiteral("1"));
    QStringList texts;
    for (const DialogRequest &request : m_dialogs->requests())
        texts << request.title + ": " + request.text;
    QVERIFY2(texts.contains(QStringLiteral("Message: Unable to open js files!")), qPrintable(texts.join('|')));
    QVERIFY2(texts.contains(QStringLiteral("Message: Unable to open css file")), qPrintable(texts.join('|')));
}

void tst_SimWebAppView::dialogBoxGetsTheLinkAsItIs()
{
    QVERIFY(loadAppPage(QStringLiteral("<p>x</p>")));
    // Pasted raw into a script string, the apostrophe could end it and the backslash before b
    // would make a backspace, so the link must be escaped to arrive unchanged.
    const QString link = QStringLiteral("mailto:o'neil@example.com?subject=a\\b");
    m_view->callShowDialogBox(link);
    QCOMPARE(evaluate(m_view, "window.dialogText"), link);
    QVERIFY(m_view->settings()->userStyleSheetUrl().toString().startsWith(
        QLatin1String("data:text/css;charset=utf-8;base64,")));
    // Base64 has no commas, so everything after the first comma is the encoded style sheet.
    const QByteArray style = QByteArray::fromBase64(
        m_view->settings()->userStyleSheetUrl().toString().section(QLatin1Char(','), 1).toLatin1());
    // A data: address has no folder to resolve images/bg.png against, so the sheet must carry the
    // full path.
    QVERIFY2(style.contains((m_programFolder.path() + "/platformservices/api/vesk/images/bg.png").toUtf8()),
             style.constData());
}

void tst_SimWebAppView::savedLoginIsFilled_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::newRow("text and password fields") << "<input type=text><input type=password>" << "ann" << "secret";
    QTest::newRow("untyped user field") << "<input><input type=password>" << "ann" << "secret";
    // Without a password field nothing is filled, and even the text field stays empty.
    QTest::newRow("no password field") << "<input type=text>" << "" << "";
}

void tst_SimWebAppView::savedLoginIsFilled()
{
    QFETCH(QString, html);
    QFETCH(QString, user);
    QFETCH(QString, password);
    setWebApp(QStringLiteral("login app"));
    LoginInfo login;
    login.webappname = WebAppSettingsController::instance()->currentAppKey();
    login.username = QStringLiteral("ann");
    login.password = QStringLiteral("secret");
    QVERIFY(WebAppSettingsController::instance()->saveLoginInfo(login));
    QVERIFY(loadAppPage(html));

    // The reload event fills it as the end of a load does.
    QTorvalineEvent reload(EventViewReload);
    QCOMPARE(QCoreApplication::sendEvent(m_view, &reload), false);
    QCOMPARE(evaluate(m_view, "String(document.querySelector('input').getAttribute('value') || '')"), user);
    // The fallback object answers '' where the page has no password field, so the script does not
    // throw on null.
    QCOMPARE(evaluate(m_view, "String((document.querySelector('input[type=password]') || {getAttribute: function() "
                              "{ return ''; }}).getAttribute('value') || '')"),
             password);
}

void tst_SimWebAppView::pagesOfOtherSitesGetNothing_data()
{
    QTest::addColumn<QUrl>("page");
    QTest::newRow("another site") << QUrl(QStringLiteral("http://other.example/login"));
    // Host and port count together, so the app's own host on 8080 is still a foreign site.
    QTest::newRow("the app's host on another port") << QUrl(QStringLiteral("http://app.example:8080/page.html"));
    QTest::newRow("a local file") << QUrl(QStringLiteral("file:///tmp/page.html"));
    QTest::newRow("no address") << QUrl();
}

void tst_SimWebAppView::pagesOfOtherSitesGetNothing()
{
    QFETCH(QUrl, page);
    setWebApp(QStringLiteral("guarded app"));
    LoginInfo login;
    login.webappname = WebAppSettingsController::instance()->currentAppKey();
    login.username = QStringLiteral("ann");
    login.password = QStringLiteral("secret");
    QVERIFY(WebAppSettingsController::instance()->saveLoginInfo(login));
    const QString html = QStringLiteral("<input type=text><input type=password>");
    // (The location object comes only with a configuration that supports it.)
    const char *powers = "typeof widget + typeof objWebAppPref + typeof generateDialogBox";
    // An attribute never set reads as null, and null + '|' + null gives "null|null", which differs
    // from a field filled with empty text.
    const char *filled = "document.querySelector('input').getAttribute('value') + '|' + "
                         "document.querySelector('input[type=password]').getAttribute('value')";

    QVERIFY(loadHtml(m_view, html, page));
    QCOMPARE(evaluate(m_view, powers), QStringLiteral("undefinedundefinedundefined"));
    // The style sheet belongs to the view's settings, not to the page, so it needs its own check.
    QVERIFY(m_view->settings()->userStyleSheetUrl().isEmpty());
    QTorvalineEvent reload(EventViewReload);
    QCoreApplication::sendEvent(m_view, &reload);
    QCOMPARE(evaluate(m_view, filled), QStringLiteral("null|null"));

    // The app's own page has it all again.
    QVERIFY(loadAppPage(html));
    QCOMPARE(evaluate(m_view, powers), QStringLiteral("objectobjectfunction"));
    QVERIFY(!m_view->settings()->userStyleSheetUrl().isEmpty());
    QCoreApplication::sendEvent(m_view, &reload);
    QCOMPARE(evaluate(m_view, filled), QStringLiteral("ann|secret"));
}

QTEST_MAIN(tst_SimWebAppView)
#include "tst_simwebappview.moc"
