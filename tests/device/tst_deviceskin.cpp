/*
 * Drives a DeviceSkin with mouse events and checks what comes out: the keys its view receives, the
 * pixels it draws, and the size and mask it gives its owner window. The skin is described in
 * memory by parameters(), and a Phone puts it together with an owner and a recording view. Each
 * test builds its own Phone, changing the parameters first where it needs another skin, and mostly
 * calls setView() before pressing anything. The log is shared: initTestCase() sets it up, and two
 * tests read it back.
 */
#include "device/DeviceSkin.h"
#include "device/PhoneKeys.h"
#include "device/QDeviceSkinEvent.h"

#include "core/Log.h"
#include "core/Logger.h"
#include "core/Platform.h"
#include "core/WebAppManager.h"

#include <QBitmap>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

// The two colours differ so that a single pixel tells which picture an area was drawn from.
const QColor UpColour(200, 200, 200);
const QColor DownColour(40, 90, 160);
// The sides differ so that a quarter turn shows in the size: 200 x 300 becomes 300 x 200.
const QSize Picture(200, 300);
// Covers x 20 to 179 and y 30 to 149, clear of every key area in parameters(), so a view laid out
// here does not cover the pixels the tests read.
const QRect Screen(20, 30, 160, 120);

// A page view that keeps every skin key it receives.
class RecordingView : public QWidget
{
public:
    // A plain value with equality, so a test can compare the whole recorded list and also catch
    // extra, lost or reordered events.
    struct Key
    {
        int type;
        int code;
        QString text;
        bool autoRepeat;
        bool operator==(const Key &other) const
        {
            return type == other.type && code == other.code && text == other.text && autoRepeat == other.autoRepeat;
        }
    };
    QList<Key> keys;

protected:
    bool event(QEvent *event) override
    {
        // The casts below are valid only for these two event types. Anything else goes on to
        // QWidget.
        if (event->type() == QEvent::Type(EventSkinKeyPress) || event->type() == QEvent::Type(EventSkinKeyRelease)) {
            const auto *key = static_cast<QDeviceSkinEvent *>(event);
            keys.append({ int(event->type()), key->keyCode(), key->text(), key->isAutoRepeat() });
            return true;
        }
        return QWidget::event(event);
    }
};

} // namespace

// Lets QList<Key> be a column type in joystick_data(). It has to stand at global scope, before the
// first use of the type in a test table.
Q_DECLARE_METATYPE(RecordingView::Key)

namespace QTest {
// Used by QCOMPARE to print the entries that differ. A press of "5" prints its code as 0x35 and
// its repeat flag as 0.
template<>
char *toString(const RecordingView::Key &key)
{
    // Qt Test frees the returned text with delete[], and the Latin-1 buffer dies with this
    // statement, so a qstrdup copy is returned.
    return qstrdup(QStringLiteral("(%1, 0x%2, \"%3\", %4)").arg(key.type).arg(key.code, 0, 16)
                       .arg(key.text).arg(key.autoRepeat).toLatin1().constData());
}
} // namespace QTest

namespace {

using Key = RecordingView::Key;

// Builds an expected entry for comparison with the recorded keys. The defaults describe a first
// press of an area that types no text.
Key press(int code, const QString &text = QString(), bool autoRepeat = false)
{
    return { EventSkinKeyPress, code, text, autoRepeat };
}

Key release(int code, const QString &text = QString(), bool autoRepeat = false)
{
    return { EventSkinKeyRelease, code, text, autoRepeat };
}

// Two points stand for opposite corners of a rectangle: LeftSoft runs from (10, 160) to (50, 180),
// and a press at (12, 162) hits it. Three or more points are the outline itself.
SkinKeyArea area(const QString &name, int code, const QVector<QPoint> &points)
{
    SkinKeyArea a;
    a.name = name;
    a.keyCode = code;
    a.polygon = QPolygon(points);
    // Only a one-letter name doubles as the typed text, so "5" types 5 while "Flip" types nothing.
    if (name.size() == 1)
        a.text = name;
    return a;
}

QImage picture(const QColor &colour, bool closed = false)
{
    // The format needs an alpha channel, since the window mask follows the transparent pixels.
    QImage image(Picture, QImage::Format_ARGB32);
    // A new QImage has undefined contents, and the closed picture paints only half of them.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // The closed phone is only the upper half of the open one; both have a
    // transparent top-left corner, so their masks differ from their frames.
    painter.fillRect(closed ? QRect(0, 0, 200, 150) : QRect(QPoint(0, 0), Picture), colour);
    // In the default mode, painting with a transparent colour changes nothing. Clear mode really
    // erases the 4 x 4 corner, which leaves (1, 1) transparent and (5, 1) opaque.
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    painter.fillRect(0, 0, 4, 4, Qt::transparent);
    return image;
}

// Key areas, in file order. The four areas after the joystick are its
// left, up, right and down.
enum AreaIndex { LeftSoft, Select, Five, Flip, Lock, Clock, Joystick, JoyLeft, JoyUp, JoyRight, JoyDown };

DeviceSkinParameters parameters()
{
    DeviceSkinParameters p;
    p.upImage = picture(UpColour);
    p.downImage = picture(DownColour);
    p.closedImage = picture(Qt::black, true);
    p.screen = Screen;
    p.portrait = true;
    p.landscape = true;
    // The order must match AreaIndex, because the enum values index this list here and in the
    // tests. The direction areas also have to follow the joystick directly, as the skin finds them
    // by their place after it. The joystick has code 0 and surrounds its four directions.
    p.areas = {
        area(QStringLiteral("LeftSoft"), PhoneKeyLeftSoft, { QPoint(10, 160), QPoint(50, 180) }),
        area(QStringLiteral("Select"), PhoneKeySelect, { QPoint(60, 160), QPoint(100, 160), QPoint(60, 200) }),
        area(QStringLiteral("5"), 0x35, { QPoint(110, 160), QPoint(130, 180) }),
        area(QStringLiteral("Flip"), PhoneKeyFlip, { QPoint(140, 160), QPoint(160, 180) }),
        area(QStringLiteral("Lock"), 0x2000, { QPoint(170, 160), QPoint(190, 180) }),
        area(QStringLiteral("Clock"), 0x2001, { QPoint(10, 100), QPoint(18, 140) }),
        area(QStringLiteral("Joystick"), 0, { QPoint(100, 230), QPoint(160, 290) }),
        area(QStringLiteral("JoyLeft"), PhoneKeyLeft, { QPoint(100, 250), QPoint(115, 270) }),
        area(QStringLiteral("JoyUp"), PhoneKeyUp, { QPoint(120, 230), QPoint(140, 245) }),
        area(QStringLiteral("JoyRight"), PhoneKeyRight, { QPoint(145, 250), QPoint(160, 270) }),
        area(QStringLiteral("JoyDown"), PhoneKeyDown, { QPoint(120, 275), QPoint(140, 290) }),
    };
    // Flip must work while closed, or the phone could not be opened again. Clock lies at y 100 to
    // 140, within the closed picture.
    p.areas[Flip].activeWhenClosed = true;
    p.areas[Clock].activeWhenClosed = true;
    p.areas[Lock].toggle = true;
    p.toggleAreaIndexes = { Lock };
    p.joystickIndex = Joystick;
    return p;
}

// Reads the default parameters, so the point is in portrait coordinates and fits only skins that
// keep these areas. LeftSoft gives (30, 170).
QPoint centreOf(AreaIndex index)
{
    return parameters().areas.at(index).polygon.boundingRect().center();
}

// One phone: an owner window holding the skin, and a recording view.
struct Phone
{
    explicit Phone(const DeviceSkinParameters &p = parameters())
        : skin(new DeviceSkin(p, &owner))
        , view(new RecordingView)
    {
        // This only makes the view a child of the skin. Keys reach it after setView(), which each
        // test calls itself so that the time before it can be tested as well.
        view->setParent(skin, Qt::SubWindow);
    }

    // Sends a move with the button still held, which the joystick and the window drag depend on.
    // As Qt does, a move names no button of its own but lists the held one, and a release lists
    // none as held.
    void mouse(QEvent::Type type, const QPoint &pos, Qt::MouseButton button = Qt::LeftButton)
    {
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
        QMouseEvent event(type, pos, skin->mapToGlobal(pos), type == QEvent::MouseMove ? Qt::NoButton : button,
                          held, Qt::NoModifier);
        // Delivery is synchronous, so the results can be checked on the next line.
        QCoreApplication::sendEvent(skin, &event);
    }
    void click(const QPoint &pos)
    {
        QTest::mousePress(skin, Qt::LeftButton, Qt::NoModifier, pos);
        QTest::mouseRelease(skin, Qt::LeftButton, Qt::NoModifier, pos);
    }
    // Draws the skin into a picture, which works without showing the window.
    QColor pixel(const QPoint &pos) const { return skin->grab().toImage().pixelColor(pos); }
    QTimer *repeatTimer() const { return skin->findChild<QTimer *>(QStringLiteral("repeatTimer")); }
    // Calls the repeat slot by name, so a test need not wait for the timer. The check fails if the
    // skin has no such slot.
    void fireRepeat() { QVERIFY(QMetaObject::invokeMethod(skin, "skinKeyRepeat")); }

    // Declared before the skin, so it is already built when the skin takes its address as parent.
    // Its destructor deletes the skin, and through it the view, so neither is deleted by hand.
    QWidget owner;
    DeviceSkin *skin;
    RecordingView *view;
};

} // namespace

class tst_DeviceSkin : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this slot before the others, and each slot ending in _data supplies the rows
    // for the slot of the same name.
    void initTestCase();
    void pressAndRelease_data();
    void pressAndRelease();
    void heldKeyIsDrawnFromTheDownPicture();
    void downPictureIsReadOnFirstPress();
    void pressBeforeAnyView();
    void viewThatDiesIsForgotten();
    void keyRepeat();
    void keyRepeatRunsOnItsTimer();
    void toggleArea();
    void flip();
    void joystick_data();
    void joystick();
    void joystickTapPressesThePendingArea();
    void joystickAreasMissingFromTheFile();
    void rightClickOnlyAsksForTheMenu();
    void dragOutsideAreasMovesTheOwner();
    void defaultPagePressesNoKey();
    void pictureSizesTheOwner();
    void layoutChangesTurnPicturesAndOutline();
    void homeScreenButton();
    void layouts_data();
    void layouts();
    void unsupportedLayoutsAreIgnored();
    void skinWithoutOrientationStillPlacesTheView();
    void floatButtons();
    void floatButtonPressedSendsARelease();
    void failedSkinStaysInert();
};

void tst_DeviceSkin::initTestCase()
{
    // Errors only, so the failed skin's notes can be read back.
    QVERIFY(QDir().mkpath(Platform::dataFolder()));
    QFile settings(Platform::dataFolder() + QLatin1String(Logger::settingsFileName()));
    QVERIFY(settings.open(QIODevice::WriteOnly));
    settings.write("<?xml version=\"1.0\"?>\n<LogSetting><LOGLEVEL>1</LOGLEVEL></LogSetting>\n");
    // Closing writes out the buffered text, so the settings are complete on disk before logging
    // starts.
    settings.close();
    initLog();
}

void tst_DeviceSkin::pressAndRelease_data()
{
    QTest::addColumn<QPoint>("pos");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    QTest::newRow("soft key") << centreOf(LeftSoft) << int(PhoneKeyLeftSoft) << QString();
    // Select is the triangle (60, 160), (100, 160), (60, 200), so a point is inside while its
    // offsets from (60, 160) add up to less than 40. Here they are 5 + 5 = 10. For (95, 195), used
    // below, they are 35 + 35 = 70.
    QTest::newRow("inside a polygon") << QPoint(65, 165) << int(PhoneKeySelect) << QString();
    QTest::newRow("one-letter area types its letter") << centreOf(Five) << 0x35 << QStringLiteral("5");
}

void tst_DeviceSkin::pressAndRelease()
{
    QFETCH(QPoint, pos);
    QFETCH(int, code);
    QFETCH(QString, text);

    Phone phone;
    phone.skin->setView(phone.view);
    QTest::mousePress(phone.skin, Qt::LeftButton, Qt::NoModifier, pos);
    QCOMPARE(phone.view->keys, QList<Key>({ press(code, text) }));
    QTest::mouseRelease(phone.skin, Qt::LeftButton, Qt::NoModifier, pos);
    QCOMPARE(phone.view->keys, QList<Key>({ press(code, text), release(code, text) }));
    // The release must also stop the repeat, or the view would go on receiving keys.
    QVERIFY(!phone.repeatTimer()->isActive());

    phone.view->keys.clear();
    phone.click(QPoint(95, 195)); // inside the polygon's bounding box, outside the polygon
    // Outside every area, yet on the visible part of the picture.
    phone.click(QPoint(8, 8));
    QVERIFY(phone.view->keys.isEmpty());
}

void tst_DeviceSkin::heldKeyIsDrawnFromTheDownPicture()
{
    Phone phone;
    phone.skin->setView(phone.view);
    QCOMPARE(phone.pixel(centreOf(LeftSoft)), UpColour);

    QTest::mousePress(phone.skin, Qt::LeftButton, Qt::NoModifier, QPoint(62, 162));
    QCOMPARE(phone.pixel(QPoint(62, 162)), DownColour);
    QCOMPARE(phone.pixel(QPoint(95, 195)), UpColour); // clipped to the polygon
    QCOMPARE(phone.pixel(centreOf(LeftSoft)), UpColour);
    QTest::mouseRelease(phone.skin, Qt::LeftButton, Qt::NoModifier, QPoint(62, 162));
    QCOMPARE(phone.pixel(QPoint(62, 162)), UpColour);
}

// A skin from its folder reads the "down" picture only when a key is first
// held; a file gone by then leaves the key drawn unpressed, and says so once.
void tst_DeviceSkin::downPictureIsReadOnFirstPress()
{
    QTemporaryDir folder;
    const QString downFile = folder.filePath(QStringLiteral("down.png"));
    QVERIFY(picture(DownColour).save(downFile, "PNG"));
    DeviceSkinParameters p = parameters();
    // Without a picture in memory, the file name alone tells the skin where to find it.
    p.downImage = QImage();
    p.downFile = downFile;
    const QPoint leftSoft = centreOf(LeftSoft);

    Phone phone(p);
    phone.skin->setView(phone.view);
    QTest::mousePress(phone.skin, Qt::LeftButton, Qt::NoModifier, leftSoft);
    QCOMPARE(phone.pixel(leftSoft), DownColour);
    QTest::mouseRelease(phone.skin, Qt::LeftButton, Qt::NoModifier, leftSoft);
    // The picture loaded in portrait has to turn with the skin. The point (12, 162) in LeftSoft
    // lies at (162, 200 - 12) = (162, 188) after the turn.
    phone.skin->applyLandscapeLayout();
    QTest::mousePress(phone.skin, Qt::LeftButton, Qt::NoModifier, QPoint(162, 188));
    QCOMPARE(phone.pixel(QPoint(162, 188)), DownColour);
    QTest::mouseRelease(phone.skin, Qt::LeftButton, Qt::NoModifier, QPoint(162, 188));

    // Removed before the second phone is built, while its parameters still name the file.
    QVERIFY(QFile::remove(downFile));
    Phone gone(p);
    gone.skin->setView(gone.view);
    // The second press would log the note again if the skin retried the file.
    for (int press = 0; press < 2; ++press) {
        QTest::mousePress(gone.skin, Qt::LeftButton, Qt::NoModifier, leftSoft);
        QCOMPARE(gone.pixel(leftSoft), UpColour);
        QTest::mouseRelease(gone.skin, Qt::LeftButton, Qt::NoModifier, leftSoft);
    }
    QFile log(logFilePath());
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QByteArray note = "DeviceSkin\tThe image file '" + downFile.toUtf8() + "' could not be loaded.\n";
    // The temporary folder makes the path unique, so notes from other tests cannot add to the
    // count.
    QCOMPARE(log.readAll().count(note), 1);
}

// The recording view exists as a child here but was never given to the skin, so nothing may reach
// it.
void tst_DeviceSkin::pressBeforeAnyView()
{
    Phone phone;
    QTest::mousePress(phone.skin, Qt::LeftButton, Qt::NoModifier, centreOf(LeftSoft));
    QVERIFY(!phone.repeatTimer()->isActive());
    QTest::mouseRelease(phone.skin, Qt::LeftButton, Qt::NoModifier, centreOf(LeftSoft));
    // A flip would have closed the phone. Without a view it has no effect.
    phone.click(centreOf(Flip));
    QVERIFY(phone.skin->isPhoneOpen());
    QVERIFY(phone.view->keys.isEmpty());
}

void tst_DeviceSkin::viewThatDiesIsForgotten()
{
    Phone phone;
    phone.skin->setView(phone.view);
    QTest::mousePress(phone.skin, Qt::LeftButton, Qt::NoModifier, centreOf(LeftSoft));
    // Deleted while its key is still held, the hardest moment for the skin. The view also leaves
    // its parent's list of children, so the owner does not delete it a second time.
    delete phone.view;
    QCOMPARE(phone.skin->view(), nullptr);
    // With no view left, the next repeat must end the repeating instead of sending to the deleted
    // widget.
    phone.fireRepeat();
    QVERIFY(!phone.repeatTimer()->isActive());
    // Nothing is compared after this. The test passes if neither the pending release nor a new
    // click touches the dead view.
    QTest::mouseRelease(phone.skin, Qt::LeftButton, Qt::NoModifier, centreOf(LeftSoft));
    phone.click(centreOf(Five));
}

void tst_DeviceSkin::keyRepeat()
{
    Phone phone;
    phone.skin->setView(phone.view);
    const QPoint pos = centreOf(Five);
    const QString five = QStringLiteral("5");

    QTest::mousePress(phone.skin, Qt::LeftButton, Qt::NoModifier, pos);
    QVERIFY(phone.repeatTimer()->isActive());
    // The first wait is the long one. Only after the first repeat does the timer change to the
    // short interval.
    QCOMPARE(phone.repeatTimer()->interval(), DeviceSkin::RepeatDelay);
    QCOMPARE(DeviceSkin::RepeatDelay, 500);

    QList<Key> expected = { press(0x35, five) };
    for (int repeat = 0; repeat < 3; ++repeat) { // at 500, 550 and 600 ms
        // No event loop runs in this test, so the timer cannot add repeats of its own and the list
        // grows by exactly two entries a round.
        phone.fireRepeat();
        expected << release(0x35, five, true) << press(0x35, five, true);
        QCOMPARE(phone.view->keys, expected);
        QVERIFY(phone.repeatTimer()->isActive());
        QCOMPARE(phone.repeatTimer()->interval(), DeviceSkin::RepeatInterval);
    }
    QCOMPARE(DeviceSkin::RepeatInterval, 50);

    QTest::mouseRelease(phone.skin, Qt::LeftButton, Qt::NoModifier, pos);
    // The final release is not marked as a repeat. Together with the first press and three pairs
    // this makes 8 entries.
    expected << release(0x35, five);
    QCOMPARE(phone.view->keys, expected);
    QVERIFY(!phone.repeatTimer()->isActive());
}

void tst_DeviceSkin::keyRepeatRunsOnItsTimer()
{
    Phone phone;
    phone.skin->setView(phone.view);
    QTest::mousePress(phone.skin, Qt::LeftButton, Qt::NoModifier, centreOf(LeftSoft));
    // Waits in a running event loop for the real timer: the press is one entry, and the first
    // repeat adds a release and a press.
    QTRY_COMPARE(phone.view->keys.size(), 3);
    QCOMPARE(phone.view->keys.at(1), release(PhoneKeyLeftSoft, QString(), true));
    QCOMPARE(phone.view->keys.at(2), press(PhoneKeyLeftSoft, QString(), true));
    QTest::mouseRelease(phone.skin, Qt::LeftButton, Qt::NoModifier, centreOf(LeftSoft));
    QCOMPARE(phone.view->keys.last(), release(PhoneKeyLeftSoft));
}

void tst_DeviceSkin::toggleArea()
{
    Phone phone;
    phone.skin->setView(phone.view);
    const QPoint pos = centreOf(Lock);

    // The button went down and up, but a toggle area holds back the release. It stays drawn as
    // pressed and does not repeat.
    phone.click(pos);
    QCOMPARE(phone.view->keys, QList<Key>({ press(0x2000) }));
    QVERIFY(!phone.repeatTimer()->isActive());
    QCOMPARE(phone.pixel(pos), DownColour);

    // The second click sends the release that the first one held back, not another press.
    phone.click(pos);
    QCOMPARE(phone.view->keys, QList<Key>({ press(0x2000), release(0x2000) }));
    QCOMPARE(phone.pixel(pos), UpColour);
}

void tst_DeviceSkin::flip()
{
    Phone phone;
    phone.owner.resize(Picture);
    phone.skin->setView(phone.view);
    // Closing and opening are told by two signals, press for closing and release for opening. The
    // view gets no key for either.
    QSignalSpy closing(phone.skin, &DeviceSkin::skinKeyPressEvent);
    QSignalSpy opening(phone.skin, &DeviceSkin::skinKeyReleaseEvent);

    phone.click(centreOf(Flip));
    QVERIFY(!phone.skin->isPhoneOpen());
    QCOMPARE(closing.size(), 1);
    QCOMPARE(closing.first(), QVariantList({ int(Qt::Key_Flip), QString(), false }));
    QCOMPARE(opening.size(), 0);
    // The closed picture fills 200 x 150. The bounding box still starts at (0, 0), because only
    // the 4 x 4 corner is transparent and the rest of the first row and column is opaque.
    QCOMPARE(phone.owner.mask().boundingRect(), QRect(0, 0, 200, 150));
    QCOMPARE(phone.pixel(QPoint(8, 8)), QColor(Qt::black));
    QVERIFY(phone.view->keys.isEmpty());

    // Closed: only the areas that work while closed react.
    phone.click(centreOf(LeftSoft));
    QVERIFY(phone.view->keys.isEmpty());
    phone.click(centreOf(Clock));
    QCOMPARE(phone.view->keys, QList<Key>({ press(0x2001), release(0x2001) }));

    // This point, (150, 170), lies below the closed picture. The click still arrives, because the
    // test sends it straight to the skin and not through the masked window.
    phone.click(centreOf(Flip));
    QVERIFY(phone.skin->isPhoneOpen());
    QCOMPARE(opening.size(), 1);
    QCOMPARE(opening.first(), QVariantList({ int(Qt::Key_Flip), QString(), false }));
    QCOMPARE(phone.owner.mask().boundingRect(), QRect(QPoint(0, 0), Picture));
    QVERIFY(!phone.owner.mask().contains(QPoint(1, 1)));
    // Still just the two entries from Clock, so opening sent the view nothing.
    QCOMPARE(phone.view->keys.size(), 2);
}

void tst_DeviceSkin::joystick_data()
{
    QTest::addColumn<QPoint>("drag");
    QTest::addColumn<QList<Key>>("whileHeld");
    QTest::addColumn<QList<Key>>("afterRelease");

    const QList<Key> none;
    // The dead zone includes 10 in either direction, and 11 is the first distance that counts.
    QTest::newRow("inside the dead zone") << QPoint(-10, 10) << none << none;
    QTest::newRow("left") << QPoint(-11, 0) << QList<Key>{ press(PhoneKeyLeft) }
                          << QList<Key>{ press(PhoneKeyLeft), release(PhoneKeyLeft) };
    QTest::newRow("right") << QPoint(11, 3) << QList<Key>{ press(PhoneKeyRight) }
                           << QList<Key>{ press(PhoneKeyRight), release(PhoneKeyRight) };
    QTest::newRow("up") << QPoint(0, -11) << QList<Key>{ press(PhoneKeyUp) }
                        << QList<Key>{ press(PhoneKeyUp), release(PhoneKeyUp) };
    // Only one direction is held at a time, and the vertical one is handled first. For (-11, -11)
    // Up is pressed, then let go as Left takes its place.
    QTest::newRow("up and left") << QPoint(-11, -11)
        << QList<Key>{ press(PhoneKeyUp), release(PhoneKeyUp), press(PhoneKeyLeft) }
        << QList<Key>{ press(PhoneKeyUp), release(PhoneKeyUp), press(PhoneKeyLeft), release(PhoneKeyLeft) };
    QTest::newRow("down and right") << QPoint(20, 20)
        << QList<Key>{ press(PhoneKeyDown), release(PhoneKeyDown), press(PhoneKeyRight) }
        << QList<Key>{ press(PhoneKeyDown), release(PhoneKeyDown), press(PhoneKeyRight), release(PhoneKeyRight) };
}

void tst_DeviceSkin::joystick()
{
    QFETCH(QPoint, drag);
    QFETCH(QList<Key>, whileHeld);
    QFETCH(QList<Key>, afterRelease);

    Phone phone;
    phone.skin->setView(phone.view);
    const QPoint start(130, 260); // on the joystick, on none of its directions
    phone.mouse(QEvent::MouseButtonPress, start);
    QVERIFY(phone.view->keys.isEmpty());
    // The drag is measured from the point of the press, not from the centre of the joystick.
    phone.mouse(QEvent::MouseMove, start + drag);
    QCOMPARE(phone.view->keys, whileHeld);

    // Back inside the dead zone the held direction is let go.
    phone.mouse(QEvent::MouseMove, start);
    phone.mouse(QEvent::MouseButtonRelease, start);
    // The move back already let the direction go, so releasing the button must not send a second
    // release.
    QCOMPARE(phone.view->keys, afterRelease);
}

void tst_DeviceSkin::joystickTapPressesThePendingArea()
{
    Phone phone;
    phone.skin->setView(phone.view);
    // A press on a direction area sends nothing yet, since it may still turn into a drag. The area
    // stays pending until the button comes up, and then sends its press and release together.
    phone.mouse(QEvent::MouseButtonPress, centreOf(JoyUp));
    QVERIFY(phone.view->keys.isEmpty());
    phone.mouse(QEvent::MouseButtonRelease, centreOf(JoyUp));
    QCOMPARE(phone.view->keys, QList<Key>({ press(PhoneKeyUp), release(PhoneKeyUp) }));

    // A drag replaces the pending area.
    phone.view->keys.clear();
    phone.mouse(QEvent::MouseButtonPress, centreOf(JoyUp));
    // A drag of 15 downwards is past the dead zone, so Down is pressed and the pending Up is
    // dropped without being sent.
    phone.mouse(QEvent::MouseMove, centreOf(JoyUp) + QPoint(0, 15));
    phone.mouse(QEvent::MouseButtonRelease, centreOf(JoyUp) + QPoint(0, 15));
    QCOMPARE(phone.view->keys, QList<Key>({ press(PhoneKeyDown), release(PhoneKeyDown) }));
}

void tst_DeviceSkin::joystickAreasMissingFromTheFile()
{
    DeviceSkinParameters p = parameters();
    p.areas.resize(JoyUp); // the joystick is followed by its left area only
    Phone phone(p);
    phone.skin->setView(phone.view);
    const QPoint start(130, 260);
    phone.mouse(QEvent::MouseButtonPress, start);
    // Asks for Down and Right, which this skin does not have. The skin must send nothing rather
    // than read past the end of the list.
    phone.mouse(QEvent::MouseMove, start + QPoint(20, 20));
    phone.mouse(QEvent::MouseButtonRelease, start + QPoint(20, 20));
    QVERIFY(phone.view->keys.isEmpty());
    phone.mouse(QEvent::MouseButtonPress, start);
    // Left is still in the list, so its direction keeps working.
    phone.mouse(QEvent::MouseMove, start + QPoint(-20, 0));
    phone.mouse(QEvent::MouseButtonRelease, start + QPoint(-20, 0));
    QCOMPARE(phone.view->keys, QList<Key>({ press(PhoneKeyLeft), release(PhoneKeyLeft) }));
}

void tst_DeviceSkin::rightClickOnlyAsksForTheMenu()
{
    Phone phone;
    phone.skin->setView(phone.view);
    QSignalSpy menu(phone.skin, &DeviceSkin::popupMenu);
    QTest::mousePress(phone.skin, Qt::RightButton, Qt::NoModifier, centreOf(LeftSoft));
    QTest::mouseRelease(phone.skin, Qt::RightButton, Qt::NoModifier, centreOf(LeftSoft));
    // One request for the pair of press and release, so only one of the two raises the menu.
    QCOMPARE(menu.size(), 1);
    QVERIFY(phone.view->keys.isEmpty());
}

void tst_DeviceSkin::dragOutsideAreasMovesTheOwner()
{
    Phone phone;
    phone.owner.move(100, 100);
    phone.skin->setView(phone.view);
    const QPoint start(5, 5);
    // Taken before the drag, because the same local point maps elsewhere once the window has
    // moved.
    const QPoint globalStart = phone.skin->mapToGlobal(start);
    phone.mouse(QEvent::MouseButtonPress, start);
    QMouseEvent move(QEvent::MouseMove, start + QPoint(20, 10), globalStart + QPoint(20, 10),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(phone.skin, &move);
    // The window follows so that the grabbed point stays under the pointer: the new position is
    // the pointer's global position less the (5, 5) at which it was grabbed.
    QCOMPARE(phone.owner.pos(), globalStart + QPoint(20, 10) - start);
    phone.mouse(QEvent::MouseButtonRelease, start);

    // Holding a key pins the phone.
    const QPoint ownerPos = phone.owner.pos();
    phone.mouse(QEvent::MouseButtonPress, centreOf(LeftSoft));
    phone.mouse(QEvent::MouseMove, centreOf(LeftSoft) + QPoint(30, 30));
    QCOMPARE(phone.owner.pos(), ownerPos);
    phone.mouse(QEvent::MouseButtonRelease, centreOf(LeftSoft));
}

void tst_DeviceSkin::defaultPagePressesNoKey()
{
    Phone phone;
    phone.skin->setView(phone.view);
    WebAppManager manager;
    // The skin is not handed the manager, yet it must notice the change. While the default page is
    // open, both keys and the menu are off.
    manager.setDefaultPageOpened(true);
    QSignalSpy menu(phone.skin, &DeviceSkin::popupMenu);

    phone.click(centreOf(LeftSoft));
    QTest::mousePress(phone.skin, Qt::RightButton, Qt::NoModifier, centreOf(LeftSoft));
    QVERIFY(phone.view->keys.isEmpty());
    QCOMPARE(menu.size(), 0);

    // Dragging the phone by its picture still works on the default page.
    const QPoint ownerPos = phone.owner.pos();
    phone.mouse(QEvent::MouseButtonPress, QPoint(8, 8));
    QMouseEvent move(QEvent::MouseMove, QPoint(18, 8), phone.skin->mapToGlobal(QPoint(18, 8)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(phone.skin, &move);
    QCOMPARE(phone.owner.pos(), ownerPos + QPoint(10, 0));
    phone.mouse(QEvent::MouseButtonRelease, QPoint(18, 8));

    // The same skin takes keys again at once, without another setView().
    manager.setDefaultPageOpened(false);
    phone.click(centreOf(LeftSoft));
    QCOMPARE(phone.view->keys, QList<Key>({ press(PhoneKeyLeftSoft), release(PhoneKeyLeftSoft) }));
}

void tst_DeviceSkin::pictureSizesTheOwner()
{
    Phone phone;
    // Building the skin is enough to size the owner, as no view or layout has been set. Equal
    // minimum and maximum sizes keep the window from being resized.
    QCOMPARE(phone.skin->size(), Picture);
    QCOMPARE(phone.owner.minimumSize(), Picture);
    QCOMPARE(phone.owner.maximumSize(), Picture);
    QCOMPARE(phone.owner.mask().boundingRect(), QRect(QPoint(0, 0), Picture));
    QVERIFY(!phone.owner.mask().contains(QPoint(1, 1)));
    QVERIFY(phone.owner.mask().contains(QPoint(5, 1)));
}

void tst_DeviceSkin::layoutChangesTurnPicturesAndOutline()
{
    Phone phone;
    phone.skin->setView(phone.view);
    // Turned a quarter against the clock, (x, y) lies at (y, 200 - x).
    for (int round = 0; round < 2; ++round) {
        // The second round shows that turning back and forth does not add up. A turn on top of an
        // already turned picture would misplace the corner or the keys.
        phone.skin->applyLandscapeLayout();
        QCOMPARE(phone.owner.minimumSize(), Picture.transposed());
        // The transparent (1, 1) has moved to (1, 199), and the opaque (5, 1) to (1, 195).
        QVERIFY(!phone.owner.mask().contains(QPoint(1, 199)));
        QVERIFY(phone.owner.mask().contains(QPoint(1, 195)));
        QCOMPARE(phone.pixel(QPoint(162, 188)), UpColour);
        QTest::mousePress(phone.skin, Qt::LeftButton, Qt::NoModifier, QPoint(162, 188));
        QCOMPARE(phone.pixel(QPoint(162, 188)), DownColour);
        QTest::mouseRelease(phone.skin, Qt::LeftButton, Qt::NoModifier, QPoint(162, 188));

        phone.skin->applyPortraitLayout();
        // Asking for the current layout again must leave the pictures and the mask as they are.
        phone.skin->applyPortraitLayout();
        QCOMPARE(phone.owner.minimumSize(), Picture);
        QVERIFY(!phone.owner.mask().contains(QPoint(1, 1)));
        QVERIFY(phone.owner.mask().contains(QPoint(5, 1)));
        QTest::mousePress(phone.skin, Qt::LeftButton, Qt::NoModifier, centreOf(LeftSoft));
        QCOMPARE(phone.pixel(centreOf(LeftSoft)), DownColour);
        QTest::mouseRelease(phone.skin, Qt::LeftButton, Qt::NoModifier, centreOf(LeftSoft));
    }
}

void tst_DeviceSkin::homeScreenButton()
{
    Phone phone;
    auto *home = phone.skin->findChild<QPushButton *>(QStringLiteral("HomeScreenWidget"));
    QVERIFY(home);
    QVERIFY(home->isHidden());
    QVERIFY(home->text().isEmpty());

    // A style sheet Qt cannot parse is dropped whole: the pressed button
    // would then lose its blue frame.
    home->resize(40, 30);
    home->setDown(true);
    QCOMPARE(home->grab().toImage().pixelColor(0, 0), QColor(0x00, 0xAE, 0xDE));
    home->setDown(false);
    // When not held down, the button leaves its corner fully transparent.
    QCOMPARE(home->grab().toImage().pixelColor(0, 0).alpha(), 0);
}

void tst_DeviceSkin::layouts_data()
{
    QTest::addColumn<bool>("portrait");
    QTest::addColumn<int>("statusbarHeight");
    QTest::addColumn<QRect>("viewGeometry");
    QTest::addColumn<QSize>("skinSize");
    QTest::addColumn<QPoint>("keyInside");

    // Turned a quarter against the clock, (x, y) lies at (y, 200 - x).
    QTest::newRow("portrait") << true << 0 << Screen << Picture << QPoint(12, 162);
    // The status bar takes its 20 rows from the top of the screen: y goes from 30 to 50 and the
    // height from 120 to 100.
    QTest::newRow("portrait below a status bar") << true << 20 << QRect(20, 50, 160, 100) << Picture << QPoint(12, 162);
    // The screen turns with the picture: its old y of 30 becomes x, the new y is 200 - (20 + 160)
    // = 20, and width and height change places.
    QTest::newRow("landscape") << false << 0 << QRect(30, 20, 120, 160) << Picture.transposed() << QPoint(162, 188);
    // The bar still lies along the top after the turn, so y goes from 20 to 40 and the height from
    // 160 to 140.
    QTest::newRow("landscape below a status bar") << false << 20 << QRect(30, 40, 120, 140) << Picture.transposed() << QPoint(162, 188);
}

void tst_DeviceSkin::layouts()
{
    QFETCH(bool, portrait);
    QFETCH(int, statusbarHeight);
    QFETCH(QRect, viewGeometry);
    QFETCH(QSize, skinSize);
    QFETCH(QPoint, keyInside);

    DeviceSkinParameters p = parameters();
    if (statusbarHeight > 0) {
        // Only the height matters for the layout. The bar is 10 wide, far narrower than the view.
        QImage statusbar(10, statusbarHeight, QImage::Format_ARGB32);
        statusbar.fill(Qt::red);
        (portrait ? p.statusbarPortraitImage : p.statusbarLandscapeImage) = statusbar;
    }
    Phone phone(p);
    phone.skin->setView(phone.view);
    if (portrait)
        phone.skin->applyPortraitLayout();
    else
        phone.skin->applyLandscapeLayout();

    QCOMPARE(phone.view->geometry(), viewGeometry);
    QCOMPARE(phone.skin->size(), skinSize);
    QCOMPARE(phone.owner.minimumSize(), skinSize);
    // The pixel just above the view's top-left corner belongs to the bar's last row, so the bar
    // touches the view and starts at its left edge.
    if (statusbarHeight > 0)
        QCOMPARE(phone.pixel(viewGeometry.topLeft() - QPoint(0, 1)), QColor(Qt::red));

    phone.click(keyInside);
    QCOMPARE(phone.view->keys, QList<Key>({ press(PhoneKeyLeftSoft), release(PhoneKeyLeftSoft) }));

    // A new view is laid out the same way.
    auto *next = new RecordingView;
    // No layout call follows, so setView() itself must place a later view by the current layout.
    next->setParent(phone.skin, Qt::SubWindow);
    phone.skin->setView(next);
    QCOMPARE(next->geometry(), viewGeometry);
}

void tst_DeviceSkin::unsupportedLayoutsAreIgnored()
{
    DeviceSkinParameters p = parameters();
    p.landscape = false;
    Phone phone(p);
    phone.skin->setView(phone.view);
    phone.skin->applyLandscapeLayout();
    QCOMPARE(phone.skin->size(), Picture);
    QCOMPARE(phone.view->geometry(), Screen);

    p = parameters();
    p.portrait = false;
    Phone sideways(p);
    sideways.skin->setView(sideways.view);
    // A skin with landscape only starts out turned, without any layout call.
    QCOMPARE(sideways.skin->size(), Picture.transposed());
    sideways.skin->applyPortraitLayout();
    QCOMPARE(sideways.skin->size(), Picture.transposed());
    QVERIFY(!sideways.skin->supportsPortrait());
}

void tst_DeviceSkin::skinWithoutOrientationStillPlacesTheView()
{
    DeviceSkinParameters p = parameters();
    p.portrait = false;
    p.landscape = false;
    Phone phone(p);
    phone.skin->setView(phone.view);
    // With neither layout available, setView() falls back to the unturned screen rectangle.
    QCOMPARE(phone.view->geometry(), Screen);
}

void tst_DeviceSkin::floatButtons()
{
    DeviceSkinParameters p = parameters();
    SkinFloatButton orientation;
    orientation.name = QStringLiteral("Orientation");
    // An offset from whichever edges the button is anchored to. At the bottom right of 200 x 300
    // that gives x = 200 - 16 - 4 = 180 and y = 300 - 16 - 4 = 280.
    orientation.position = QPoint(4, 4);
    orientation.size = QSize(16, 16);
    orientation.verticalAnchor = SkinFloatButton::Bottom;
    orientation.horizontalAnchor = SkinFloatButton::Right;
    SkinFloatButton home = orientation;
    home.name = QStringLiteral("Home");
    home.verticalAnchor = SkinFloatButton::Top;
    home.horizontalAnchor = SkinFloatButton::Left;
    p.floatButtons = { orientation, home };
    Phone phone(p);

    const QList<QPushButton *> buttons = phone.skin->findChildren<QPushButton *>(QString(), Qt::FindDirectChildrenOnly);
    QCOMPARE(buttons.size(), 3); // the home-screen button and the two float buttons
    phone.skin->applyPortraitLayout();
    // The skin adds the current layout to the button's name, so the button is looked up after the
    // layout is applied.
    auto *portraitButton = phone.skin->findChild<QPushButton *>(QStringLiteral("OrientationPortrait"));
    QVERIFY(portraitButton);
    QCOMPARE(portraitButton->geometry(), QRect(180, 280, 16, 16));
    QVERIFY(portraitButton->isFlat());
    QVERIFY(!portraitButton->isEnabled());
    QVERIFY(portraitButton->styleSheet().contains(QLatin1String("cloud-preview-icon.png")));

    // Swaps the icon only. The name follows the layout, not this flag.
    phone.skin->setOrientation(true);
    QCOMPARE(portraitButton->geometry(), QRect(180, 280, 16, 16));
    QCOMPARE(portraitButton->objectName(), QStringLiteral("OrientationPortrait"));
    QCOMPARE(portraitButton->styleSheet(),
             QStringLiteral("QPushButton { background-image: url(:/resources/icons/local-preview-icon.png); }"));

    phone.skin->applyLandscapeLayout();
    // It is the same button object under a new name, so the pointer found earlier stays good. Its
    // place is worked out again from the turned size: 300 - 16 - 4 = 280 and 200 - 16 - 4 = 180.
    QCOMPARE(portraitButton->objectName(), QStringLiteral("OrientationLandscape"));
    QCOMPARE(portraitButton->geometry(), QRect(280, 180, 16, 16));
    QVERIFY(phone.skin->findChild<QPushButton *>(QStringLiteral("HomeLandscape")));

    // isVisible() is true only when the ancestors are shown too, so the owner has to be shown
    // first.
    phone.owner.show();
    phone.skin->setFloatButtonVisible(QStringLiteral("Nothing"), false);
    QVERIFY(portraitButton->isVisible());
    // Takes the name from the parameters, without the layout ending that the button's object name
    // carries.
    phone.skin->setFloatButtonVisible(QStringLiteral("Orientation"), false);
    QVERIFY(!portraitButton->isVisible());
    QVERIFY(phone.skin->findChild<QPushButton *>(QStringLiteral("HomeLandscape"))->isVisible());
}

void tst_DeviceSkin::floatButtonPressedSendsARelease()
{
    DeviceSkinParameters p = parameters();
    SkinFloatButton button;
    button.name = QStringLiteral("Orientation");
    button.keyCode = 0x1100020;
    button.size = QSize(16, 16);
    p.floatButtons = { button };
    Phone phone(p);
    phone.skin->setView(phone.view);
    QVERIFY(QMetaObject::invokeMethod(phone.skin, "floatButtonPressed", Q_ARG(QString, QStringLiteral("Orientation"))));
    QVERIFY(QMetaObject::invokeMethod(phone.skin, "floatButtonPressed", Q_ARG(QString, QStringLiteral("Other"))));
    // A float button sends a release with no press before it, and its whole name as the text. The
    // unknown name adds nothing.
    QCOMPARE(phone.view->keys, QList<Key>({ release(0x1100020, QStringLiteral("Orientation")) }));
}

void tst_DeviceSkin::failedSkinStaysInert()
{
    QWidget owner;
    owner.resize(320, 240);
    DeviceSkinParameters failed;
    // The skin has key areas and claims landscape but has no picture, so the missing picture is
    // the only reason for it to refuse.
    failed.areas = parameters().areas;
    failed.landscape = true;
    auto *skin = new DeviceSkin(failed, &owner);
    auto *view = new RecordingView;
    view->setParent(skin, Qt::SubWindow);
    // Unlikely numbers, so that any attempt to lay out the view would show.
    view->setGeometry(1, 2, 3, 4);

    QVERIFY(!skin->isValid());
    skin->setView(view);
    skin->applyPortraitLayout();
    skin->applyLandscapeLayout();
    skin->setOrientation(true);
    skin->setFloatButtonVisible(QStringLiteral("Orientation"), false);
    QTest::mouseClick(skin, Qt::LeftButton, Qt::NoModifier, centreOf(LeftSoft));
    QVERIFY(QMetaObject::invokeMethod(skin, "frameChanged", Q_ARG(int, 90)));

    QCOMPARE(owner.size(), QSize(320, 240));
    // This is Qt's default maximum, so the owner was never given a fixed size.
    QCOMPARE(owner.maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    QVERIFY(owner.mask().isEmpty());
    QCOMPARE(view->geometry(), QRect(1, 2, 3, 4));
    QVERIFY(view->keys.isEmpty());

    QFile log(logFilePath());
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QByteArray notes = log.readAll();
    // Searches the log instead of comparing it whole, since earlier tests write to the same file.
    // On failure the full log is printed.
    QVERIFY2(notes.contains("DeviceSkin\tsetView ignored: the skin has no picture\n"), notes.constData());
    QVERIFY(notes.contains("DeviceSkin\tapplyLandscapeLayout ignored: the skin has no picture\n"));
}

QTEST_MAIN(tst_DeviceSkin)
#include "tst_deviceskin.moc"
