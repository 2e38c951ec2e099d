/*
 * Runs four tests on what an app stores and shows, each with its own temporary folder and its own
 * program. A test starts the program, waits for the first page and only then opens its app.
 * Results are read back by evaluating script in the page, and where the page can't tell, from the
 * settings controller or the files on disk.
 */
#include "tests/journey/JourneyFixture.h"
#include "tests/journey/PhoneJourney.h"

#include "tests/common/HttpFixture.h"
#include "core/FileHelpers.h"
#include "runtime/WebAppSettingsController.h"
#include "views/TorvalineMessageBox.h"
#include "workbench/TorvalineControlPanel.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using namespace PhoneJourney;

namespace {

bool writeFile(const QString &path, const QByteArray &content)
{
    // QFile creates the file but not its folders, so a missing parent would make open() fail.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A short write counts as failure too, so a test never goes on with half a file.
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// A file that can't be opened reads as empty, so comparing it with non-empty content fails just as
// wrong content does.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The ids are the ones filledLogin looks up. Neither field has a value attribute, so a value found
// there later was filled in after the page was written.
const QByteArray kLoginForm = "<input id=\"user\" type=\"text\"><input id=\"pass\" type=\"password\">\n";

// Joins the two value attributes with a bar. A missing attribute is null in script and becomes the
// word in the joined text: an unfilled form gives "null|null", a filled one "alice|alice-pw".
QString filledLogin(const JourneyFixture &program)
{
    return program
        .evaluate(QStringLiteral("document.getElementById('user').getAttribute('value') + '|' + "
                                 "document.getElementById('pass').getAttribute('value')"))
        .toString();
}

} // namespace

// What an app keeps stays its own: its page keeps the objects it was given
// and what it set on them when it adds a frame, its saved login and
// preferences reach no other app that declares the same name, its texts reach
// the page as "config.xml" wrote them, and its downloads replace no file.
class tst_JourneyAppData : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs the private slots as test functions, in this order.
    void pageKeepsItsObjectsWhenItAddsAFrame();
    void sameNameInAnotherFolderGetsNothing();
    void multiLineTextsKeepTheirLineBreaks();
    void downloadOfAnExistingNameKeepsBoth();
};

// Holds on to the platform's objects in the page, adds an iframe and checks by identity that the
// main frame still has the same ones. A reload then shows what was stored at unload.
void tst_JourneyAppData::pageKeepsItsObjectsWhenItAddsAFrame()
{
    QTemporaryDir folder;
    // The page's own unload handler keeps a preference of its own.
    const QString app = writePlatformApp(
        folder.filePath(QStringLiteral("app")), "FrameApp", "1.0",
        pageOf("<script>window.onunload = function() { widget.preferences.setItem('own', 'ran'); };</script>\n"));
    JourneyFixture program;
    QVERIFY(program.start());
    QVERIFY(program.waitForPage());
    QVERIFY(program.openApp(app));

    // The five references are kept in a fixed order for the comparison below. "plain" is set as an
    // ordinary property, not through setItem, so its survival is tested apart from that of stored
    // items.
    program.evaluate(QStringLiteral("window.kept = [window.widget, window.gdialogobj, window.generateDialogBox,"
                                    "  navigator.geolocation, window.objWebAppPref];"
                                    "widget.preferences.plain = 'v1';"
                                    "var f = document.createElement('iframe'); f.src = 'about:blank';"
                                    "document.body.appendChild(f);"));
    // Until the frame exists the expression yields 0, not "complete", so the check is retried
    // until the frame has loaded and any effect on the main frame has had its chance.
    QTRY_COMPARE(program.evaluate(QStringLiteral("frames.length && frames[0].document.readyState")).toString(),
                 QStringLiteral("complete"));
    // Strict equality compares identity: an equal but newly made object would put "false" at its
    // place in the list.
    QCOMPARE(program.evaluate(QStringLiteral("[window.widget, window.gdialogobj, window.generateDialogBox,"
                                             "  navigator.geolocation, window.objWebAppPref]"
                                             ".map(function(o, i) { return o === kept[i]; }).join()"))
                 .toString(),
             QStringLiteral("true,true,true,true,true"));
    QCOMPARE(program.evaluate(QStringLiteral("widget.preferences.plain")).toString(), QStringLiteral("v1"));
    // The handler's source text holds 'own' only while the page's function is still the one in
    // window.onunload.
    QVERIFY(program.evaluate(QStringLiteral("String(window.onunload)")).toString().contains(QLatin1String("'own'")));
    // Only the main frame gets the platform.
    QCOMPARE(program.evaluate(QStringLiteral("typeof frames[0].widget + typeof frames[0].objWebAppPref")).toString(),
             QStringLiteral("undefinedundefined"));

    // Loaded again: the platform kept the plain property at unload, and the
    // page's own handler ran as well.
    program.markPage();
    QTest::mouseClick(program.panel()->refreshButton, Qt::LeftButton);
    QVERIFY(program.waitForPage());
    QCOMPARE(program.evaluate(QStringLiteral("widget.preferences.plain + ',' + widget.preferences.getItem('own')"))
                 .toString(),
             QStringLiteral("v1,ran"));
}

// Opens bankA, bankB and bankA again. Both declare the name "Bank" and differ only in their
// folder, so whatever one sees of the other would have come through the name.
void tst_JourneyAppData::sameNameInAnotherFolderGetsNothing()
{
    QTemporaryDir root;
    const QString bankA = writePlatformApp(root.filePath(QStringLiteral("bankA")), "Bank", "1.0", pageOf(kLoginForm));
    const QString bankB = writePlatformApp(root.filePath(QStringLiteral("bankB")), "Bank", "1.0", pageOf(kLoginForm));
    QVERIFY(!bankA.isEmpty() && !bankB.isEmpty());
    JourneyFixture program;
    QVERIFY(program.start());
    QVERIFY(program.waitForPage());
    // Saved by an earlier version, under the name alone: it goes to the
    // first app of that name that is opened.
    WebAppSettingsController *settings = WebAppSettingsController::instance();
    QVERIFY(settings->saveLoginInfo({QStringLiteral("Bank"), QStringLiteral("alice"), QStringLiteral("alice-pw"), false}));

    QVERIFY(program.openApp(bankA));
    // The login stored under the bare name now fills bankA's form, which ties it to that app
    // before bankB is opened.
    QCOMPARE(filledLogin(program), QStringLiteral("alice|alice-pw"));
    program.evaluate(QStringLiteral("widget.preferences.setItem('token', 'A-secret')"));

    // Another folder declaring the same name gets neither.
    QVERIFY(program.openApp(bankB));
    // Both fields lack the value attribute, so the form was left unfilled, not filled with empty
    // text.
    QCOMPARE(filledLogin(program), QStringLiteral("null|null"));
    // getItem answers null for a missing key, while a property never set is undefined; both ways
    // of reading are checked.
    QCOMPARE(program.evaluate(QStringLiteral("widget.preferences.getItem('token') + ',' + widget.preferences.token"))
                 .toString(),
             QStringLiteral("null,undefined"));
    // The script names "Bank", which fits both apps, so the write must land with the open one.
    // Using the same key "token" as bankA makes a mix-up visible when bankA is opened again.
    QVERIFY(program.evaluate(QStringLiteral("objWebAppPref.setWgtPreference('Bank', 'token', 'B-own')")).toBool());
    QCOMPARE(settings->preferences(settings->currentAppKey()).value(QStringLiteral("token")), QStringLiteral("B-own"));

    // The first one still has its own.
    QVERIFY(program.openApp(bankA));
    QCOMPARE(filledLogin(program), QStringLiteral("alice|alice-pw"));
    // The token was stored with setItem, yet after reopening it is also readable as a property,
    // and bankB's "B-own" has not replaced it.
    QCOMPARE(program.evaluate(QStringLiteral("widget.preferences.getItem('token') + ',' + widget.preferences.token"))
                 .toString(),
             QStringLiteral("A-secret,A-secret"));
    // Nothing is left under the name alone.
    QVERIFY(!settings->hasLoginInfo(QStringLiteral("Bank")));
}

// Checks that line breaks inside element text come through to the widget object unchanged.
void tst_JourneyAppData::multiLineTextsKeepTheirLineBreaks()
{
    QTemporaryDir folder;
    const QString config = folder.filePath(QStringLiteral("app/config.xml"));
    // Written by hand because writePlatformApp takes no author or description. The breaks within
    // those two elements are the ones under test; the others only lay out the XML.
    QVERIFY(writeFile(config,
                      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<widget xmlns=\"http://www.w3.org/ns/widgets\" id=\"http://journey.test/lines\" version=\"1.0\">\n"
                      "  <name>Lines</name>\n  <content src=\"index.html\"/>\n"
                      "  <author>Ann Example\nBob Example</author>\n"
                      "  <description>First line,\nsecond line.</description>\n"
                      "  <feature name=\"veskline://api.vesk/Tamsar/1.0\"/>\n</widget>\n"));
    QVERIFY(writeFile(folder.filePath(QStringLiteral("app/index.html")), pageOf("lines")));
    JourneyFixture program;
    QVERIFY(program.start());
    QVERIFY(program.waitForPage());
    QVERIFY(program.openApp(config));
    // An exact comparison, so a break turned into a space or dropped fails.
    QCOMPARE(program.evaluate(QStringLiteral("widget.author")).toString(), QStringLiteral("Ann Example\nBob Example"));
    QCOMPARE(program.evaluate(QStringLiteral("widget.description")).toString(),
             QStringLiteral("First line,\nsecond line."));
}

// Follows a link to a served file whose name is already taken in the download folder, then checks
// the content of both files.
void tst_JourneyAppData::downloadOfAnExistingNameKeepsBoth()
{
    HttpFixture server;
    QVERIFY(server.listen());
    HttpFixtureResponse file;
    // A page view doesn't display this type, so following the link leads to a download, not to a
    // new page.
    file.contentType = "application/octet-stream";
    file.body = "downloaded";
    server.setResponse("/victim.txt", file);
    QTemporaryDir folder;
    JourneyFixture program;
    QVERIFY(program.start());
    QVERIFY(program.waitForPage());
    const QDir downloads(downloadDirectoryPath());
    // The content differs from the served body, so the checks at the end can tell which file is
    // which.
    QVERIFY(writeFile(downloads.filePath(QStringLiteral("victim.txt")), "the user's own"));
    QVERIFY(program.openApp(
        writeApp(folder.filePath(QStringLiteral("app")), true, server.url(QStringLiteral("/victim.txt")).toString())));

    QString question;
    // Set up before the click, because the box waits for its answer in its own event loop. The
    // lambda writes to a local by reference, so it must run before this test returns.
    whenBoxShows(program, [&](TorvalineMessageBox *box) {
        question = boxText(box);
        clickBoxButton(box, "m_pushButtonLeft");
    });
    // activateElement and not followElement, which would wait for a page that a download doesn't
    // bring.
    QVERIFY(activateElement(program, QStringLiteral("away")));
    // The name is taken, so the new file gets a number before its suffix: "victim.txt" becomes
    // "victim (1).txt". Retrying keeps the event loop running for the box and the download.
    QTRY_VERIFY(QFile::exists(downloads.filePath(QStringLiteral("victim (1).txt"))));
    QVERIFY(question.contains(QLatin1String("victim.txt")));
    QCOMPARE(readFile(downloads.filePath(QStringLiteral("victim (1).txt"))), QByteArray("downloaded"));
    QCOMPARE(readFile(downloads.filePath(QStringLiteral("victim.txt"))), QByteArray("the user's own"));
}

// The class with Q_OBJECT is declared in a .cpp file, so its moc output has to be included after
// it.
JOURNEY_MAIN(tst_JourneyAppData)
#include "tst_journey_appdata.moc"
