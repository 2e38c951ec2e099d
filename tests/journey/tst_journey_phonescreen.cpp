/*
 * Checks, in a running program, that a web page finds the size, touch support and orientation of
 * the simulated phone it is shown on, and that the video notice appears on that phone. The test
 * page stores the screen and touch values in window.seen when its script loads and appends later
 * turn events to window.heard. The tests write that page into an app folder, open the app, change
 * the device or turn the phone, and then compare the page's answers with fixed strings. Because
 * window.seen is filled once per load, new values in it also show that the page was loaded again
 * after a device change. Widget sizes and screen pixels are checked beside the script values.
 */
#include "tests/journey/JourneyFixture.h"
#include "tests/journey/PhoneJourney.h"

#include "device/DeviceSkin.h"
#include "device/TorvalineDeviceUi.h"
#include "phone/PhoneChrome.h"
#include "phone/PhoneUi.h"
#include "runtime/BrinWidgetManager.h"
#include "workbench/TorvalineControlPanel.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QTemporaryDir>
#include <QWebView>
#include <QtTest>

using namespace PhoneJourney;

namespace {

// What the page's own first script saw of the phone, before anything else
// of the page ran, and what it hears of turns: "orientationchange" and
// "resize" append to window.heard.
const char kScreenPage[] =
    "<html><head><title>index</title><script>\n"
    "window.seen = [screen.width, screen.height, screen.availWidth, screen.availHeight,\n"
    "  'ontouchstart' in window, typeof TouchEvent, 'ontouchstart' in document.documentElement];\n"
    "window.heard = [];\n"
    "window.addEventListener('orientationchange', function() {\n"
    "  window.heard.push('orientationchange ' + window.orientation); });\n"
    "window.addEventListener('resize', function() {\n"
    "  window.heard.push('resize ' + window.innerWidth + 'x' + window.innerHeight); });\n"
    "</script></head><body>screen\n"
    "<a id='video' href='rtsp://127.0.0.1/clip.sdp' style='display:block;font-size:20px'>video</a>\n"
    "</body></html>\n";

// Joins the seven stored values into one string, such as "240,320,240,320,true,function,true". On
// a phone without touch the last three read "false,undefined,false".
const char kSeen[] = "window.seen.join(',')";

// Returns the config path to open, or an empty string when the page cannot be written.
QString writeScreenApp(const QString &folder, bool platformApp)
{
    // This has to come first: the index.html written below replaces whatever page stands in the
    // folder.
    const QString config = writeApp(folder, platformApp);
    QFile index(folder + QStringLiteral("/index.html"));
    if (!index.open(QIODevice::WriteOnly) || index.write(kScreenPage) < 0)
        return QString();
    // The file is closed, and so flushed, when index goes out of scope here, before the caller
    // opens the app.
    return config;
}

// Looks the phone up afresh on each call instead of keeping a pointer across device changes. No
// link of the chain is checked for null, so the program must have been started.
PhoneUi *phone(const JourneyFixture &program)
{
    return program.panel()->phoneChrome()->phoneUi();
}

// The pixels of the widget as its window shows them on the screen.
QImage shownPixels(const QWidget *widget)
{
    const QWidget *window = widget->window();
    // The grab takes coordinates relative to the window, hence the mapping. Reading from the
    // screen instead of rendering the widget means that anything covering it shows up in the
    // picture too.
    const QRect area(widget->mapTo(window, QPoint(0, 0)), widget->size());
    return window->screen()
        ->grabWindow(window->winId(), area.x(), area.y(), area.width(), area.height())
        .toImage();
}

// Counts distinct colours. An empty image gives 0 and a flat one gives 1, so a result above 1
// means that something was drawn.
int colourCount(const QImage &image)
{
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            colours.insert(image.pixel(x, y));
    }
    return colours.size();
}

} // namespace

// The page sees the phone it runs on: its screen, whether it has touch, and
// its turns; the video panel shows its notice inside the phone.
class tst_JourneyPhoneScreen : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs these slots in the order of declaration. Each one starts its own program and
    // app folder, so none relies on a state left by another.
    void everyPhoneShowsItsOwnScreen();
    void turningThePhone();
    void plainAppAfterFullTouchShowsTheFormsPhone();
    void videoPanelShowsItsNotice();
};

void tst_JourneyPhoneScreen::everyPhoneShowsItsOwnScreen()
{
    // Declared before the program so that it is destroyed after it: the app's files stay on disk
    // as long as the program runs.
    QTemporaryDir folder;
    JourneyFixture program;
    QVERIFY(program.start());
    QVERIFY(program.waitForPage());
    QVERIFY(program.openApp(writeScreenApp(folder.filePath(QStringLiteral("app")), true)));
    // The first phone of a platform app: touch and type, 240x320.
    QCOMPARE(program.evaluate(kSeen).toString(), QStringLiteral("240,320,240,320,true,function,true"));

    struct Device
    {
        QString type;
        QString resolution;
        QString seen;
    };
    // The same app stays open through all rows. The 320x240 row is a wide screen that is not a
    // turned one, so its orientation must still be 0. The last row returns to the phone the app
    // began with, this time through a device change.
    const QList<Device> devices = {
        {QStringLiteral("Non touch"), QStringLiteral("240x320"), QStringLiteral("240,320,240,320,false,undefined,false")},
        {QStringLiteral("Non touch"), QStringLiteral("320x240"), QStringLiteral("320,240,320,240,false,undefined,false")},
        {QStringLiteral("Full Touch"), QStringLiteral("240x400"), QStringLiteral("240,400,240,400,true,function,true")},
        {QStringLiteral("Touch and Type"), QStringLiteral("240x320"), QStringLiteral("240,320,240,320,true,function,true")},
    };
    for (const Device &device : devices) {
        // Names the row in a failure message, for example "Full Touch 240x400".
        const QByteArray step = (device.type + QLatin1Char(' ') + device.resolution).toUtf8();
        QVERIFY2(applyDevice(program, device.type, device.resolution), step);
        QCOMPARE(program.evaluate(kSeen).toString(), device.seen);
        // The page fits the screen, and the phone stands upright.
        QCOMPARE(program.evaluate(QStringLiteral("[window.innerWidth <= screen.width, window.orientation].join()"))
                     .toString(),
                 QStringLiteral("true,0"));
    }
}

void tst_JourneyPhoneScreen::turningThePhone()
{
    QTemporaryDir folder;
    JourneyFixture program;
    QVERIFY(program.start());
    QVERIFY(program.waitForPage());
    QVERIFY(program.openApp(writeScreenApp(folder.filePath(QStringLiteral("app")), true)));

    // A phone that cannot turn offers no "Rotate".
    QVERIFY(!phone(program)->contextMenu()->actions().contains(phone(program)->rotateAction()));
    QVERIFY(applyDevice(program, QStringLiteral("Full Touch"), QStringLiteral("240x400")));
    QVERIFY(phone(program)->contextMenu()->actions().contains(phone(program)->rotateAction()));
    QCOMPARE(phone(program)->rotateAction()->text(), QStringLiteral("Rotate"));
    // Kept as the reference for both turns: the first must swap its width and height, the second
    // must restore it exactly.
    const QSize upright = program.skin()->size();

    const QString sizes = QStringLiteral(
        "[screen.width, screen.height, screen.availWidth, screen.availHeight, window.orientation,"
        " window.innerWidth, window.innerHeight].join()");
    QCOMPARE(program.evaluate(sizes).toString(), QStringLiteral("240,400,240,400,0,240,400"));

    // The shortcut turns the phone a quarter turn.
    QVERIFY(program.activatePhone());
    // The widget sizes are compared straight after the key press, so the turn must be complete in
    // the program by then. The page's own values may follow later and are polled.
    program.pressShortcut(Qt::Key_F11, Qt::ControlModifier);
    QCOMPARE(program.skin()->size(), upright.transposed());
    QCOMPARE(program.pageView()->size(), QSize(400, 240));
    // The option button stays on the screen, at its bottom edge.
    auto *options = program.pageView()->findChild<QPushButton *>(QStringLiteral("m_touchOptionButton"));
    // findChild gives null when there is no such button, and the next lines dereference it.
    QVERIFY(options);
    QVERIFY(program.pageView()->rect().contains(options->geometry()));
    // QRect::bottom() is the last row inside the rectangle. On a screen 240 high it must be 231,
    // which leaves rows 232 to 239, a gap of 8 pixels, below the button.
    QCOMPARE(options->geometry().bottom(), 240 - 8 - 1);
    QTRY_COMPARE(program.evaluate(sizes).toString(), QStringLiteral("400,240,400,240,90,400,240"));
    QTRY_VERIFY(program.evaluate(QStringLiteral("window.heard.indexOf('resize 400x240') >= 0")).toBool());
    // Checked without waiting: once the resize has been heard, the orientation change must already
    // be in the list.
    QVERIFY(program.evaluate(QStringLiteral("window.heard.indexOf('orientationchange 90') >= 0")).toBool());

    // A page loaded while the phone lies on its side sees it so from its first script.
    program.markPage();
    // The reload runs the page's script again, so window.seen is taken anew with the phone turned.
    program.evaluate(QStringLiteral("location.reload()"));
    QVERIFY(program.waitForPage());
    QCOMPARE(program.evaluate(kSeen).toString(), QStringLiteral("400,240,400,240,true,function,true"));

    // The context menu's entry turns it back.
    program.evaluate(QStringLiteral("window.heard = []"));
    phone(program)->rotateAction()->trigger();
    QCOMPARE(program.skin()->size(), upright);
    QCOMPARE(program.pageView()->size(), QSize(240, 400));
    QTRY_COMPARE(program.evaluate(sizes).toString(), QStringLiteral("240,400,240,400,0,240,400"));
    QTRY_VERIFY(program.evaluate(QStringLiteral("window.heard.indexOf('resize 240x400') >= 0")).toBool());
    QVERIFY(program.evaluate(QStringLiteral("window.heard.indexOf('orientationchange 0') >= 0")).toBool());
}

// Goes from a platform app on a full touch phone to a plain app and back. The plain app must not
// inherit the phone, and the platform app must not lose it.
void tst_JourneyPhoneScreen::plainAppAfterFullTouchShowsTheFormsPhone()
{
    QTemporaryDir folder;
    JourneyFixture program;
    QVERIFY(program.start());
    QVERIFY(program.waitForPage());
    QVERIFY(program.openApp(writeScreenApp(folder.filePath(QStringLiteral("platform")), true)));
    QVERIFY(applyDevice(program, QStringLiteral("Full Touch"), QStringLiteral("240x400")));
    QCOMPARE(skinName(program), QStringLiteral("vesk_240x400_ft.skin"));

    QVERIFY(program.openApp(writeScreenApp(folder.filePath(QStringLiteral("plain")), false)));
    TorvalineDeviceUi *form = openDeviceForm(program);
    QVERIFY(form);
    const BrinWidgetManager *app = BrinWidgetManager::instance();
    QCOMPARE(form->m_deviceCombo->currentText(), QStringLiteral("Touch"));
    QCOMPARE(form->settings_resolution_combo->currentText(), QStringLiteral("240x320"));
    // The form and the running program must agree, so the manager is compared with what the form
    // shows and not with the literals again.
    QCOMPARE(app->touchType(), form->m_deviceCombo->currentText());
    QCOMPARE(app->resolution(), form->settings_resolution_combo->currentText());
    // Nothing was picked in the form, so the skin and page checked next must match what it already
    // showed.
    form->close();
    QCOMPARE(skinName(program), QStringLiteral("vesk_240x320_tt.skin"));
    QCOMPARE(program.evaluate(kSeen).toString(), QStringLiteral("240,320,240,320,true,function,true"));

    // Back on the platform app, its own phone comes back.
    QVERIFY(program.openApp(folder.filePath(QStringLiteral("platform/config.xml"))));
    // The device was not applied again, so the full touch choice must have outlasted the other
    // app.
    QCOMPARE(skinName(program), QStringLiteral("vesk_240x400_ft.skin"));
    QCOMPARE(program.evaluate(kSeen).toString(), QStringLiteral("240,400,240,400,true,function,true"));
}

void tst_JourneyPhoneScreen::videoPanelShowsItsNotice()
{
    QTemporaryDir folder;
    JourneyFixture program;
    QVERIFY(program.start());
    QVERIFY(program.waitForPage());
    QVERIFY(program.openApp(writeScreenApp(folder.filePath(QStringLiteral("app")), true)));

    struct Device
    {
        QString type;
        QString resolution;
        bool nonTouch;
    };
    // The first row must stay first: it is the phone the app opens with, and the loop does not
    // apply it.
    const QList<Device> devices = {
        {QStringLiteral("Touch and Type"), QStringLiteral("240x320"), false},
        {QStringLiteral("Non touch"), QStringLiteral("240x320"), true},
        {QStringLiteral("Non touch"), QStringLiteral("320x240"), true},
        {QStringLiteral("Full Touch"), QStringLiteral("240x400"), false},
    };
    for (const Device &device : devices) {
        const QByteArray step = (device.type + QLatin1Char(' ') + device.resolution).toUtf8();
        if (device.type != QLatin1String("Touch and Type"))
            QVERIFY2(applyDevice(program, device.type, device.resolution), step);
        QVERIFY2(activateElement(program, QStringLiteral("video")), step);
        QWidget *panel = nullptr;
        // The search is repeated inside the condition because the panel may not exist yet when the
        // link has just been activated.
        QTRY_VERIFY2((panel = program.pageView()->findChild<QWidget *>(QStringLiteral("videoPlayerFrm")))
                         && panel->isVisible(),
                     step);
        auto *notice = panel->findChild<QLabel *>(QStringLiteral("m_WarningMsg"));
        auto *close = panel->findChild<QPushButton *>(QStringLiteral("m_closeBtn"));
        QVERIFY2(notice && close, step);
        QVERIFY2(notice->text().startsWith(QLatin1String("The RTSP streaming feature is currently not supported")),
                 step);
        // Both lie inside the phone's screen, and are drawn there, not one flat colour.
        const QRect screen = program.pageView()->rect();
        // The casts give both list entries one type, which the braced list needs for its element
        // type to be deduced.
        for (QWidget *part : {static_cast<QWidget *>(notice), static_cast<QWidget *>(close)}) {
            QVERIFY2(part->isVisible(), step + ' ' + part->objectName().toUtf8());
            // Mapped into the page view's coordinates, so that it can be compared with that view's
            // own rectangle.
            const QRect where(part->mapTo(program.pageView(), QPoint(0, 0)), part->size());
            QVERIFY2(screen.contains(where), step + ' ' + part->objectName().toUtf8());
            // Polled, because a widget can count as visible before its pixels have reached the
            // screen.
            QTRY_VERIFY2(colourCount(shownPixels(part)) > 1, step + ' ' + part->objectName().toUtf8());
        }
        // The right soft key closes it on a keypad phone, the close button elsewhere.
        if (device.nonTouch)
            QVERIFY2(program.clickKey(QStringLiteral("RightSoft")), step);
        else
            QTest::mouseClick(close, Qt::LeftButton);
        // The panel must be gone before the next device, or the next search could find this one
        // still visible.
        QTRY_VERIFY2(!panel->isVisible(), step);
    }
}

JOURNEY_MAIN(tst_JourneyPhoneScreen)
#include "tst_journey_phonescreen.moc"
