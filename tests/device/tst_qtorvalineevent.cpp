/*
 * Checks which event types start out accepted, that a key event keeps the values it was given, and
 * that the type and key numbers stay fixed. RecordingWidget notes each custom event on arrival,
 * and the tests send it one event per row and inspect that single record.
 */
#include "device/PhoneKeys.h"
#include "device/QDeviceSkinEvent.h"
#include "device/QTorvalineEvent.h"

#include <QApplication>
#include <QtTest>
#include <QWidget>

namespace {

// Records what arrives, as it arrives.
class RecordingWidget : public QWidget
{
public:
    // Holds plain copies, because the events live on the sender's stack and are gone after the
    // test.
    struct Arrival
    {
        int type;
        bool accepted;
        bool spontaneous;
    };
    QList<Arrival> arrivals;

protected:
    bool event(QEvent *event) override
    {
        // Recorded before the base class handles the event, since handling could change the
        // accepted flag. Types below QEvent::User are skipped, so Qt's own events do not disturb
        // the count.
        if (event->type() >= QEvent::User)
            arrivals.append({ int(event->type()), event->isAccepted(), event->spontaneous() });
        return QWidget::event(event);
    }
};

} // namespace

class tst_QTorvalineEvent : public QObject
{
    Q_OBJECT

private slots:
    void acceptedTypes_data();
    void acceptedTypes();
    void skinEventAcceptedTypes_data();
    void skinEventAcceptedTypes();
    void skinEventCarriesItsFields();
    void typeNumbersAndKeyCodes();
};

// Types from 1100 to 1107 start out accepted, both ends included. A QEvent is accepted by default,
// so the rows just outside show that the flag is cleared for them.
void tst_QTorvalineEvent::acceptedTypes_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("below the range") << 1099 << false;
    QTest::newRow("first of the range") << 1100 << true;
    QTest::newRow("view reload") << 1101 << true;
    QTest::newRow("key release") << 1104 << true;
    QTest::newRow("last of the range") << 1107 << true;
    QTest::newRow("above the range") << 1108 << false;
    QTest::newRow("Qt user type") << int(QEvent::User) << false;
}

void tst_QTorvalineEvent::acceptedTypes()
{
    QFETCH(int, type);
    QFETCH(bool, accepted);

    RecordingWidget receiver;
    QTorvalineEvent event(type);
    // sendEvent() returns only after delivery, so the record can be read straight away. It also
    // marks the event as not spontaneous.
    QCoreApplication::sendEvent(&receiver, &event);

    QCOMPARE(receiver.arrivals.size(), 1);
    QCOMPARE(receiver.arrivals.first().type, type);
    QCOMPARE(receiver.arrivals.first().accepted, accepted);
    QVERIFY(!receiver.arrivals.first().spontaneous);
}

// Narrower than the base class: only the two key types are accepted, while other types within 1100
// to 1107 are not.
void tst_QTorvalineEvent::skinEventAcceptedTypes_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("key press") << int(EventSkinKeyPress) << true;
    QTest::newRow("key release") << int(EventSkinKeyRelease) << true;
    QTest::newRow("view reload is no key") << int(EventViewReload) << false;
    QTest::newRow("cursor notice is no key") << int(EventCursorOverActive) << false;
    QTest::newRow("outside the program's range") << 1200 << false;
}

void tst_QTorvalineEvent::skinEventAcceptedTypes()
{
    QFETCH(int, type);
    QFETCH(bool, accepted);

    RecordingWidget receiver;
    QDeviceSkinEvent event(type, PhoneKeySelect, QString(), false);
    QCoreApplication::sendEvent(&receiver, &event);

    QCOMPARE(receiver.arrivals.size(), 1);
    QCOMPARE(receiver.arrivals.first().accepted, accepted);
}

void tst_QTorvalineEvent::skinEventCarriesItsFields()
{
    QString text = QStringLiteral("5");
    const QDeviceSkinEvent event(EventSkinKeyRelease, 0x35, text, true);
    // The event must keep its own text, so changing the caller's string afterwards has no effect
    // on it.
    text = QStringLiteral("changed");

    QCOMPARE(int(event.type()), 1104);
    QCOMPARE(event.keyCode(), 0x35);
    QCOMPARE(event.text(), QStringLiteral("5"));
    QVERIFY(event.isAutoRepeat());
    // A receiver may hold the event only as its base type; the cast down is valid because the
    // object really is a QDeviceSkinEvent.
    const QTorvalineEvent &base = event;
    QCOMPARE(static_cast<const QDeviceSkinEvent &>(base).keyCode(), 0x35);
}

// Compares with literal numbers, so inserting or reordering enum entries fails here instead of
// silently shifting the values.
void tst_QTorvalineEvent::typeNumbersAndKeyCodes()
{
    QCOMPARE(int(EventViewReload), 1101);
    QCOMPARE(int(EventViewClose), 1102);
    QCOMPARE(int(EventSkinKeyPress), 1103);
    QCOMPARE(int(EventSkinKeyRelease), 1104);
    QCOMPARE(int(EventCursorOverActive), 1105);
    QCOMPARE(int(EventCursorLeftActive), 1106);
    QCOMPARE(int(PhoneKeyLeftSoft), 0x1100004);
    QCOMPARE(int(PhoneKeyRightSoft), 0x1100005);
    QCOMPARE(int(PhoneKeyFlip), int(Qt::Key_Flip));
    QCOMPARE(int(PhoneKeyKeyboard), 0x1100008);
    QCOMPARE(int(PhoneKeySelect), 0x1100009);
    QCOMPARE(int(PhoneKeyRight), 0x1100011);
    QCOMPARE(int(PhoneKeyLeft), 0x1100012);
    QCOMPARE(int(PhoneKeyDown), 0x1100013);
    QCOMPARE(int(PhoneKeyUp), 0x1100014);
}

QTEST_MAIN(tst_QTorvalineEvent)
#include "tst_qtorvalineevent.moc"
