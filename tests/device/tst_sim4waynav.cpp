/*
 * Steps a cursor label over small HTML pages with Sim4WayNav and checks where it lands, which
 * element gets the outline, which cursor events are sent and whether a scrollable box moves
 * instead. Each test builds its own NavView, which loads a page into a 240x320 web view and
 * records events and overshot signals; ready has to be checked before the page is relied on. A
 * typical test then places the cursor, calls navigate() with a phone key and reads the result from
 * the label, the records and the page itself. Expected positions follow from a step of 15 pixels.
 */
#include "device/ActiveOutline.h"
#include "device/PhoneKeys.h"
#include "device/QTorvalineEvent.h"
#include "device/Sim4WayNav.h"

#include <QLabel>
#include <QWebElement>
#include <QWebFrame>
#include <QWebView>
#include <QtTest>

namespace {

// Active elements, passive blocks and a scrollable box at fixed places in a
// 240x320 view.
const char NavPage[] =
    "<html><body style='margin:0'>"
    "<input id='field' style='position:absolute;left:0;top:0;width:100px;height:20px;border:0;padding:0'>"
    "<a id='imageLink' href='#' style='position:absolute;left:0;top:40px;width:100px;height:30px;display:block'>"
    "<img id='image' style='width:20px;height:20px'></a>"
    "<a id='textLink' href='#' style='position:absolute;left:0;top:80px;width:100px;height:30px;display:block'></a>"
    "<div id='clickable' onclick='' style='position:absolute;left:0;top:120px;width:100px;height:30px'>"
    "<div id='plain' style='width:80px;height:30px'></div></div>"
    "<ul style='position:absolute;left:0;top:160px;width:100px;margin:0;padding:0'>"
    "<li id='item' onclick='' style='height:30px;display:block'></li></ul>"
    "<div id='box' style='position:absolute;left:120px;top:0;width:100px;height:100px;overflow:auto'>"
    "<p style='margin:0;width:300px;height:300px'></p></div>"
    "</body></html>";

// The same box, 250 pixels down a page that is scrolled by 200.
const char ScrolledPage[] =
    "<html><body style='margin:0'>"
    "<div id='box' style='position:absolute;left:120px;top:250px;width:100px;height:100px;overflow:auto'>"
    "<p style='margin:0;width:300px;height:300px'></p></div>"
    "<p style='margin:0;height:2000px'></p>"
    "</body></html>";

// None of these elements is of a kind the outline clearing visits, so a step here leaves the
// cursor events empty.
const char PassivePage[] = "<html><body style='margin:0'><p style='height:100px'>text</p></body></html>";

// A page view with a 10x10 cursor label, and the cursor events and page
// scroll requests the navigator gave it.
struct NavView
{
    // The label is a child of the view, so its position is in view coordinates. The callback
    // stores only the event's type number, so no event has to outlive the call.
    explicit NavView(const char *html)
        : cursor(new QLabel(&view))
        , nav(&view, cursor, [this](QEvent *event) { cursorEvents << int(event->type()); })
        , overshot(&nav, &Sim4WayNav::viewportScrollOvershot)
    {
        // Sized before the page loads: the edge cases count on 240 pixels across and a 10 pixel
        // label.
        view.resize(240, 320);
        cursor->resize(10, 10);
        QSignalSpy loaded(&view, &QWebView::loadFinished);
        view.setHtml(QString::fromLatin1(html));
        // The load may finish inside setHtml() or later, so the spy is asked before waiting up to
        // 5 seconds. On a timeout && stops before first() would read an empty list.
        ready = (!loaded.isEmpty() || loaded.wait(5000)) && loaded.first().first().toBool();
        view.show();
        // The wait stands left of && so that it runs even after a failed load. The result goes
        // into ready because a constructor cannot end the test that called it.
        ready = QTest::qWaitForWindowExposed(&view) && ready;
    }

    QWebFrame *frame() const { return view.page()->mainFrame(); }
    int script(const char *code) const { return frame()->evaluateJavaScript(QString::fromLatin1(code)).toInt(); }

    // The ids of the elements that carry the outline, each once per copy.
    QStringList outlined() const
    {
        QStringList ids;
        // The outline is text inside the style attribute, so elements without one cannot carry it.
        // The search goes on one character after each hit, which lists an element twice when the
        // text was added twice.
        for (const QWebElement &element : frame()->findAllElements(QStringLiteral("[style]"))) {
            const QString style = element.attribute(QStringLiteral("style"));
            for (int at = style.indexOf(ActiveOutline::text()); at >= 0;
                 at = style.indexOf(ActiveOutline::text(), at + 1))
                ids << element.attribute(QStringLiteral("id"));
        }
        return ids;
    }

    // Order matters: nav takes the view, the label and a callback that fills cursorEvents, and
    // overshot connects to nav. Members are built from top to bottom and destroyed in reverse.
    QWebView view;
    QLabel *cursor;
    QList<int> cursorEvents;
    Sim4WayNav nav;
    QSignalSpy overshot;
    bool ready = false;
};

} // namespace

class tst_Sim4WayNav : public QObject
{
    Q_OBJECT

private slots:
    void cursorSteps_data();
    void cursorSteps();
    void otherKeys();
    void highlight_data();
    void highlight();
    void outlineNotDoubled();
    void passivePageSendsNothing();
    void boxScrolls_data();
    void boxScrolls();
    void boxOnScrolledPage();
    void canScrollOverflow();
};

void tst_Sim4WayNav::cursorSteps_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QPoint>("to");
    QTest::addColumn<bool>("overshot");
    QTest::addColumn<QString>("outlined");
    QTest::newRow("right over nothing") << int(PhoneKeyRight) << QPoint(20, 230) << QPoint(35, 230) << false << "";
    QTest::newRow("down onto the field") << int(PhoneKeyDown) << QPoint(20, 0) << QPoint(20, 15) << false
                                         << "field";
    // 10 - 15 would be left of 0, so the cursor stays and the key is reported as overshot; the
    // field under it is outlined all the same.
    QTest::newRow("left, 10 pixels from the edge, on the field")
        << int(PhoneKeyLeft) << QPoint(10, 5) << QPoint(10, 5) << true << "field";
    // 215 + 15 + 10 for the label's width is 240, the view's width: touching the edge already
    // counts as overshot.
    QTest::newRow("right edge reached exactly")
        << int(PhoneKeyRight) << QPoint(215, 230) << QPoint(215, 230) << true << "";
    // At x 225 the cursor is right of the box, which ends at 220, so the box does not take the
    // step.
    QTest::newRow("up at the top, beside the box")
        << int(PhoneKeyUp) << QPoint(225, 5) << QPoint(225, 5) << true << "";
}

void tst_Sim4WayNav::cursorSteps()
{
    QFETCH(int, key);
    QFETCH(QPoint, from);
    QFETCH(QPoint, to);
    QFETCH(bool, overshot);
    QFETCH(QString, outlined);
    NavView fixture(NavPage);
    QVERIFY(fixture.ready);
    fixture.cursor->move(from);
    fixture.nav.navigate(key);
    QCOMPARE(fixture.cursor->pos(), to);
    QCOMPARE(fixture.overshot.size(), overshot ? 1 : 0);
    if (overshot)
        QCOMPARE(fixture.overshot.first().first().toInt(), key);
    QCOMPARE(fixture.outlined(), outlined.isEmpty() ? QStringList() : QStringList(outlined));
    QCOMPARE(fixture.script("document.getElementById('box').scrollTop"), 0);
}

void tst_Sim4WayNav::otherKeys()
{
    NavView fixture(NavPage);
    QVERIFY(fixture.ready);
    fixture.cursor->move(20, 230);
    // Neither is a direction for the navigator: Select is a phone key that does not move the
    // cursor, and Qt's own arrow code is not a phone key code.
    fixture.nav.navigate(PhoneKeySelect);
    fixture.nav.navigate(Qt::Key_Right);
    QCOMPARE(fixture.cursor->pos(), QPoint(20, 230));
    QVERIFY(fixture.cursorEvents.isEmpty());
    QVERIFY(fixture.overshot.isEmpty());
}

// A step onto each element; the cursor lands on the step's target.
void tst_Sim4WayNav::highlight_data()
{
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QString>("outlined");
    QTest::newRow("form field") << QPoint(50, 10) << "field";
    // The image covers x 0 to 20 and the cursor is at 50, so the link is hit and the image inside
    // it gets the outline.
    QTest::newRow("a link wrapping an image outlines the image") << QPoint(50, 50) << "image";
    QTest::newRow("a link without an image outlines itself") << QPoint(50, 90) << "textLink";
    // The inner div is 80 pixels wide and covers this place; without onclick it hands the search
    // on.
    QTest::newRow("a div without onclick passes to its parent") << QPoint(50, 130) << "clickable";
    QTest::newRow("list item with onclick") << QPoint(50, 170) << "item";
    QTest::newRow("nothing active") << QPoint(50, 230) << "";
}

void tst_Sim4WayNav::highlight()
{
    QFETCH(QPoint, from);
    QFETCH(QString, outlined);
    NavView fixture(NavPage);
    QVERIFY(fixture.ready);
    // Something outlined before, to be cleared.
    fixture.nav.enterElement(fixture.frame()->findFirstElement(QStringLiteral("#box")));
    fixture.cursorEvents.clear();

    fixture.cursor->move(from - QPoint(15, 0));
    fixture.nav.navigate(PhoneKeyRight);
    QCOMPARE(fixture.cursor->pos(), from);
    QCOMPARE(fixture.outlined(), outlined.isEmpty() ? QStringList() : QStringList(outlined));

    // One leave per element the clearing pass visits, then leave and enter
    // for the outlined one: the last event sets the cursor.
    const int cleared = fixture.script(
        "document.querySelectorAll('input, textarea, select, a, img, div, span, li').length");
    // On this page the selector finds 8 elements: one input, two links, one image, three divs and
    // one list item. That makes 8 events with nothing outlined and 10 otherwise.
    QList<int> expected;
    for (int i = 0; i < cleared; ++i)
        expected << EventCursorLeftActive;
    if (!outlined.isEmpty())
        expected << EventCursorLeftActive << EventCursorOverActive;
    QCOMPARE(fixture.cursorEvents, expected);
}

void tst_Sim4WayNav::outlineNotDoubled()
{
    NavView fixture(NavPage);
    QVERIFY(fixture.ready);
    QWebElement field = fixture.frame()->findFirstElement(QStringLiteral("#field"));
    // The outline is already there before the navigator sees the field; highlighting and entering
    // it again must leave one copy.
    field.setAttribute(QStringLiteral("style"), field.attribute(QStringLiteral("style")) + ActiveOutline::text());
    fixture.nav.highlightElementAt(QPoint(50, 10));
    fixture.nav.enterElement(field);
    QCOMPARE(fixture.outlined(), QStringList({"field"}));
}

void tst_Sim4WayNav::passivePageSendsNothing()
{
    NavView fixture(PassivePage);
    QVERIFY(fixture.ready);
    fixture.cursor->move(20, 20);
    fixture.nav.navigate(PhoneKeyDown);
    QCOMPARE(fixture.cursor->pos(), QPoint(20, 35));
    QVERIFY(fixture.cursorEvents.isEmpty());
}

// The box spans 120-220 across and 0-100 down.
void tst_Sim4WayNav::boxScrolls_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QPoint>("to");
    QTest::addColumn<QPoint>("boxScroll");
    QTest::newRow("down, ahead still in the box: the cursor moves")
        << int(PhoneKeyDown) << QPoint(130, 20) << QPoint(130, 35) << QPoint(0, 0);
    // The step alone would reach 85, still above the box's bottom at 100, so the navigator looks
    // further ahead than one step before it lets the box scroll.
    QTest::newRow("down, ahead past the box: the box scrolls")
        << int(PhoneKeyDown) << QPoint(130, 70) << QPoint(130, 70) << QPoint(0, 15);
    QTest::newRow("right, ahead past the box: the box scrolls")
        << int(PhoneKeyRight) << QPoint(190, 20) << QPoint(190, 20) << QPoint(15, 0);
    // Scrolled to 0 the box cannot go up, so the step falls back to the cursor: 20 - 15 = 5.
    QTest::newRow("up, the box at its top: the cursor moves")
        << int(PhoneKeyUp) << QPoint(130, 20) << QPoint(130, 5) << QPoint(0, 0);
}

void tst_Sim4WayNav::boxScrolls()
{
    QFETCH(int, key);
    QFETCH(QPoint, from);
    QFETCH(QPoint, to);
    QFETCH(QPoint, boxScroll);
    NavView fixture(NavPage);
    QVERIFY(fixture.ready);
    fixture.cursor->move(from);
    fixture.nav.navigate(key);
    QCOMPARE(fixture.cursor->pos(), to);
    QCOMPARE(QPoint(fixture.script("document.getElementById('box').scrollLeft"),
                    fixture.script("document.getElementById('box').scrollTop")),
             boxScroll);
    QVERIFY(fixture.overshot.isEmpty());
    QCOMPARE(fixture.frame()->scrollPosition(), QPoint(0, 0));
}

// Boxes are found at the cursor's place in the view, however far the page
// is scrolled.
void tst_Sim4WayNav::boxOnScrolledPage()
{
    NavView fixture(ScrolledPage);
    QVERIFY(fixture.ready);
    fixture.frame()->setScrollPosition(QPoint(0, 200));
    // Scroll positions are clamped to the page, which the 2000 pixel paragraph makes long enough;
    // the box then shows at 250 - 200 = 50.
    QCOMPARE(fixture.frame()->scrollPosition(), QPoint(0, 200));
    fixture.cursor->move(130, 120); // the box shows at 50-150 down
    fixture.nav.navigate(PhoneKeyDown);
    QCOMPARE(fixture.cursor->pos(), QPoint(130, 120));
    QCOMPARE(fixture.script("document.getElementById('box').scrollTop"), 15);
    QCOMPARE(fixture.frame()->scrollPosition(), QPoint(0, 200));
}

void tst_Sim4WayNav::canScrollOverflow()
{
    NavView fixture(NavPage);
    QVERIFY(fixture.ready);
    QVERIFY(canScrollOverflowAt(fixture.frame(), 1, 0, QPoint(150, 50)));
    QVERIFY(canScrollOverflowAt(fixture.frame(), 0, 1, QPoint(150, 50)));
    // Asking must not scroll: the sum is 0 while both offsets are still at the start.
    QCOMPARE(fixture.script("document.getElementById('box').scrollLeft + document.getElementById('box').scrollTop"), 0);
    // At its origin the box cannot go back, and outside it nothing scrolls.
    QVERIFY(!canScrollOverflowAt(fixture.frame(), -1, 0, QPoint(150, 50)));
    QVERIFY(!canScrollOverflowAt(fixture.frame(), 0, -1, QPoint(150, 50)));
    QVERIFY(!canScrollOverflowAt(fixture.frame(), 1, 1, QPoint(50, 230)));
}

QTEST_MAIN(tst_Sim4WayNav)
#include "tst_sim4waynav.moc"
