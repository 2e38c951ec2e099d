/*
 * Feeds mouse input to a web view that has a FakeTouchEventGenerator on it and checks two things:
 * which touch events reach the page and which mouse events get past the generator. TouchView loads
 * a small test page, shows it, and puts one Recorder on the view and one on the page. The tests
 * press, move and release through the window, or send events straight to the view, and then
 * compare the two logs. Some also read the click counter or touch log that the page's script
 * keeps. The order in which filters are installed on the view matters, since it decides whether a
 * recorder sees what the generator swallows.
 */
#include "device/FakeTouchEventGenerator.h"

#include <QMouseEvent>
#include <QTimer>
#include <QTouchEvent>
#include <QWebFrame>
#include <QWebPage>
#include <QWebView>
#include <QtTest>

namespace {

// A box to click, a click counter and a log of the touch events the page
// receives, with the first changed point's position.
const char TouchPage[] =
    "<html><body style='margin:0'>"
    "<div id='box' style='width:300px;height:300px' onclick='window.clicks++'></div>"
    "<script>"
    "window.clicks = 0; window.touches = [];"
    "['touchstart', 'touchmove', 'touchend'].forEach(function(name) {"
    "  document.addEventListener(name, function(e) {"
    "    var p = e.changedTouches[0];"
    "    touches.push(name + ' ' + p.clientX + ',' + p.clientY);"
    "  });"
    "});"
    "</script></body></html>";

// Records the events that reach an object: touch events as
// "begin/update/end state x,y id pressure", mouse events by their type,
// leaving out the hovering moves with no button held.
class Recorder : public QObject
{
public:
    // Qt runs the filter installed last first, so a recorder created before another filter on the
    // same object sees only the events which that filter lets through.
    explicit Recorder(QObject *watched) { watched->installEventFilter(this); }

    QStringList touches;
    QList<QEvent::Type> mouse;

    // Returns false for each event, so recording does not change what the watched object receives.
    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
            touches << describe(static_cast<QTouchEvent *>(event));
            break;
        case QEvent::MouseMove:
            // For a move, button() is NoButton by Qt's convention, so the held buttons are what
            // tell a drag from a hover.
            if (static_cast<QMouseEvent *>(event)->buttons() != Qt::NoButton)
                mouse << event->type();
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            mouse << event->type();
            break;
        default:
            break;
        }
        return false;
    }

private:
    // Writes the event type once, then each touch point, all joined by spaces. A press at 50,60
    // with id 0 and full pressure gives "begin pressed 50,60 id0 1", the form the expected lists
    // are written in.
    static QString describe(const QTouchEvent *event)
    {
        const char *type = event->type() == QEvent::TouchBegin ? "begin"
            : event->type() == QEvent::TouchEnd                ? "end"
                                                               : "update";
        QStringList text{QString::fromLatin1(type)};
        for (const QTouchEvent::TouchPoint &p : event->touchPoints()) {
            // A stationary point would also read as "moved", since only pressed and released are
            // told apart.
            const char *state = p.state() == Qt::TouchPointPressed ? "pressed"
                : p.state() == Qt::TouchPointReleased              ? "released"
                                                                   : "moved";
            text << QStringLiteral("%1 %2,%3 id%4 %5")
                        .arg(QLatin1String(state))
                        .arg(p.pos().x())
                        .arg(p.pos().y())
                        .arg(p.id())
                        .arg(p.pressure());
        }
        return text.join(QLatin1Char(' '));
    }
};

// A shown page view with a recorder of the mouse events that pass the
// generator (installed first, so it runs after it) and of the touch events
// its page gets.
struct TouchView
{
    TouchView()
    {
        // Larger than the page's 300x300 box, which sits at 0,0 because the body has no margin.
        // The points the tests use, up to 70,90, therefore lie inside the box, and view and page
        // coordinates are the same.
        view.resize(320, 320);
        // The spy must exist before setHtml(), or a load that finishes within that call would go
        // unnoticed.
        QSignalSpy loaded(&view, &QWebView::loadFinished);
        view.setHtml(QString::fromLatin1(TouchPage));
        // wait() waits for a further signal, so it is skipped if one has already arrived. After a
        // timeout the && stops before first() is called on an empty list. The value read is the
        // signal's own success flag.
        ready = (!loaded.isEmpty() || loaded.wait(5000)) && loaded.first().first().toBool();
        view.show();
        // The wait stands first so that it runs even if loading failed; ready then holds only if
        // both steps worked.
        ready = QTest::qWaitForWindowExposed(&view) && ready;
        // Only events for which the generator's filter returns false get as far as this recorder,
        // so a missing entry means a swallowed event.
        passed = new Recorder(&view);
        pageEvents = new Recorder(view.page());
        generator = new FakeTouchEventGenerator(&view);
    }

    // Null until the native window exists; the constructor's show() takes care of that.
    QWindow *window() const { return view.windowHandle(); }
    // Reaches the generator's timer as its child object, which lets tests look at it and stop it
    // without waiting.
    QTimer *tapTimer() const { return generator->findChild<QTimer *>(); }
    // Runs code in the page's main frame and returns its result, so tests can read the counters
    // kept by the page script.
    QVariant script(const char *code) const
    {
        return view.page()->mainFrame()->evaluateJavaScript(QString::fromLatin1(code));
    }

    QWebView view;
    bool ready;
    Recorder *passed;
    Recorder *pageEvents;
    FakeTouchEventGenerator *generator;
};

// Delivers the event synchronously and directly to the target, bypassing the window. This allows
// combinations of button and held buttons that simulated window input would not produce.
void sendMouse(QObject *target, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons,
               const QPoint &pos)
{
    // The global position is moved 1000 pixels away from the local one, so code that took the
    // wrong one would report 1005,1005 instead of 5,5.
    QMouseEvent event(type, pos, pos + QPoint(1000, 1000), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &event);
}

} // namespace

class tst_FakeTouchEventGenerator : public QObject
{
    Q_OBJECT

private slots:
    void construction();
    void tapClicks();
    void dragSwallowsRelease();
    void longPressSwallowsRelease();
    void pageSeesTouches();
    void unmatchedEvents_data();
    void unmatchedEvents();
    void otherButtons();
    void notAWebView();
};

void tst_FakeTouchEventGenerator::construction()
{
    QWidget target;
    // Owned by the target through the parent link checked below, hence no delete here.
    auto *generator = new FakeTouchEventGenerator(&target);
    QCOMPARE(generator->parent(), &target);
    QTimer *timer = generator->findChild<QTimer *>();
    QVERIFY(timer);
    QVERIFY(timer->isSingleShot());
    QVERIFY(!timer->isActive());

    // With a null target the generator creates no timer and its filter passes events on. A release
    // is the telling event to try, because a working generator swallows one that comes without a
    // running timer.
    FakeTouchEventGenerator inert(nullptr);
    QVERIFY(!inert.findChild<QTimer *>());
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(1, 1), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QVERIFY(!inert.eventFilter(&target, &release));
}

// A release while the timer still runs is a tap: the page gets a touch end, and the mouse release
// goes through as well, so the page can make a click of the pair.
void tst_FakeTouchEventGenerator::tapClicks()
{
    TouchView fixture;
    QVERIFY(fixture.ready);
    QTest::mousePress(fixture.window(), Qt::LeftButton, {}, QPoint(50, 60));
    QVERIFY(fixture.tapTimer()->isActive());
    // In milliseconds: the longest a press may last and still count as a tap.
    QCOMPARE(fixture.tapTimer()->interval(), 2000);
    QTest::mouseRelease(fixture.window(), Qt::LeftButton, {}, QPoint(50, 60));

    QCOMPARE(fixture.pageEvents->touches,
             QStringList({"begin pressed 50,60 id0 1", "end released 50,60 id0 1"}));
    QCOMPARE(fixture.passed->mouse, QList<QEvent::Type>({QEvent::MouseButtonPress, QEvent::MouseButtonRelease}));
    // Polls with the event loop running, so the click need not have been counted by the time the
    // release call returns.
    QTRY_COMPARE(fixture.script("clicks").toInt(), 1);
}

// A move with the left button held stops the tap timer. The release then finds it stopped and is
// swallowed, and without a mouse release the page makes no click.
void tst_FakeTouchEventGenerator::dragSwallowsRelease()
{
    TouchView fixture;
    QVERIFY(fixture.ready);
    QTest::mousePress(fixture.window(), Qt::LeftButton, {}, QPoint(50, 60));
    QTest::mouseMove(fixture.window(), QPoint(70, 90));
    QVERIFY(!fixture.tapTimer()->isActive());
    QTest::mouseRelease(fixture.window(), Qt::LeftButton, {}, QPoint(70, 90));

    // Only a tap finishes with an "end" event. A drag finishes with an update whose point is in
    // the released state.
    QCOMPARE(fixture.pageEvents->touches,
             QStringList({"begin pressed 50,60 id0 1", "update moved 70,90 id0 1",
                          "update released 70,90 id0 1"}));
    QCOMPARE(fixture.passed->mouse, QList<QEvent::Type>({QEvent::MouseButtonPress, QEvent::MouseMove}));
    QCOMPARE(fixture.script("clicks").toInt(), 0);
}

// The tap timer running out is the same as it being stopped: a release
// after it is swallowed.
void tst_FakeTouchEventGenerator::longPressSwallowsRelease()
{
    TouchView fixture;
    QVERIFY(fixture.ready);
    QTest::mousePress(fixture.window(), Qt::LeftButton, {}, QPoint(50, 60));
    // Stands in for holding the button for the full two seconds.
    fixture.tapTimer()->stop();
    QTest::mouseRelease(fixture.window(), Qt::LeftButton, {}, QPoint(50, 60));

    QCOMPARE(fixture.pageEvents->touches,
             QStringList({"begin pressed 50,60 id0 1", "update released 50,60 id0 1"}));
    QCOMPARE(fixture.passed->mouse, QList<QEvent::Type>({QEvent::MouseButtonPress}));
    QCOMPARE(fixture.script("clicks").toInt(), 0);

    // The next touch starts afresh.
    QTest::mouseClick(fixture.window(), Qt::LeftButton, {}, QPoint(10, 10));
    // Skips the two entries left by the long press, so only the new tap is compared.
    QCOMPARE(fixture.pageEvents->touches.mid(2),
             QStringList({"begin pressed 10,10 id0 1", "end released 10,10 id0 1"}));
}

// The page's script gets a touchend although the last Qt event of a drag is an update, so the
// released state of the point is what counts for the page.
void tst_FakeTouchEventGenerator::pageSeesTouches()
{
    TouchView fixture;
    QVERIFY(fixture.ready);
    QTest::mousePress(fixture.window(), Qt::LeftButton, {}, QPoint(50, 60));
    QTest::mouseMove(fixture.window(), QPoint(70, 90));
    QTest::mouseRelease(fixture.window(), Qt::LeftButton, {}, QPoint(70, 90));
    QCOMPARE(fixture.script("touches.join('|')").toString(),
             QStringLiteral("touchstart 50,60|touchmove 70,90|touchend 70,90"));
}

// Mouse input the generator does not see as part of a touch: a release with
// no press before it, a move with the left button but no press, a move
// without the left button, and a double-click.
void tst_FakeTouchEventGenerator::unmatchedEvents_data()
{
    // The types and buttons lists run in parallel, one entry for each event sent; the other two
    // columns hold the expected logs.
    QTest::addColumn<QList<QEvent::Type>>("types");
    QTest::addColumn<QList<int>>("buttons");
    QTest::addColumn<QStringList>("touches");
    QTest::addColumn<QList<QEvent::Type>>("passed");
    // No press means no running timer, so the release takes the same path as one after a long
    // press: an update with a released point, and the mouse event swallowed.
    QTest::newRow("release without press")
        << QList<QEvent::Type>{QEvent::MouseButtonRelease} << QList<int>{Qt::NoButton}
        << QStringList{"update released 5,5 id0 1"} << QList<QEvent::Type>();
    // The move is both turned into a touch and passed on; only the release is held back.
    QTest::newRow("left move without press, then release")
        << QList<QEvent::Type>{QEvent::MouseMove, QEvent::MouseButtonRelease}
        << QList<int>{Qt::LeftButton, Qt::NoButton}
        << QStringList{"update moved 5,5 id0 1", "update released 5,5 id0 1"}
        << QList<QEvent::Type>{QEvent::MouseMove};
    QTest::newRow("move without the left button")
        << QList<QEvent::Type>{QEvent::MouseMove} << QList<int>{Qt::RightButton} << QStringList()
        << QList<QEvent::Type>{QEvent::MouseMove};
    QTest::newRow("double-click")
        << QList<QEvent::Type>{QEvent::MouseButtonDblClick} << QList<int>{Qt::LeftButton} << QStringList()
        << QList<QEvent::Type>{QEvent::MouseButtonDblClick};
}

void tst_FakeTouchEventGenerator::unmatchedEvents()
{
    QFETCH(QList<QEvent::Type>, types);
    QFETCH(QList<int>, buttons);
    QFETCH(QStringList, touches);
    QFETCH(QList<QEvent::Type>, passed);
    TouchView fixture;
    QVERIFY(fixture.ready);
    // Each event names the left button as its button, moves included. The row with the right
    // button held still yields no touch, which shows that a move is judged by the held buttons.
    for (int i = 0; i < types.size(); ++i)
        sendMouse(&fixture.view, types.at(i), Qt::LeftButton, Qt::MouseButtons(buttons.at(i)), QPoint(5, 5));
    QCOMPARE(fixture.pageEvents->touches, touches);
    QCOMPARE(fixture.passed->mouse, passed);
}

// Any button begins a touch; moving with it held, if it is not the left
// one, is no part of the touch.
void tst_FakeTouchEventGenerator::otherButtons()
{
    TouchView fixture;
    QVERIFY(fixture.ready);
    // Sent straight to the view: through the window, the right button
    // would open the page's context menu.
    sendMouse(&fixture.view, QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton, QPoint(50, 60));
    sendMouse(&fixture.view, QEvent::MouseMove, Qt::NoButton, Qt::RightButton, QPoint(70, 90));
    // The pointer has moved by 20,30, but with the right button held that does not stop the timer.
    QVERIFY(fixture.tapTimer()->isActive());
    sendMouse(&fixture.view, QEvent::MouseButtonRelease, Qt::RightButton, Qt::NoButton, QPoint(70, 90));
    // No update lies between the two entries, and the release counts as a tap, though it happens
    // away from the press.
    QCOMPARE(fixture.pageEvents->touches,
             QStringList({"begin pressed 50,60 id0 1", "end released 70,90 id0 1"}));
    QCOMPARE(fixture.passed->mouse,
             QList<QEvent::Type>({QEvent::MouseButtonPress, QEvent::MouseMove, QEvent::MouseButtonRelease}));
}

// On a plain widget a press passes through without starting the timer. The release therefore finds
// no running timer and is swallowed, as it would be after a drag.
void tst_FakeTouchEventGenerator::notAWebView()
{
    QWidget target;
    // Must be installed before the generator, or it would also log the release that the generator
    // swallows.
    Recorder passed(&target);
    auto *generator = new FakeTouchEventGenerator(&target);
    sendMouse(&target, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, QPoint(5, 5));
    QVERIFY(!generator->findChild<QTimer *>()->isActive());
    sendMouse(&target, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, QPoint(6, 6));
    sendMouse(&target, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, QPoint(6, 6));
    QCOMPARE(passed.mouse, QList<QEvent::Type>({QEvent::MouseButtonPress, QEvent::MouseMove}));
}

// Creates the QApplication that widgets need. The moc file is included below because the Q_OBJECT
// class is declared in this source file.
QTEST_MAIN(tst_FakeTouchEventGenerator)
#include "tst_faketoucheventgenerator.moc"
