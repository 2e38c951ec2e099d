/*
 * Checks that a page's very first script already sees the phone's screen size, orientation and
 * touch support, and that a later turn reaches the page and its child frame. A probe script notes
 * these values while the page loads and collects each orientationchange event, and the tests read
 * both back as joined text.
 */
#include "runtime/PhoneScreenScript.h"

#include <QTemporaryDir>
#include <QWebFrame>
#include <QWebPage>
#include <QtTest>

namespace {

// What a page's first script sees, and what the page hears of turns.
const char kProbe[] =
    "<script>window.seen = [screen.width, screen.height, screen.availWidth, screen.availHeight,"
    " window.orientation, 'ontouchstart' in window, 'ontouchend' in document.documentElement,"
    " typeof TouchEvent, typeof document.createTouch].join();"
    "window.heard = [];"
    "window.addEventListener('orientationchange', function() { heard.push(window.orientation); });</script>";

// Returns text only, so the scripts passed here join their lists into one string first.
QString evaluate(QWebFrame *frame, const char *script)
{
    return frame->evaluateJavaScript(QLatin1String(script)).toString();
}

} // namespace

class tst_PhoneScreenScript : public QObject
{
    Q_OBJECT

private slots:
    void firstScriptSeesThePhone_data();
    void firstScriptSeesThePhone();
    void turnReachesEveryFrame();
};

// The expected text follows the probe's order: width, height, available width and height,
// orientation, two touch handler checks and two types. The 320x240 row still expects orientation
// 0, as the phone has not been turned.
void tst_PhoneScreenScript::firstScriptSeesThePhone_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<bool>("touch");
    QTest::addColumn<QString>("seen");

    QTest::newRow("touch and type 240x320") << QSize(240, 320) << true
                                            << "240,320,240,320,0,true,true,function,function";
    QTest::newRow("keypad 240x320") << QSize(240, 320) << false
                                    << "240,320,240,320,0,false,false,undefined,undefined";
    QTest::newRow("keypad 320x240") << QSize(320, 240) << false
                                    << "320,240,320,240,0,false,false,undefined,undefined";
    QTest::newRow("full touch 240x400") << QSize(240, 400) << true
                                        << "240,400,240,400,0,true,true,function,function";
}

void tst_PhoneScreenScript::firstScriptSeesThePhone()
{
    QFETCH(QSize, screen);
    QFETCH(bool, touch);
    QFETCH(QString, seen);
    QWebPage page;
    // Created before setHtml, because the probe runs while the page is being set and would
    // otherwise note the values too early.
    new PhoneScreenScript(&page, screen, touch);
    page.mainFrame()->setHtml(QString::fromLatin1(kProbe));
    QCOMPARE(evaluate(page.mainFrame(), "seen"), seen);
    // The next page of the same view is given the phone again.
    page.mainFrame()->setHtml(QString::fromLatin1(kProbe));
    QCOMPARE(evaluate(page.mainFrame(), "seen"), seen);
}

void tst_PhoneScreenScript::turnReachesEveryFrame()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile child(dir.filePath(QStringLiteral("child.html")));
    QVERIFY(child.open(QIODevice::WriteOnly));
    child.write(kProbe);
    child.close();
    QFile top(dir.filePath(QStringLiteral("top.html")));
    QVERIFY(top.open(QIODevice::WriteOnly));
    // The frame's relative address needs a folder to resolve against, so both pages are written as
    // files in the same one.
    top.write(QByteArray(kProbe) + "<iframe src='child.html'></iframe>");
    top.close();

    QWebPage page;
    auto *script = new PhoneScreenScript(&page, QSize(240, 400), false);
    QSignalSpy loaded(&page, &QWebPage::loadFinished);
    page.mainFrame()->load(QUrl::fromLocalFile(top.fileName()));
    QVERIFY(loaded.wait(10000));
    QCOMPARE(page.mainFrame()->childFrames().size(), 1);
    QWebFrame *frame = page.mainFrame()->childFrames().first();
    QCOMPARE(evaluate(frame, "seen"), QStringLiteral("240,400,240,400,0,false,false,undefined,undefined"));

    script->setLandscape(true);
    QVERIFY(script->isLandscape());
    // Turning swaps the sides: 240x400 becomes 400x240, and the orientation goes from 0 to 90.
    QCOMPARE(script->screenSize(), QSize(400, 240));
    const char now[] = "[screen.width, screen.height, screen.availWidth, screen.availHeight, window.orientation].join()";
    QCOMPARE(evaluate(page.mainFrame(), now), QStringLiteral("400,240,400,240,90"));
    QCOMPARE(evaluate(frame, now), QStringLiteral("400,240,400,240,90"));
    // One turn gives one event, and the handler already reads the new orientation.
    QCOMPARE(evaluate(page.mainFrame(), "heard.join()"), QStringLiteral("90"));

    // The same layout again changes nothing and tells nothing.
    script->setLandscape(true);
    QCOMPARE(evaluate(page.mainFrame(), "heard.join()"), QStringLiteral("90"));
    script->setLandscape(false);
    QCOMPARE(evaluate(page.mainFrame(), now), QStringLiteral("240,400,240,400,0"));
    // The repeated setLandscape(true) added no entry, so the list holds just the turn to 90 and
    // the turn back to 0.
    QCOMPARE(evaluate(page.mainFrame(), "heard.join()"), QStringLiteral("90,0"));
}

QTEST_MAIN(tst_PhoneScreenScript)
#include "tst_phonescreenscript.moc"
