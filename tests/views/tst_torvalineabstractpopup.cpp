/*
 * Checks what the popup base class does for its subclasses: which keys its navigation filter
 * consumes, and how it attaches to, moves between and leaves views. CountingPopup adds only
 * counters, so a test can tell whether the filter was called as well as what it answered. Keys
 * sent through the screen fixture or sendEvent() depend on the filter being installed, while
 * pcNavigationKeys() calls eventFilter() itself and tests the decision alone.
 */
#include "tests/views/PhoneScreenFixture.h"

#include "device/PhoneKeys.h"
#include "views/TorvalineAbstractPopup.h"

#include <QKeyEvent>
#include <QTest>

namespace {

// The smallest popup: counts what its filter sees and how often it was
// taken down.
class CountingPopup : public TorvalineAbstractPopup
{
public:
    using TorvalineAbstractPopup::TorvalineAbstractPopup;

    // Counts skin key releases only, whatever the filter answers. Other events, such as view
    // events, leave it at 0.
    int filtered = 0;
    int detached = 0;

    // The override must still call detachFromScreen(): without it the call would be counted, but
    // the popup would stay on the view.
    void detach() override
    {
        ++detached;
        detachFromScreen();
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (int(event->type()) == EventSkinKeyRelease)
            ++filtered;
        return filterNavigationEvent(watched, event);
    }
};

} // namespace

class tst_TorvalineAbstractPopup : public QObject
{
    Q_OBJECT

private slots:
    void skinCursorKeys_data();
    void skinCursorKeys();
    void pcNavigationKeys_data();
    void pcNavigationKeys();
    void viewEventsDetach_data();
    void viewEventsDetach();
    void attachingTwiceFiltersOnce();
    void reparentMovesFilter();
};

void tst_TorvalineAbstractPopup::skinCursorKeys_data()
{
    QTest::addColumn<QString>("touchType");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<int>("keyCode");
    QTest::addColumn<bool>("consumed");

    // A key is consumed only if three things hold together: the phone is non-touch, the popup is
    // visible and the key is a cursor key. The later rows break one condition at a time and expect
    // false.
    QTest::newRow("non-touch, shown, down") << "Non touch" << true << int(PhoneKeyDown) << true;
    QTest::newRow("non-touch, shown, up") << "Non touch" << true << int(PhoneKeyUp) << true;
    QTest::newRow("non-touch, shown, left") << "Non touch" << true << int(PhoneKeyLeft) << true;
    QTest::newRow("non-touch, shown, right") << "Non touch" << true << int(PhoneKeyRight) << true;
    QTest::newRow("non-touch, shown, soft keys left to the popup") << "Non touch" << true
                                                                   << int(PhoneKeyRightSoft) << false;
    QTest::newRow("non-touch, shown, OK left to the popup") << "Non touch" << true << int(PhoneKeySelect) << false;
    QTest::newRow("non-touch, hidden") << "Non touch" << false << int(PhoneKeyDown) << false;
    QTest::newRow("touch, shown") << "Touch and Type" << true << int(PhoneKeyDown) << false;
    QTest::newRow("full touch, shown") << "Full Touch" << true << int(PhoneKeyUp) << false;
}

void tst_TorvalineAbstractPopup::skinCursorKeys()
{
    QFETCH(QString, touchType);
    QFETCH(bool, visible);
    QFETCH(int, keyCode);
    QFETCH(bool, consumed);

    PhoneScreenFixture screen(QStringLiteral("240x320"), touchType);
    CountingPopup popup(nullptr);
    popup.attachToScreen();
    // Set after attaching, so the hidden row tests a popup that is attached but not shown.
    popup.setVisible(visible);

    QCOMPARE(screen.releaseKey(keyCode), consumed);
}

void tst_TorvalineAbstractPopup::pcNavigationKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("consumed");

    QTest::newRow("Return") << int(Qt::Key_Return) << true;
    QTest::newRow("Enter") << int(Qt::Key_Enter) << true;
    QTest::newRow("Left") << int(Qt::Key_Left) << true;
    QTest::newRow("Down") << int(Qt::Key_Down) << true;
    QTest::newRow("a letter passes") << int(Qt::Key_A) << false;
}

void tst_TorvalineAbstractPopup::pcNavigationKeys()
{
    QFETCH(int, key);
    QFETCH(bool, consumed);

    // The arrow keys belong to the popup on touch phones too.
    PhoneScreenFixture screen(QStringLiteral("240x320"), QStringLiteral("Touch and Type"));
    CountingPopup popup(nullptr);
    popup.attachToScreen();
    popup.show();

    for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        QKeyEvent event(type, key, Qt::NoModifier);
        // Press and release must get the same answer, or the view would see half of a keystroke.
        QCOMPARE(popup.eventFilter(screen.view(), &event), consumed);
    }
    popup.hide();
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    // Once hidden, the popup lets each of these keys pass, even Return, which it consumed twice in
    // the loop above.
    QVERIFY(!popup.eventFilter(screen.view(), &event));
}

void tst_TorvalineAbstractPopup::viewEventsDetach_data()
{
    QTest::addColumn<int>("type");

    QTest::newRow("views reload") << int(EventViewReload);
    QTest::newRow("views close") << int(EventViewClose);
}

void tst_TorvalineAbstractPopup::viewEventsDetach()
{
    QFETCH(int, type);

    PhoneScreenFixture screen(QStringLiteral("240x320"), QStringLiteral("Non touch"));
    CountingPopup popup(nullptr);
    popup.attachToScreen();
    popup.show();

    screen.sendViewEvent(type);

    QCOMPARE(popup.detached, 1);
    // The popup reacts to the event without consuming it, so the view still receives it once.
    QCOMPARE(screen.view()->viewEvents, 1);
    QVERIFY(!popup.isVisible());
    QVERIFY(!popup.parentWidget());
    // Unparented, the popup no longer watches the view.
    QVERIFY(!screen.releaseKey(PhoneKeyDown));
    QCOMPARE(popup.filtered, 0);
}

void tst_TorvalineAbstractPopup::attachingTwiceFiltersOnce()
{
    PhoneScreenFixture screen(QStringLiteral("240x320"), QStringLiteral("Non touch"));
    CountingPopup popup(nullptr);
    popup.attachToScreen();
    popup.attachToScreen();
    popup.reparent(screen.view(), Qt::WindowFlags());

    QCOMPARE(popup.parentWidget(), screen.view());
    // With this attribute, mouse events that the popup leaves unhandled stop there instead of
    // going on to its parent, the view.
    QVERIFY(popup.testAttribute(Qt::WA_NoMousePropagation));
    screen.releaseKey(PhoneKeyDown);
    // Two attachments and a reparent to the same view must still give one filter call for one key.
    QCOMPARE(popup.filtered, 1);
}

void tst_TorvalineAbstractPopup::reparentMovesFilter()
{
    PhoneScreenFixture screen(QStringLiteral("240x320"), QStringLiteral("Non touch"));
    // Declared before the popup so that it is destroyed after it. The popup ends as a child of
    // this view, and a parent destroyed first would delete a child that lives on the stack.
    PhoneScreenFixture::View other;
    CountingPopup popup(nullptr);
    popup.attachToScreen();

    popup.reparent(&other, Qt::WindowFlags());
    screen.releaseKey(PhoneKeyDown);
    QCOMPARE(popup.filtered, 0);

    // Sent through Qt to the new view, so the count can rise from 0 to 1 only if reparent()
    // installed the filter there.
    QDeviceSkinEvent event(EventSkinKeyRelease, PhoneKeyDown, QString(), false);
    QCoreApplication::sendEvent(&other, &event);
    QCOMPARE(popup.filtered, 1);
    QCOMPARE(popup.parentWidget(), &other);
}

QTEST_MAIN(tst_TorvalineAbstractPopup)
#include "tst_torvalineabstractpopup.moc"
