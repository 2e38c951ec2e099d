/*
 * Checks that a widget handed to QtScroller::scroller() responds to scrolling, for the viewport of
 * a QScrollArea and for a QWebView. Some tests send prepare or scroll events by hand and read back
 * what the widget did with them; others go through the scroller with scrollTo() or feedInput() and
 * look at where the content ended up. The scroller is requested before events are sent or a page
 * is loaded. The timestamps given to feedInput() are made up, so gesture speeds do not depend on
 * how fast the test runs.
 */
#include "device/QtScrollEvent.h"
#include "device/QtScrollPrepareEvent.h"
#include "device/QtScroller.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QWebFrame>
#include <QWebView>
#include <QtTest>

namespace {

// Two nested scrolling levels: a 100 px box with 1000 px inside it, on a page 100 + 3000 px tall.
// The box is 200 px wide, so a 240 px view needs no horizontal scrolling.
const char LongPage[] =
    "<html><body style='margin:0'>"
    "<div id='box' style='width:200px;height:100px;overflow:auto'>"
    "<div style='height:1000px'>box</div></div>"
    "<div style='height:3000px'>page</div>"
    "</body></html>";

const char ShortPage[] = "<html><body style='margin:0'><p>short</p></body></html>";

// The spy is connected before setHtml(), so a load that finishes at once is caught too, and wait()
// is skipped then. Gives false on a timeout of 5 s as well as on a load reported as failed.
bool load(QWebView &view, const char *html)
{
    QSignalSpy loaded(&view, &QWebView::loadFinished);
    view.setHtml(QString::fromLatin1(html));
    return (!loaded.isEmpty() || loaded.wait(5000)) && loaded.first().first().toBool();
}

struct ScrollArea
{
    ScrollArea()
    {
        auto *content = new QWidget;
        content->resize(1000, 2000);
        slider = new QSlider(content);
        slider->setGeometry(0, 50, 50, 20);
        // The area takes ownership of the content, and the content already owns the slider, so
        // neither is deleted here. At 1000x2000 inside 200x200, both scroll bars get a range.
        area.setWidget(content);
        area.resize(200, 200);
        area.show();
    }

    QScrollArea area;
    QSlider *slider;
};

} // namespace

// QtTest runs a slot ending in _data first and then calls the slot it is named after once for each
// row.
class tst_QtScrollerFilter : public QObject
{
    Q_OBJECT

private slots:
    void scrollAreaPrepare_data();
    void scrollAreaPrepare();
    void scrollAreaScroll();
    void webViewRange_data();
    void webViewRange();
    void webViewScroll();
    void dragOverScrollableElement();
};

void tst_QtScrollerFilter::scrollAreaPrepare_data()
{
    QTest::addColumn<QPointF>("press");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("on the content") << QPointF(100, 100) << true;
    // The press at y 15 lands on content y 15 + 40 = 55, inside the slider's 50 to 69. Without
    // adding the scroll offset it would miss the slider.
    QTest::newRow("on a slider") << QPointF(10, 15) << false; // the content is scrolled by 40
}

void tst_QtScrollerFilter::scrollAreaPrepare()
{
    QFETCH(QPointF, press);
    QFETCH(bool, accepted);
    ScrollArea fixture;
    QWidget *viewport = fixture.area.viewport();
    QtScroller::scroller(viewport);
    fixture.area.verticalScrollBar()->setValue(40);
    QtScrollPrepareEvent prepare(press);
    // A QEvent starts out accepted, so the flag is cleared to make sure that an accepted event was
    // accepted by a handler.
    prepare.ignore();
    QCoreApplication::sendEvent(viewport, &prepare);
    QCOMPARE(prepare.isAccepted(), accepted);
    if (accepted) {
        QCOMPARE(prepare.viewportSize(), QSizeF(viewport->size()));
        // The range holds scroll positions, not the content's size, so it ends at the scroll bars'
        // maximum.
        QCOMPARE(prepare.contentRange(), QRectF(0, 0, fixture.area.horizontalScrollBar()->maximum(),
                                                fixture.area.verticalScrollBar()->maximum()));
        QCOMPARE(prepare.contentPosition(), QPointF(0, 40));
    }
}

void tst_QtScrollerFilter::scrollAreaScroll()
{
    ScrollArea fixture;
    QWidget *viewport = fixture.area.viewport();
    QtScroller *scroller = QtScroller::scroller(viewport);
    // With a time of 0 the bars must have moved by the time the call returns, as no event loop
    // runs in between.
    scroller->scrollTo(QPointF(100, 300), 0);
    QCOMPARE(fixture.area.horizontalScrollBar()->value(), 100);
    QCOMPARE(fixture.area.verticalScrollBar()->value(), 300);

    // Without panning feedback the overshoot moves the viewport, and back.
    const QPoint home = viewport->pos();
    // The viewport moves against the sign of the overshoot: -30, past the top edge, pushes it 30
    // px down.
    QtScrollEvent overshoot(QPointF(0, 0), QPointF(0, -30), QtScrollEvent::ScrollContinues, QPointF());
    QVERIFY(QCoreApplication::sendEvent(viewport, &overshoot));
    QCOMPARE(viewport->pos(), home + QPoint(0, 30));
    QtScrollEvent back(QPointF(0, 0), QPointF(), QtScrollEvent::ScrollEnds, QPointF());
    QVERIFY(QCoreApplication::sendEvent(viewport, &back));
    QCOMPARE(viewport->pos(), home);
}

void tst_QtScrollerFilter::webViewRange_data()
{
    QTest::addColumn<QByteArray>("html");
    QTest::addColumn<bool>("scrollable");
    QTest::newRow("short page") << QByteArray(ShortPage) << false;
    QTest::newRow("long page") << QByteArray(LongPage) << true;
}

void tst_QtScrollerFilter::webViewRange()
{
    QFETCH(QByteArray, html);
    QFETCH(bool, scrollable);
    QWebView view;
    view.resize(240, 320);
    view.show();
    QtScroller::scroller(&view);
    QVERIFY(load(view, html.constData()));
    QWebFrame *frame = view.page()->mainFrame();
    // The page is loaded after the scroller was requested, and the bars must still be off. Their
    // absence leaves the full 240x320 to the page, which the sizes below count on.
    QCOMPARE(frame->scrollBarPolicy(Qt::Vertical), Qt::ScrollBarAlwaysOff);
    QCOMPARE(frame->scrollBarPolicy(Qt::Horizontal), Qt::ScrollBarAlwaysOff);

    QtScrollPrepareEvent prepare(QPointF(10, 10));
    prepare.ignore();
    QCoreApplication::sendEvent(&view, &prepare);
    // A page that fits is accepted as well; it just gets an empty range.
    QVERIFY(prepare.isAccepted());
    QCOMPARE(prepare.viewportSize(), QSizeF(240, 320));
    // For the long page this is 3100 - 320 = 2780.
    const qreal maxY = scrollable ? frame->contentsSize().height() - 320 : 0;
    QCOMPARE(prepare.contentRange(), QRectF(0, 0, 0, maxY));
}

void tst_QtScrollerFilter::webViewScroll()
{
    QWebView view;
    view.resize(240, 320);
    view.show();
    QtScroller *scroller = QtScroller::scroller(&view);
    QVERIFY(load(view, LongPage));
    scroller->scrollTo(QPointF(0, 700), 0);
    QCOMPARE(view.page()->mainFrame()->scrollPosition(), QPoint(0, 700));
}

void tst_QtScrollerFilter::dragOverScrollableElement()
{
    QWebView view;
    view.resize(240, 320);
    view.show();
    QtScroller *scroller = QtScroller::scroller(&view);
    QVERIFY(load(view, LongPage));
    QWebFrame *frame = view.page()->mainFrame();
    const QPoint press(50, 50); // inside the scrolling box
    scroller->feedInput(QtScroller::PressInput, press, 0);
    QCOMPARE(scroller->state(), QtScroller::Pressed);
    // One centimetre upwards, converted to pixels so that the gesture is equally long at any
    // screen resolution.
    const QPointF up(50, 50 - 0.01 * scroller->pixelsPerMetre().y());
    QVERIFY(scroller->feedInput(QtScroller::MoveInput, up, 100));
    QCOMPARE(scroller->state(), QtScroller::Dragging);

    // The finger moves the box while it is down; the page stays.
    QTRY_VERIFY(frame->evaluateJavaScript("document.getElementById('box').scrollTop").toInt() > 0);
    QCOMPARE(frame->scrollPosition(), QPoint(0, 0));

    // A quick release does not fling the page the box had kept still.
    scroller->feedInput(QtScroller::ReleaseInput, up, 110);
    // The finger covered 1 cm in 100 ms, about 0.1 m/s, yet the state has to go straight from
    // Dragging to Inactive with no scrolling phase.
    QCOMPARE(scroller->state(), QtScroller::Inactive);
    QCOMPARE(frame->scrollPosition(), QPoint(0, 0));
    QCOMPARE(scroller->finalPosition(), QPointF(0, 0));
}

QTEST_MAIN(tst_QtScrollerFilter)
#include "tst_qtscrollerfilter.moc"
