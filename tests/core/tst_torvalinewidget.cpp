/*
 * Drives a frameless window's event filter with synthetic mouse events and checks what is
 * consumed, how the window moves, resizes or closes, and what a locale change announces. A small
 * window class supplies three child widgets, and most tests call the filter on them directly
 * through one helper, so its return value can be checked. A press starts a gesture, moves act on
 * it and the release ends it, so the order of the calls within a test matters. Each test builds a
 * fresh window; the program folder is the one setting that outlives it, and the last test puts
 * that back.
 */
#include "core/TorvalineWidget.h"

#include "core/Platform.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The three looks are compared as whole strings, so a changed space or property order in the
// widget's style sheet fails the test even if it renders the same.
const QString gNormalStyle = QStringLiteral(
    "min-width:208px;min-height:53px;background-image:url(:/Window-assets/top_right_for_webinspector.png);"
    "background-repeat:no-repeat;");
const QString gHoveredStyle = QStringLiteral(
    "min-width:208px;min-height:53px;background-image:url(:/Window-assets/top_right_for_webinspector_hover.png);"
    "background-repeat:no-repeat;");
const QString gPressedStyle = QStringLiteral(
    "min-width:208px;min-height:53px;background-image:url(:/Window-assets/top_right_for_webinspector_clicked.png);"
    "background-repeat:no-repeat;");

// A frameless window with a title, a close handle and a resize handle, as the
// simulator's own windows build them.
class FramedWindow : public TorvalineWidget
{
public:
    // The object names are what mark the close and resize handles here; the title has a plain name
    // of its own. The window owns the children as their parent, so they need no deletion.
    FramedWindow()
    {
        title = new QWidget(this);
        title->setObjectName(QStringLiteral("title"));
        title->setGeometry(0, 0, 200, 53);
        closeHandle = new QWidget(this);
        closeHandle->setObjectName(TorvalineWidget::closeHandleName());
        closeHandle->setGeometry(200, 0, 208, 53);
        resizeHandle = new QWidget(this);
        resizeHandle->setObjectName(TorvalineWidget::resizeHandleName());
        resizeHandle->setGeometry(390, 290, 10, 10);
        // Needed for events that Qt delivers itself, as in closeSpot(). The mouse() helper calls
        // the filter directly and would work without it.
        for (QWidget *frame : {title, closeHandle, resizeHandle})
            frame->installEventFilter(this);
        // The tests count on these numbers: the position (100, 100) is the base for drags, 408 x
        // 300 the base for resizes, and 408 is the title's 200 plus the close handle's 208.
        setGeometry(100, 100, 408, 300);
    }

    QWidget *title = nullptr;
    QWidget *closeHandle = nullptr;
    QWidget *resizeHandle = nullptr;
};

// Sends a mouse event to a frame widget and says whether the window consumed it.
bool mouse(FramedWindow &window, QWidget *target, QEvent::Type type, const QPoint &local, const QPoint &global,
           Qt::MouseButton button = Qt::LeftButton)
{
    // Follows Qt's convention: a release no longer lists its button as held, and a move names no
    // button of its own but lists the held one. A move sent with Qt::NoButton is thus a plain
    // hover with nothing pressed.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent event(type, local, global, type == QEvent::MouseMove ? Qt::NoButton : button, held, Qt::NoModifier);
    // The target never receives the event, so the result is the filter's answer alone.
    return window.eventFilter(target, &event);
}

} // namespace

class tst_TorvalineWidget : public QObject
{
    Q_OBJECT

private slots:
    void hoverAttribute();
    void dragMovesTheWindow_data();
    void dragMovesTheWindow();
    void otherButtonsAreNotConsumed();
    void resizeHandleResizes();
    void closeSpot_data();
    void closeSpot();
    void closeSpotLooks();
    void leavingTheSpotCancelsTheClose();
    void localeChangeReloadsTranslation();
};

void tst_TorvalineWidget::hoverAttribute()
{
    // Nothing but the constructor has run, so the attribute has to be set there. It makes Qt send
    // hover events as the pointer enters, moves over and leaves the window.
    FramedWindow window;
    QVERIFY(window.testAttribute(Qt::WA_Hover));
}

void tst_TorvalineWidget::dragMovesTheWindow_data()
{
    // The vertical limits come from the real screen, so the rows hold for whatever size the test
    // machine has. With rows 0 to 1079 available, 1079 is accepted and 1080 refused, while 10 is
    // refused and 11 accepted. The values are pointer positions, not window positions, and the row
    // at -500 shows that the left side has no such limit.
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    QTest::addColumn<QPoint>("to");
    QTest::addColumn<bool>("moved");
    QTest::newRow("inside the screen") << QPoint(150, 130) << true;
    QTest::newRow("far to the left is allowed") << QPoint(-500, 130) << true;
    QTest::newRow("at the bottom edge") << QPoint(150, available.bottom()) << true;
    QTest::newRow("below the bottom") << QPoint(150, available.bottom() + 1) << false;
    QTest::newRow("within ten pixels of the top") << QPoint(150, available.top() + 10) << false;
    QTest::newRow("eleven pixels below the top") << QPoint(150, available.top() + 11) << true;
}

void tst_TorvalineWidget::dragMovesTheWindow()
{
    QFETCH(QPoint, to);
    QFETCH(bool, moved);
    FramedWindow window;
    const QPoint start = window.pos();
    const QPoint from(120, 110);
    QVERIFY(mouse(window, window.title, QEvent::MouseButtonPress, QPoint(20, 10), from));
    QCOMPARE(mouse(window, window.title, QEvent::MouseMove, QPoint(20, 10), to), moved);
    // The window shifts by the pointer's travel. For the first row that is (100, 100) + (150, 130)
    // - (120, 110) = (130, 120). A refused move leaves the window where it started instead of
    // stopping it at the limit.
    QCOMPARE(window.pos(), moved ? start + to - from : start);
    // The release is consumed even if the move before it was refused, because the press had
    // already begun a drag.
    QVERIFY(mouse(window, window.title, QEvent::MouseButtonRelease, QPoint(20, 10), to));
    // After the release a move without the button moves nothing.
    QVERIFY(!mouse(window, window.title, QEvent::MouseMove, QPoint(20, 10), to + QPoint(5, 5), Qt::NoButton));
    QCOMPARE(window.pos(), moved ? start + to - from : start);
}

void tst_TorvalineWidget::otherButtonsAreNotConsumed()
{
    FramedWindow window;
    QVERIFY(!mouse(window, window.title, QEvent::MouseButtonPress, QPoint(20, 10), QPoint(120, 110), Qt::RightButton));
    QVERIFY(!mouse(window, window.title, QEvent::MouseButtonRelease, QPoint(20, 10), QPoint(120, 110),
                   Qt::RightButton));
    QVERIFY(!mouse(window, window.closeHandle, QEvent::MouseButtonPress, QPoint(190, 10), QPoint(490, 110),
                   Qt::RightButton));
    // This one is a left release, the helper's default. The right press before it must not have
    // begun a close, so the release has nothing to finish and passes through.
    QVERIFY(!mouse(window, window.closeHandle, QEvent::MouseButtonRelease, QPoint(190, 10), QPoint(490, 110)));
}

void tst_TorvalineWidget::resizeHandleResizes()
{
    FramedWindow window;
    const QPoint start = window.pos();
    QVERIFY(mouse(window, window.resizeHandle, QEvent::MouseButtonPress, QPoint(5, 5), QPoint(495, 395)));
    QVERIFY(mouse(window, window.resizeHandle, QEvent::MouseMove, QPoint(5, 5), QPoint(515, 405)));
    // Two moves show that the growth does not pile up. The pointer travels (20, 10) and then (10,
    // 20), in total (30, 30), giving 438 x 330. Adding each distance from the press to the current
    // size would give 458 x 340 instead.
    QVERIFY(mouse(window, window.resizeHandle, QEvent::MouseMove, QPoint(5, 5), QPoint(525, 425)));
    QCOMPARE(window.size(), QSize(438, 330));
    // Resizing pulls the bottom right corner only; the top left corner stays put.
    QCOMPARE(window.pos(), start);
    QVERIFY(mouse(window, window.resizeHandle, QEvent::MouseButtonRelease, QPoint(5, 5), QPoint(525, 425)));
    QVERIFY(!mouse(window, window.resizeHandle, QEvent::MouseMove, QPoint(5, 5), QPoint(545, 445), Qt::NoButton));
    QCOMPARE(window.size(), QSize(438, 330));
}

// Points are in the close handle's own coordinates. The spot covers columns 186 to 201 and rows 8
// to 23, both ends included, which is 16 x 16 pixels; the rest of the 208 pixel wide handle does
// not close the window.
void tst_TorvalineWidget::closeSpot_data()
{
    QTest::addColumn<QPoint>("spot");
    QTest::addColumn<bool>("closes");
    QTest::newRow("top left corner") << QPoint(186, 8) << true;
    QTest::newRow("bottom right corner") << QPoint(201, 23) << true;
    QTest::newRow("middle") << QPoint(193, 15) << true;
    QTest::newRow("right of the spot") << QPoint(202, 15) << false;
    QTest::newRow("left of the spot") << QPoint(185, 15) << false;
    QTest::newRow("below the spot") << QPoint(193, 24) << false;
}

void tst_TorvalineWidget::closeSpot()
{
    QFETCH(QPoint, spot);
    QFETCH(bool, closes);
    FramedWindow window;
    window.show();
    // The window must really be on screen first, or the visibility check after the click would say
    // nothing about the close.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Through the installed filter, as a real click arrives.
    QTest::mouseClick(window.closeHandle, Qt::LeftButton, Qt::NoModifier, spot);
    QCOMPARE(window.isVisible(), !closes);
}

// Follows one press through all the looks: pressed, unchanged below the spot, normal once the
// pointer leaves its columns, hovered on return, normal after the release.
void tst_TorvalineWidget::closeSpotLooks()
{
    FramedWindow window;
    window.show();
    QWidget *handle = window.closeHandle;
    QVERIFY(mouse(window, handle, QEvent::MouseButtonPress, QPoint(190, 10), QPoint(490, 110)));
    QCOMPARE(handle->styleSheet(), gPressedStyle);
    // Inside the spot's columns but below it: the look stays.
    mouse(window, handle, QEvent::MouseMove, QPoint(190, 40), QPoint(490, 140));
    QCOMPARE(handle->styleSheet(), gPressedStyle);
    mouse(window, handle, QEvent::MouseMove, QPoint(100, 10), QPoint(400, 110));
    QCOMPARE(handle->styleSheet(), gNormalStyle);
    // Coming back gives the hovered look, not the pressed one, although the button is still held.
    mouse(window, handle, QEvent::MouseMove, QPoint(195, 20), QPoint(495, 120));
    QCOMPARE(handle->styleSheet(), gHoveredStyle);
    // The close survives the trip outside, since the release lands in the spot again. Closing also
    // restores the normal look, so a window shown again does not start out highlighted.
    QVERIFY(mouse(window, handle, QEvent::MouseButtonRelease, QPoint(195, 20), QPoint(495, 120)));
    QCOMPARE(handle->styleSheet(), gNormalStyle);
    QVERIFY(!window.isVisible());
}

void tst_TorvalineWidget::leavingTheSpotCancelsTheClose()
{
    FramedWindow window;
    window.show();
    QWidget *handle = window.closeHandle;
    QVERIFY(mouse(window, handle, QEvent::MouseButtonPress, QPoint(190, 10), QPoint(490, 110)));
    mouse(window, handle, QEvent::MouseMove, QPoint(100, 10), QPoint(400, 110));
    // The release goes to the title this time. It is still consumed, as it ends the gesture begun
    // on the handle, but it must not close the window.
    QVERIFY(mouse(window, window.title, QEvent::MouseButtonRelease, QPoint(100, 10), QPoint(400, 110)));
    QVERIFY(window.isVisible());
}

void tst_TorvalineWidget::localeChangeReloadsTranslation()
{
    QTemporaryDir programFolder;
    QVERIFY(programFolder.isValid());
    QVERIFY(QDir(programFolder.path()).mkdir(QStringLiteral("translations")));
    QVERIFY(QFile::copy(QStringLiteral(KORDANE_TEST_TRANSLATION),
                        programFolder.filePath(QStringLiteral("translations/Kordane_en_US.qm"))));
    Platform::setProgramFolder(programFolder.path());

    FramedWindow window;
    QStringList seen;
    // Translates at the moment of the signal, which is when a listener would refresh its texts.
    // The later check needs this, because the translation is no longer in effect once the event
    // has been handled.
    connect(&window, &TorvalineWidget::languageChanged, this,
            [&] { seen.append(QCoreApplication::translate("tst_TorvalineWidget", "Close")); });
    QEvent localeChange(QEvent::LocaleChange);
    // sendEvent() delivers at once, so the list is already filled when it returns.
    QCoreApplication::sendEvent(&window, &localeChange);
    QCOMPARE(seen, QStringList{QStringLiteral("Close (en_US)")});
    QCOMPARE(QCoreApplication::translate("tst_TorvalineWidget", "Close"), QStringLiteral("Close"));

    // Without any translation the signal comes all the same.
    Platform::setProgramFolder(programFolder.filePath(QStringLiteral("elsewhere")));
    QCoreApplication::sendEvent(&window, &localeChange);
    QCOMPARE(seen, (QStringList{QStringLiteral("Close (en_US)"), QStringLiteral("Close")}));
    // The setting is static and would otherwise go on naming a temporary folder that is removed
    // when this function ends.
    Platform::setProgramFolder(QString());
}

QTEST_MAIN(tst_TorvalineWidget)
#include "tst_torvalinewidget.moc"
