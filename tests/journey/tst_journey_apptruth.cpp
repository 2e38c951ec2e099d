/*
 * Runs the simulator through JourneyFixture and compares what the user sees with what the page and
 * the log really hold. The log settings are written and the log opened once, before the first
 * test, because the two tests about addresses search the log file for the message they expect.
 * Every test makes its own temporary app folder and its own program, then drives the program from
 * outside and reads the result back by running script in the page.
 */
#include "tests/journey/JourneyFixture.h"
#include "tests/journey/PhoneJourney.h"

#include "tests/common/HttpFixture.h"
#include "core/Log.h"
#include "core/Platform.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QWebView>
#include <QtTest>

using namespace PhoneJourney;

namespace {

// The body can still be null while a page loads, and the text is polled from the start; the test
// on it yields an empty string then instead of a script error.
const char *const kPageText = "document.body ? document.body.textContent : ''";

// Reads the file afresh on every call. A log that cannot be opened reads as empty, so a search for
// a message in it fails.
QByteArray readLog()
{
    QFile file(logFilePath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The text of the soft-key label with that name in the window over the page.
QString softKeyLabel(const QWidget *window, const char *name)
{
    // A missing label, a hidden one and a blank one all give an empty string, so an empty result
    // means only that the user can read nothing there.
    const QLabel *label = window->findChild<QLabel *>(QLatin1String(name));
    return label && label->isVisible() ? label->text() : QString();
}

} // namespace

// What the simulator shows and tells an app's developer is what happens:
// a page that cannot load says so, a page that gets none of the app's
// objects is named, a config.xml is read as W3C widget packaging writes it,
// and the phone's keys do what their labels say.
class tst_JourneyAppTruth : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this slot once before the others and skips them all if it fails; the rest run
    // in the order declared here.
    void initTestCase();
    void urlAppWhoseServerIsDownShowsTheErrorPage();
    void redirectToAnotherOriginIsSaid();
    void markedUpNameAndDescriptionKeepTheirText();
    void keypadTextWindowKeysDoWhatTheySay();
};

void tst_JourneyAppTruth::initTestCase()
{
    // The log on, as a developer turns it on to see why.
    QVERIFY(QDir().mkpath(Platform::dataFolder()));
    // The file name is appended without a separator, so the data folder's path has to end in a
    // slash.
    QFile settings(Platform::dataFolder() + QStringLiteral("Simulator_Log_Setting.xml"));
    QVERIFY(settings.open(QIODevice::WriteOnly));
    settings.write("<LogSetting><LOGLEVEL>1</LOGLEVEL><LOGSIZE>100</LOGSIZE><FLUSHLOG>0</FLUSHLOG></LogSetting>");
    // Closing flushes the buffered text, so the settings are complete on disk before initLog runs.
    settings.close();
    initLog();
}

void tst_JourneyAppTruth::urlAppWhoseServerIsDownShowsTheErrorPage()
{
    QTcpServer gone;
    QVERIFY(gone.listen(QHostAddress::LocalHost));
    const QString address = QStringLiteral("http://127.0.0.1:%1/index.html").arg(gone.serverPort());
    gone.close();
    // Declared before the program and so destroyed after it: the app's files outlast the program
    // showing them.
    QTemporaryDir folder;

    JourneyFixture program;
    QVERIFY(program.start({QStringLiteral("-f"), writeApp(folder.filePath(QStringLiteral("app")), true),
                           QStringLiteral("-url"), address}));
    // Not a blank phone: it says that the page cannot be shown, and why.
    QTRY_VERIFY_WITH_TIMEOUT(program.evaluate(QLatin1String(kPageText)).toString().contains(
                                 QStringLiteral("Unable to display page")),
                             60000);
    // Read once, without polling: the reason has to be on the page as soon as its heading is.
    QVERIFY(program.evaluate(QLatin1String(kPageText)).toString().contains(QStringLiteral("ConnectionRefusedError")));
    QVERIFY(readLog().contains("The app's page " + address.toUtf8() + " cannot be loaded"));
}

void tst_JourneyAppTruth::redirectToAnotherOriginIsSaid()
{
    // Two servers listening at the same time cannot share both host and port, which makes their
    // pages differ in origin.
    HttpFixture app;
    HttpFixture elsewhere;
    QVERIFY(app.listen());
    QVERIFY(elsewhere.listen());
    const QUrl landing = elsewhere.url(QStringLiteral("/landing.html"));
    HttpFixtureResponse moved;
    moved.status = 302;
    moved.headers = {{"Location", landing.toEncoded()}};
    app.setResponse("/index.html", moved);
    // typeof gives "undefined" for a name that does not exist, where reading the name would throw,
    // so `seen` is set either way. As a top-level var it is global and can be read from outside.
    elsewhere.setResponse("/landing.html", "<html><head><title>landing</title><script>var seen = typeof widget + ',' "
                                           "+ typeof objWebAppPref;</script></head><body>landed</body></html>");
    QTemporaryDir folder;

    JourneyFixture program;
    const QUrl start = app.url(QStringLiteral("/index.html"));
    QVERIFY(program.start({QStringLiteral("-f"), writeApp(folder.filePath(QStringLiteral("app")), true),
                           QStringLiteral("-url"), start.toString()}));
    QVERIFY(program.waitForPage());
    // Proves that the redirect was followed, so the missing objects below are those of the landing
    // page.
    QCOMPARE(pageTitle(program), QStringLiteral("landing"));
    // The objects stay off, as before; now the developer is told why.
    QCOMPARE(program.evaluate(QStringLiteral("seen")).toString(), QStringLiteral("undefined,undefined"));
    QVERIFY2(readLog().contains(start.toEncoded() + " was redirected to " + landing.toEncoded()
                                + ", which is not of the app's origin: that page gets no widget or objWebAppPref."),
             readLog().constData());
}

void tst_JourneyAppTruth::markedUpNameAndDescriptionKeepTheirText()
{
    QTemporaryDir folder;
    const QString app = folder.filePath(QStringLiteral("app"));
    QVERIFY(QDir().mkpath(app));
    QFile config(app + QStringLiteral("/config.xml"));
    QVERIFY(config.open(QIODevice::WriteOnly));
    config.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                 "<widget xmlns=\"http://www.w3.org/ns/widgets\" id=\"http://journey.test/marked\" version=\"1.0\">\n"
                 "  <name>Marked <span dir=\"rtl\">\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d</span> App</name>\n"
                 "  <description>Says <span dir=\"ltr\">hello</span> twice</description>\n"
                 "  <preference name=\"theme\" value=\"dark\"/>\n"
                 "  <content src=\"index.html\"/>\n"
                 "  <feature name=\"veskline://api.vesk/Tamsar/1.0\"/>\n</widget>\n");
    config.close();
    QFile index(app + QStringLiteral("/index.html"));
    QVERIFY(index.open(QIODevice::WriteOnly));
    index.write(pageOf("<p>marked</p>"));
    index.close();

    JourneyFixture program;
    QVERIFY(program.start());
    QVERIFY(program.waitForPage());
    QVERIFY(program.openApp(config.fileName()));
    QCOMPARE(program.evaluate(QStringLiteral("widget.name")).toString(),
             QStringLiteral("Marked \u05e9\u05dc\u05d5\u05dd App"));
    QCOMPARE(program.evaluate(QStringLiteral("widget.description")).toString(), QStringLiteral("Says hello twice"));
    QCOMPARE(program.evaluate(QStringLiteral("widget.preferences.theme")).toString(), QStringLiteral("dark"));
}

void tst_JourneyAppTruth::keypadTextWindowKeysDoWhatTheySay()
{
    QTemporaryDir folder;
    JourneyFixture program;
    QVERIFY(program.start());
    QVERIFY(program.waitForPage());
    QVERIFY(program.openApp(writeApp(folder.filePath(QStringLiteral("app")), true)));
    QVERIFY(applyDevice(program, QStringLiteral("Non touch"), QStringLiteral("240x320")));

    QVERIFY(activateElement(program, QStringLiteral("field")));
    QLineEdit *line = nullptr;
    // The macro evaluates the assignment again on each try, so `line` holds the text line found by
    // the last one.
    QTRY_VERIFY((line = shownTextLine(program)));
    // Climbs from the text line to the window holding the soft-key labels. The class is matched by
    // name, so renaming it ends the climb at null and fails the check after the loop.
    const QWidget *window = line;
    while (window && !window->inherits("TextEntryWindow"))
        window = window->parentWidget();
    QVERIFY(window);
    line->setFocus();
    QTest::keyClicks(line, QStringLiteral("typed"));

    // The key under no label does nothing; the window waits for OK.
    QCOMPARE(softKeyLabel(window, "m_leftSoftkeyLabel"), QString());
    QVERIFY(program.clickKey(QStringLiteral("LeftSoft")));
    // Comparing pointers shows that the same line is still up, not a new one in a reopened window.
    QVERIFY(shownTextLine(program) == line);
    // The typed text stays in the window until it is confirmed, so the page's field is still
    // empty.
    QCOMPARE(program.evaluate(QStringLiteral("document.getElementById('field').value")).toString(), QString());

    // "Ok" names the centre key, which confirms.
    QCOMPARE(softKeyLabel(window, "m_centerSoftkeyLabel"), QStringLiteral("Ok"));
    QCOMPARE(softKeyLabel(window, "m_rightSoftkeyLabel"), QStringLiteral("Cancel"));
    QVERIFY(program.clickKey(QStringLiteral("Ok")));
    QTRY_COMPARE(program.evaluate(QStringLiteral("document.getElementById('field').value")).toString(),
                 QStringLiteral("typed"));
    QTRY_VERIFY(!shownTextLine(program));
}

// The moc include after this is needed because the Q_OBJECT class is defined in a .cpp file.
JOURNEY_MAIN(tst_JourneyAppTruth)
#include "tst_journey_apptruth.moc"
