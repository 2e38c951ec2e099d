/*
 * Runs page script against widget.preferences in a QWebPage and checks the outcome from both
 * sides, in script and in the rows behind WebAppSettingsController. loadApp() makes an app the
 * open one, reads its saved rows, builds the object literal and puts a WebAppPreference on the
 * page; js() then evaluates script in that page. The controller and its file are shared by the
 * whole run, so init() hands each test a new page and an unused app name. Replacing a document
 * fires its unload handler, and the last tests depend on when that happens.
 */
#include "runtime/WebAppPreference.h"
#include "runtime/WebAppSettingsController.h"

#include "core/Platform.h"
#include "core/WebAppManager.h"

#include <QFile>
#include <QWebFrame>
#include <QWebPage>
#include <QtTest>

// widget.preferences driven from page script, built the way the web-app
// view builds it: the declared and saved pairs, then widgetobject.js pasted
// inside the object literal, with "objWebAppPref" added to the page.
class tst_WebAppPreference : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void storesThroughThePreferenceObject();
    void declaredPairsAndSavedPairs();
    void keysAndClear();
    void propertiesAreSavedOnUnload();
    void otherAppsAreOutOfReach();
    void replacedAppsPageKeepsItsPreferences();

private:
    // Where the open app's preferences are kept: the test's apps have a
    // name and no source.
    static QString keyOf(const QString &name) { return WebAppSettingsController::appKey(name, QString()); }
    // When not empty, declaredPairs must end in a comma, because the saved pairs and the text of
    // the object file follow it inside the same literal.
    void loadApp(const QString &name, const QString &declaredPairs);
    QVariant js(const QString &script);

    // Text of widgetobject.js, read once in initTestCase() and pasted by loadApp() as the tail of
    // the object literal.
    QString m_objectFile;
    // The open web app, whose preferences the page object reaches.
    WebAppManager m_openApp;
    QWebPage *m_page = nullptr;
    QString m_app;
    // Raised before use, so the first test works on "App 1". Rows stay in the shared file after a
    // test, and a new number keeps the next test from finding them.
    int m_apps = 0;
};

void tst_WebAppPreference::initTestCase()
{
    // Must happen before the controller is first used. The names start again at "App 1" in each
    // run, so rows left by an earlier run would turn up as saved pairs.
    QFile::remove(Platform::dataFolder() + QStringLiteral("webappsettings.db"));
    // KORDANE_SOURCE_DIR has to point at the source tree. If it is unset the path starts at
    // /resources, and the check on open() ends the run before any test.
    QFile file(qEnvironmentVariable("KORDANE_SOURCE_DIR")
               + QStringLiteral("/resources/files/platformservices/api/vesk/widgetobject.js"));
    QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
    m_objectFile = QString::fromUtf8(file.readAll());
}

void tst_WebAppPreference::init()
{
    m_page = new QWebPage;
    m_app = QStringLiteral("App %1").arg(++m_apps);
}

void tst_WebAppPreference::cleanup()
{
    delete m_page;
    m_page = nullptr;
}

// Blank document first, saved pairs second: setHtml() unloads the page that was open, and what its
// handler saves has to be in the store before the rows are read. The bridge object is added after
// setHtml() because a new document starts with a new window object.
void tst_WebAppPreference::loadApp(const QString &name, const QString &declaredPairs)
{
    m_openApp.setWebAppInfo({name});
    m_page->mainFrame()->setHtml(QStringLiteral("<html><body></body></html>"));
    QString savedPairs;
    const QMap<QString, QString> saved = WebAppSettingsController::instance()->preferences(keyOf(name));
    for (auto it = saved.cbegin(); it != saved.cend(); ++it)
        savedPairs += QStringLiteral("'") + it.key() + QStringLiteral("' : '") + it.value() + QStringLiteral("', ");

    // With 'theme' : 'light' declared and theme saved as dark, the literal holds 'theme' :
    // 'light', then 'theme' : 'dark', then the object file. The later duplicate wins in an object
    // literal, which is how a saved value overrides a declared one.
    QString script = QStringLiteral("window.widget = {};widget.name = '") + name + QStringLiteral("';");
    if (!declaredPairs.isEmpty())
        script += QStringLiteral("widget.preferences = { ") + declaredPairs + QStringLiteral("\n") + savedPairs
                  + QStringLiteral("\n") + m_objectFile + QStringLiteral(" };");
    else
        script += QStringLiteral("widget.preferences = {") + savedPairs + QStringLiteral("\n") + m_objectFile
                  + QStringLiteral("};");
    // Values assigned as plain properties reach the store through this handler, so without it
    // propertiesAreSavedOnUnload() would find no row.
    script += QStringLiteral("window.onunload=function(){widget.preferences.saveKeyValueOnunload();}");

    m_page->mainFrame()->addToJavaScriptWindowObject(QStringLiteral("objWebAppPref"),
                                                     new WebAppPreference(name, keyOf(name), m_page));
    m_page->mainFrame()->evaluateJavaScript(script);
    // A syntax error in the pasted literal does not fail evaluateJavaScript() by itself; this
    // check catches it. A failure here leaves loadApp() only, and the calling test carries on.
    QCOMPARE(js(QStringLiteral("typeof widget.preferences.setItem")).toString(), QStringLiteral("function"));
}

// Returns the value of the last expression. Checks against null or undefined are written in script
// and come back as a bool, because toString() would turn both into an empty string.
QVariant tst_WebAppPreference::js(const QString &script)
{
    return m_page->mainFrame()->evaluateJavaScript(script);
}

void tst_WebAppPreference::storesThroughThePreferenceObject()
{
    loadApp(m_app, QString());
    QVERIFY(js(QStringLiteral("widget.preferences.getItem('colour') === null")).toBool());

    // The number 3 is there to show that values are kept as text: it reads back as the string '3'.
    // The empty value must stay distinct from null, the answer for a missing key.
    js(QStringLiteral("widget.preferences.setItem('colour', 'red');"
                      "widget.preferences.setItem('empty', '');"
                      "widget.preferences.setItem('count', 3);"));
    QCOMPARE(js(QStringLiteral("widget.preferences.getItem('colour')")).toString(), QStringLiteral("red"));
    QVERIFY(js(QStringLiteral("widget.preferences.getItem('empty') === ''")).toBool());
    QVERIFY(js(QStringLiteral("widget.preferences.getItem('count') === '3'")).toBool());
    QCOMPARE(js(QStringLiteral("widget.preferences.colour")).toString(), QStringLiteral("red"));
    // The row is already there without an unload, so setItem() writes through at once.
    QCOMPARE(WebAppSettingsController::instance()->preference(keyOf(m_app), QStringLiteral("colour")), QStringLiteral("red"));

    js(QStringLiteral("widget.preferences.removeItem('colour');"));
    QVERIFY(js(QStringLiteral("widget.preferences.getItem('colour') === null")).toBool());
    QVERIFY(js(QStringLiteral("widget.preferences.colour === undefined")).toBool());
    QVERIFY(WebAppSettingsController::instance()->preference(keyOf(m_app), QStringLiteral("colour")).isNull());

    // A key named like a member is stored without replacing the member.
    js(QStringLiteral("widget.preferences.setItem('clear', 'soon');"));
    QCOMPARE(js(QStringLiteral("typeof widget.preferences.clear")).toString(), QStringLiteral("function"));
    QCOMPARE(js(QStringLiteral("widget.preferences.getItem('clear')")).toString(), QStringLiteral("soon"));

    // A quote in the name is data, not script or SQL.
    const QString quoted = m_app + QStringLiteral("'s");
    // Adding an object under the same name replaces the one from loadApp(), which pastes the name
    // between single quotes. The script below uses double quotes for the same reason: the name
    // reads like App 1's.
    m_page->mainFrame()->addToJavaScriptWindowObject(QStringLiteral("objWebAppPref"),
                                                     new WebAppPreference(quoted, keyOf(quoted), m_page));
    js(QStringLiteral("widget.name = \"%1\"; widget.preferences.setItem('k', 'v');").arg(quoted));
    QCOMPARE(WebAppSettingsController::instance()->preference(keyOf(quoted), QStringLiteral("k")), QStringLiteral("v"));
}

void tst_WebAppPreference::declaredPairsAndSavedPairs()
{
    // Saved before the page exists, since loadApp() copies the rows into the literal while
    // building it.
    QVERIFY(WebAppSettingsController::instance()->setPreference(keyOf(m_app), QStringLiteral("theme"), QStringLiteral("dark")));
    loadApp(m_app, QStringLiteral("'theme' : 'light', 'lang' : 'fi', "));

    QCOMPARE(js(QStringLiteral("widget.preferences.theme")).toString(), QStringLiteral("dark"));
    QCOMPARE(js(QStringLiteral("widget.preferences.getItem('theme')")).toString(), QStringLiteral("dark"));
    QCOMPARE(js(QStringLiteral("widget.preferences.getItem('lang')")).toString(), QStringLiteral("fi"));
    QVERIFY(js(QStringLiteral("widget.preferences.getItem('missing') === null")).toBool());
}

void tst_WebAppPreference::keysAndClear()
{
    WebAppSettingsController::instance()->setPreference(QStringLiteral("Bystander"), QStringLiteral("k"),
                                                        QStringLiteral("v"));
    loadApp(m_app, QString());
    // Stored as b, then a, so that key() has to follow the order of storing; a sorted listing
    // would put a at index 0. Index 2 is the first one past the end.
    js(QStringLiteral("widget.preferences.setItem('b', '1'); widget.preferences.setItem('a', '2');"));
    QCOMPARE(js(QStringLiteral("widget.preferences.key(0)")).toString(), QStringLiteral("b"));
    QCOMPARE(js(QStringLiteral("widget.preferences.key(1)")).toString(), QStringLiteral("a"));
    QVERIFY(js(QStringLiteral("widget.preferences.key(2) === null")).toBool());
    QVERIFY(js(QStringLiteral("widget.preferences.key(5) === null")).toBool());

    js(QStringLiteral("widget.preferences.clear();"));
    QVERIFY(js(QStringLiteral("widget.preferences.key(0) === null")).toBool());
    // clear() has to drop the stored keys from the object and still leave its own methods in
    // place.
    QVERIFY(js(QStringLiteral("widget.preferences.a === undefined && "
                              "typeof widget.preferences.getItem === 'function'")).toBool());
    QVERIFY(WebAppSettingsController::instance()->preferences(keyOf(m_app)).isEmpty());
    QCOMPARE(WebAppSettingsController::instance()->preference(QStringLiteral("Bystander"), QStringLiteral("k")),
             QStringLiteral("v"));
}

void tst_WebAppPreference::propertiesAreSavedOnUnload()
{
    loadApp(m_app, QString());
    // A plain assignment bypasses setItem(), so no row may exist until the page is left.
    js(QStringLiteral("widget.preferences.score = 42;"));
    QVERIFY(WebAppSettingsController::instance()->preference(keyOf(m_app), QStringLiteral("score")).isNull());

    // Loading another document runs the unload handler before setHtml() returns, so the row can be
    // read on the next line.
    m_page->mainFrame()->setHtml(QStringLiteral("<html><body>next</body></html>"));
    QCOMPARE(WebAppSettingsController::instance()->preference(keyOf(m_app), QStringLiteral("score")), QStringLiteral("42"));

    loadApp(m_app, QString());
    QCOMPARE(js(QStringLiteral("widget.preferences.getItem('score')")).toString(), QStringLiteral("42"));
}

void tst_WebAppPreference::otherAppsAreOutOfReach()
{
    const QString other = m_app + QStringLiteral(" other");
    WebAppSettingsController *settings = WebAppSettingsController::instance();
    QVERIFY(settings->setPreference(other, QStringLiteral("secret"), QStringLiteral("theirs")));
    loadApp(m_app, QString());
    // Both apps now hold a key named secret with different values; the two listings at the end
    // show that neither overwrote the other.
    js(QStringLiteral("widget.preferences.setItem('secret', 'mine');"));

    // A call that names another app than the open one touches nothing.
    const QString name = QStringLiteral("'") + other + QStringLiteral("'");
    QVERIFY(js(QStringLiteral("objWebAppPref.getWgtPreference(%1, 'secret')").arg(name)).toString().isEmpty());
    QVERIFY(!js(QStringLiteral("objWebAppPref.setWgtPreference(%1, 'planted', 'x')").arg(name)).toBool());
    QVERIFY(js(QStringLiteral("objWebAppPref.getWgtPreferenceKey(%1, 0)").arg(name)).toString().isEmpty());
    QVERIFY(!js(QStringLiteral("objWebAppPref.removeWgtPreference(%1, 'secret')").arg(name)).toBool());
    QVERIFY(!js(QStringLiteral("objWebAppPref.clearWgtPreference(%1)").arg(name)).toBool());
    // Through widget.preferences the page is told that nothing was stored.
    QCOMPARE(js(QStringLiteral("widget.name = %1;"
                               "try { widget.preferences.setItem('planted', 'x'); 'stored'; }"
                               "catch (error) { error.name + ' ' + error.code; }")
                    .arg(name))
                 .toString(),
             QStringLiteral("QuotaExceededError 22"));
    // The refused store must not leave a property behind either, or the page would see a value
    // that was not saved.
    QVERIFY(js(QStringLiteral("widget.preferences.planted === undefined")).toBool());
    QCOMPARE(settings->preferences(other), (QMap<QString, QString>{{QStringLiteral("secret"), QStringLiteral("theirs")}}));
    QCOMPARE(settings->preferences(keyOf(m_app)), (QMap<QString, QString>{{QStringLiteral("secret"), QStringLiteral("mine")}}));
}

void tst_WebAppPreference::replacedAppsPageKeepsItsPreferences()
{
    // The page of the app that is being replaced unloads after the next app
    // became the open one, which may declare the same name: what it saves
    // stays its own app's.
    loadApp(m_app, QStringLiteral("'theme' : 'a', "));
    // Left as a plain property on purpose, so that it is saved by the unload below, when another
    // app is already open.
    js(QStringLiteral("widget.preferences.runs = 3;"));
    // Same name but another source, hence another key. The page's WebAppPreference was built with
    // keyOf(m_app) and must go on using it.
    const QString next = WebAppSettingsController::appKey(m_app, QStringLiteral("/elsewhere/config.xml"));
    m_openApp.setWebAppInfo(QStringList{m_app});
    m_openApp.setManifestPath(QStringLiteral("/elsewhere/config.xml"));

    m_page->mainFrame()->setHtml(QStringLiteral("<html><body>next</body></html>"));
    QCOMPARE(WebAppSettingsController::instance()->currentAppKey(), next);
    QVERIFY(WebAppSettingsController::instance()->preferences(next).isEmpty());
    QCOMPARE(WebAppSettingsController::instance()->preference(keyOf(m_app), QStringLiteral("runs")), QStringLiteral("3"));
    // m_openApp is shared by the tests, and keyOf() assumes an app without a source, so the path
    // may not outlive this test.
    m_openApp.setManifestPath(QString());
}

QTEST_MAIN(tst_WebAppPreference)
#include "tst_webapppreference.moc"
