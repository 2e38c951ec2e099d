/*
 * Drives one phone widget, reached through its chrome, through a series of device profiles and
 * checks which views it shows, which skin holds them and when old ones are freed. The tests choose
 * between default page and web app first, then set the device profile that builds the phone, and
 * only then set orientation, URL or rotation. The chrome is made anew for each run, while the
 * temporary folder with the page and the hand-written skins is shared by the whole program.
 * Guarded pointers tell an object that is merely detached from one that has been deleted.
 */
#include "tests/phone/PhoneFixture.h"

#include "device/DeviceSkin.h"
#include "device/SkinLayout.h"
#include "phone/PhoneChrome.h"
#include "phone/PhoneUi.h"
#include "runtime/BrinWidgetManager.h"
#include "runtime/PhoneScreenScript.h"
#include "runtime/TorvalineWebPage.h"
#include "views/SimWebView.h"
#include "views/TorvalineViewController.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWebFrame>
#include <QtTest>

#include <memory>

class tst_PhoneUi : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void defaultPageViewOutlivesEverySkin();
    void rebuildClosesTheShownViewFirst();
    void contextMenu_data();
    void contextMenu();
    void orientation_data();
    void orientation();
    void unreadableSkinLeavesAnEmptyPhone_data();
    void unreadableSkinLeavesAnEmptyPhone();
    void reloadReachesBothViewsOfAWebApp();
    void rotate_data();
    void rotate();
    void destructionFreesViewsAtOnce();
    void sameDeviceKeepsItsSkin();

private:
    void buildWebApp(const QString &skin, int mode, int resolution);
    void buildDefaultPage(const QString &skin, int mode, int resolution);
    // Asks the chrome at each call, because init() replaces the chrome and a pointer kept from an
    // earlier test would dangle. It must not be called once m_chrome has been reset, as there is
    // then no chrome to ask.
    PhoneUi *host() const { return m_chrome->phoneUi(); }

    // Lives as long as the test object, so files written by one test are still there for the next.
    // Tests that write a skin therefore use a subfolder of their own.
    QTemporaryDir m_dir;
    QString m_pageUrl;
    std::unique_ptr<PhoneChrome> m_chrome;
};

void tst_PhoneUi::initTestCase()
{
    // A failed check in initTestCase() makes Qt Test skip all test functions, so none of them has
    // to check the folder, the settings or the page again.
    QVERIFY(m_dir.isValid());
    const QString folder = useShippedProgramFiles();
    QVERIFY(loadConfiguration(folder + QStringLiteral("/settings.xml")));
    QFile page(m_dir.filePath(QStringLiteral("index.html")));
    QVERIFY(page.open(QIODevice::WriteOnly));
    // The data may stay in the file's buffer until the local QFile is destroyed at the end of this
    // function, which is still before the first test loads the page.
    page.write("<html><body>page</body></html>");
    m_pageUrl = QUrl::fromLocalFile(page.fileName()).toString();
    // The page is the open app's: pages read no other local file.
    BrinWidgetManager::instance()->setInstallFolder(m_dir.path());
}

void tst_PhoneUi::init()
{
    // Runs before each data row too, not just once per test function, so a turned phone or an open
    // menu does not carry over from one row to the next.
    m_chrome.reset(new PhoneChrome);
}

void tst_PhoneUi::cleanup()
{
    m_chrome.reset();
    // One pass of the event loop lets deletions and events posted by the finished test run now
    // instead of in the middle of the next one.
    QTest::qWait(0);
}

void tst_PhoneUi::buildWebApp(const QString &skin, int mode, int resolution)
{
    // Comes before the profile, since setting the profile is what builds the phone, with either
    // the default view or a controller and its views.
    host()->setDefaultPage(false);
    host()->setDeviceProfile(shippedSkin(skin), mode, resolution);
}

void tst_PhoneUi::buildDefaultPage(const QString &skin, int mode, int resolution)
{
    host()->setDefaultPage(true);
    host()->setDeviceProfile(shippedSkin(skin), mode, resolution);
}

void tst_PhoneUi::defaultPageViewOutlivesEverySkin()
{
    buildDefaultPage(QStringLiteral("vesk_240x320_tt"), 0, 0);
    host()->setUrl(m_pageUrl);
    // The guarded pointer turns null if the view is deleted, so the later comparisons prove that
    // the same object lived on, not that a new one took its address.
    QPointer<SimWebView> defaultView = host()->defaultPageView();
    QVERIFY(defaultView);
    QPointer<DeviceSkin> firstSkin = host()->deviceSkin();
    QCOMPARE(defaultView->parentWidget(), firstSkin.data());
    QCOMPARE(defaultView->geometry(), skinRecord(shippedSkin(QStringLiteral("vesk_240x320_tt"))).screen);
    // isVisibleTo() asks whether the view would show if the phone did. The phone is not shown in
    // this test, so isVisible() would be false even for a correct build.
    QVERIFY(defaultView->isVisibleTo(host()));
    QVERIFY(!host()->viewController());
    QVERIFY(!host()->currentPage());

    buildDefaultPage(QStringLiteral("vesk_320x240_nt"), 1, 1);
    QCOMPARE(host()->defaultPageView(), defaultView.data());
    QCOMPARE(defaultView->parentWidget(), host()->deviceSkin());
    // The old skin goes away through the event loop, hence the retrying check. A parent widget
    // deletes its children, so the view survives only if it was moved out of the old skin first.
    QTRY_VERIFY(firstSkin.isNull());
    QVERIFY(defaultView);

    // A web app after the default page: the default view leaves the phone,
    // and the new controller's loads reach the frame once each.
    QSignalSpy started(m_chrome.get(), &PhoneChrome::loadStartedSignal);
    // Both spies exist before the web app is built, so signals from the build would count as well.
    // Waiting for the finish and then comparing the starts shows a doubled connection as 2 instead
    // of 1.
    QSignalSpy finished(m_chrome.get(), &PhoneChrome::loadFinishedSignal);
    buildWebApp(QStringLiteral("vesk_240x320_tt"), 0, 0);
    QVERIFY(!defaultView->parentWidget());
    // A visible widget without a parent is a window of its own, so the detached view has to be
    // hidden too.
    QVERIFY(!defaultView->isVisible());
    QVERIFY(host()->viewController());
    QCOMPARE(host()->viewController()->currentView()->parentWidget(), host()->deviceSkin());
    host()->setUrl(m_pageUrl);
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 10000);
    QCOMPARE(started.count(), 1);
    QCOMPARE(host()->currentPage()->mainFrame()->url().toString(), m_pageUrl);

    // Back on the default page the same view sits in the new skin.
    buildDefaultPage(QStringLiteral("vesk_240x320_tt"), 0, 0);
    QVERIFY(!host()->viewController());
    QCOMPARE(host()->defaultPageView(), defaultView.data());
    QCOMPARE(defaultView->parentWidget(), host()->deviceSkin());
}

void tst_PhoneUi::rebuildClosesTheShownViewFirst()
{
    buildWebApp(QStringLiteral("vesk_240x320_nt"), 1, 0);
    TorvalineViewController *controller = host()->viewController();
    QPointer<SimWebView> shown = controller->currentSimView();
    QPointer<SimWebView> browser = controller->browserView();
    // The recorders are attached after the first build and so see just what the second build sends
    // to the old views.
    EventRecorder shownEvents(shown);
    EventRecorder browserEvents(browser);

    buildWebApp(QStringLiteral("vesk_240x320_nt"), 1, 0);

    // The whole list is compared: a second close, or another recorded event beside it, fails the
    // test. The browser view is not the shown one here and gets nothing.
    QCOMPARE(shownEvents.types, QList<int>{EventViewClose});
    QVERIFY(browserEvents.types.isEmpty());
    // Both old views can still be dereferenced here because their deletion waits for the event
    // loop. That also makes the next comparison sound: a live old view's address cannot have been
    // reused for the new one.
    QVERIFY(!shown->parentWidget());
    QVERIFY(!browser->parentWidget());
    QVERIFY(host()->viewController()->currentView() != shown);
    QTRY_VERIFY(shown.isNull() && browser.isNull());
}

void tst_PhoneUi::contextMenu_data()
{
    QTest::addColumn<bool>("defaultPage");
    QTest::newRow("default page shows no menu") << true;
    QTest::newRow("web app menu closes the web app") << false;
}

void tst_PhoneUi::contextMenu()
{
    QFETCH(bool, defaultPage);
    host()->setDefaultPage(defaultPage);
    host()->setDeviceProfile(shippedSkin(QStringLiteral("vesk_240x320_tt")), 0, 0);
    host()->show();

    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), host()->mapToGlobal(QPoint(5, 5)));
    // sendEvent() returns only after the event is handled, and the menu is expected to be still
    // open then. A menu run with its own blocking loop would hold the test at this line.
    QCoreApplication::sendEvent(host(), &event);

    QMenu *menu = host()->contextMenu();
    QCOMPARE(menu->isVisible(), !defaultPage);
    if (defaultPage)
        return;
    // One entry, because this skin cannot turn. The rotate action joins the menu just for skins
    // that can, which rotate() checks.
    QCOMPARE(menu->actions().size(), 1);
    QCOMPARE(menu->actions().first()->text(), QStringLiteral("Close WebApp"));
    // The close goes to the control panel's request road, which opens the
    // default start page (the journeys follow it there).
    QSignalSpy closeRequested(BrinWidgetManager::instance(), &BrinWidgetManager::closeRequested);
    menu->actions().first()->trigger();
    QCOMPARE(closeRequested.count(), 1);
}

void tst_PhoneUi::orientation_data()
{
    QTest::addColumn<bool>("defaultPage");
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<QString>("icon");
    // The icon column is empty because the style sheet is compared only for web apps.
    QTest::newRow("default page hides the button") << true << 1 << false << "";
    QTest::newRow("local web app") << false << 0 << true << "local-preview-icon";
    QTest::newRow("URL web app") << false << 1 << true << "cloud-preview-icon";
}

void tst_PhoneUi::orientation()
{
    QFETCH(bool, defaultPage);
    QFETCH(int, value);
    QFETCH(bool, visible);
    QFETCH(QString, icon);

    // The shipped skin with an "Orientation" float button.
    const QString shipped = Platform::programFolder() + QStringLiteral("/skins/vesk_240x320_tt/");
    const QString folder = m_dir.filePath(QStringLiteral("floating"));
    // mkpath() also succeeds when the folder is already there, as it is for the second and third
    // data rows.
    QDir().mkpath(folder);
    // QFile::copy() does not overwrite, so from the second row on it returns false and the
    // pictures of the first row stay in use. For that reason the result is not checked here.
    for (const QString &picture : {QStringLiteral("vesk_240x320_tt_up.png"), QStringLiteral("vesk_240x320_tt_down.png")})
        QFile::copy(shipped + picture, folder + QLatin1Char('/') + picture);
    QFile skinFile(folder + QStringLiteral("/floating.skin"));
    QVERIFY(skinFile.open(QIODevice::WriteOnly));
    skinFile.write("[SkinFile]\nUp=vesk_240x320_tt_up.png\nDown=vesk_240x320_tt_down.png\n"
                   "Screen=24 60 240 320\nPortrait=true\nFloatButtons=1\n"
                   "Orientation 0x1100020 10 10 24 24 bottom right\nAreas=1\n"
                   "LeftSoft 0x1100004 18 402 93 427\n");
    skinFile.close();

    host()->setDefaultPage(defaultPage);
    host()->setDeviceProfile(skinFile.fileName(), 0, 0);
    // Set after the profile, because the button it affects belongs to the skin that the profile
    // has just built.
    host()->setOrientation(value);
    QVERIFY(host()->deviceSkin());
    QPushButton *button = nullptr;
    for (QPushButton *child : host()->deviceSkin()->findChildren<QPushButton *>()) {
        // Matches the start of the object name, so a name with something after "Orientation" is
        // found as well.
        if (child->objectName().startsWith(QLatin1String("Orientation")))
            button = child;
    }
    QVERIFY(button);
    QCOMPARE(button->isVisibleTo(host()), visible);
    if (!defaultPage)
        QVERIFY2(button->styleSheet().contains(icon), qPrintable(button->styleSheet()));
}

void tst_PhoneUi::unreadableSkinLeavesAnEmptyPhone_data()
{
    QTest::addColumn<bool>("defaultPage");
    QTest::newRow("default page") << true;
    QTest::newRow("web app") << false;
}

void tst_PhoneUi::unreadableSkinLeavesAnEmptyPhone()
{
    QFETCH(bool, defaultPage);
    const QWidgetList windowsBefore = QApplication::topLevelWidgets();
    host()->setDefaultPage(defaultPage);
    host()->setDeviceProfile(m_dir.filePath(QStringLiteral("missing/missing.skin")), 0, 0);
    // These calls run with no skin, controller or current page, and each has to return without
    // touching one.
    host()->setOrientation(0);
    host()->setUrl(m_pageUrl);
    host()->reload();
    host()->executeWindowOnUnload();

    QVERIFY(!host()->deviceSkin());
    QVERIFY(!host()->viewController());
    QVERIFY(!host()->currentPage());
    // No page view ends up as a window of its own.
    for (QWidget *window : QApplication::topLevelWidgets())
        QVERIFY(!qobject_cast<SimWebView *>(window) || !window->isVisible());

    // The next readable profile builds the phone again.
    host()->setDeviceProfile(shippedSkin(QStringLiteral("vesk_240x400_ft")), 2, 2);
    QVERIFY(host()->deviceSkin());
    // The failed build must not spoil the default view or the controller for the next one: either
    // kind of page has to end up inside the new skin.
    QWidget *view = defaultPage ? host()->defaultPageView() : host()->viewController()->currentView();
    QCOMPARE(view->parentWidget(), host()->deviceSkin());
}

void tst_PhoneUi::reloadReachesBothViewsOfAWebApp()
{
    buildDefaultPage(QStringLiteral("vesk_240x320_tt"), 0, 0);
    EventRecorder defaultEvents(host()->defaultPageView());
    host()->reload();
    QVERIFY(defaultEvents.types.isEmpty());

    buildWebApp(QStringLiteral("vesk_240x320_tt"), 0, 0);
    // Attached after the build, so that only the reload is recorded. Unlike the close event in
    // rebuildClosesTheShownViewFirst(), a reload goes to the browser view as well as the web app's
    // view.
    EventRecorder appEvents(host()->viewController()->webAppView());
    EventRecorder browserEvents(host()->viewController()->browserView());
    host()->reload();
    QCOMPARE(appEvents.types, QList<int>{EventViewReload});
    QCOMPARE(browserEvents.types, QList<int>{EventViewReload});
}

void tst_PhoneUi::rotate_data()
{
    QTest::addColumn<QString>("skin");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("resolution");
    QTest::addColumn<bool>("defaultPage");
    QTest::addColumn<bool>("turns");
    QTest::newRow("full touch web app") << "vesk_240x400_ft" << 2 << 2 << false << true;
    QTest::newRow("full touch default page") << "vesk_240x400_ft" << 2 << 2 << true << true;
    QTest::newRow("upright only") << "vesk_240x320_tt" << 0 << 0 << false << false;
}

void tst_PhoneUi::rotate()
{
    QFETCH(QString, skin);
    QFETCH(int, mode);
    QFETCH(int, resolution);
    QFETCH(bool, defaultPage);
    QFETCH(bool, turns);
    if (defaultPage)
        buildDefaultPage(skin, mode, resolution);
    else
        buildWebApp(skin, mode, resolution);
    host()->setUrl(m_pageUrl);
    QCOMPARE(host()->rotateAction()->isEnabled(), turns);
    QCOMPARE(host()->contextMenu()->actions().contains(host()->rotateAction()), turns);
    // The shortcut stays assigned even on a skin that cannot turn; there the action is disabled
    // and left out of the menu.
    QCOMPARE(host()->rotateAction()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F11));

    // Taken before the first turn as the reference for all later sizes. transposed() swaps width
    // and height, so a phone of 300 by 500 would have to become 500 by 300.
    const QSize upright = host()->deviceSkin()->size();
    // Holds both views of a web app, not just the shown one, since the script in each page must
    // report the same orientation.
    QList<SimWebView *> views;
    if (defaultPage)
        views << host()->defaultPageView();
    else
        views << host()->viewController()->webAppView() << host()->viewController()->browserView();
    QWidget *shown = defaultPage ? host()->defaultPageView() : host()->viewController()->currentView();
    const QSize screen = shown->size();

    // Calls the slot directly and so bypasses the disabled action. On the upright-only skin the
    // slot itself has to leave everything as it is.
    host()->rotateSlot();
    QCOMPARE(host()->isLandscape(), turns);
    QCOMPARE(host()->deviceSkin()->size(), turns ? upright.transposed() : upright);
    QCOMPARE(shown->size(), turns ? screen.transposed() : screen);
    for (SimWebView *view : views)
        QCOMPARE(view->torvalinePage()->screenScript()->isLandscape(), turns);

    // There are two positions, not four: the second turn leads back to upright with the original
    // sizes.
    host()->rotateSlot();
    QVERIFY(!host()->isLandscape());
    QCOMPARE(host()->deviceSkin()->size(), upright);
    QCOMPARE(shown->size(), screen);
    for (SimWebView *view : views)
        QVERIFY(!view->torvalinePage()->screenScript()->isLandscape());

    // A new profile starts upright.
    host()->rotateSlot();
    if (defaultPage)
        buildDefaultPage(skin, mode, resolution);
    else
        buildWebApp(skin, mode, resolution);
    QVERIFY(!host()->isLandscape());
    if (!defaultPage)
        QVERIFY(!host()->viewController()->webAppView()->torvalinePage()->screenScript()->isLandscape());
}

void tst_PhoneUi::destructionFreesViewsAtOnce()
{
    // The default page is built first so that its view exists but has no parent once the web app
    // takes over. Deleting the widget tree alone would then not free it.
    buildDefaultPage(QStringLiteral("vesk_240x320_tt"), 0, 0);
    QPointer<SimWebView> defaultView = host()->defaultPageView();
    buildWebApp(QStringLiteral("vesk_240x320_tt"), 0, 0);
    QPointer<TorvalineViewController> controller = host()->viewController();
    QPointer<DeviceSkin> skin = host()->deviceSkin();

    m_chrome.reset();

    // Plain checks with no event loop in between: a deletion merely scheduled for later would fail
    // here.
    QVERIFY(controller.isNull());
    QVERIFY(defaultView.isNull());
    QVERIFY(skin.isNull());
}

void tst_PhoneUi::sameDeviceKeepsItsSkin()
{
    // A skin of its own, so that its file can change: it turns, and has an
    // "Orientation" float button.
    const QString shipped = Platform::programFolder() + QStringLiteral("/skins/vesk_240x400_ft/");
    const QString folder = m_dir.filePath(QStringLiteral("kept"));
    QDir().mkpath(folder);
    // The copies are checked here because this test has no data rows and fills its folder once.
    for (const char *picture : {"vesk_240x400_ft_up.png", "vesk_240x400_ft_down.png"})
        QVERIFY(QFile::copy(shipped + QLatin1String(picture), folder + QLatin1Char('/') + QLatin1String(picture)));
    QFile skinFile(folder + QStringLiteral("/kept.skin"));
    QVERIFY(skinFile.open(QIODevice::WriteOnly));
    // Landscape=true is what allows this skin to turn; the skin written in orientation() does not
    // have it.
    skinFile.write("[SkinFile]\nUp=vesk_240x400_ft_up.png\nDown=vesk_240x400_ft_down.png\n"
                   "Screen=16 62 240 400\nPortrait=true\nLandscape=true\nFloatButtons=1\n"
                   "Orientation 0x1100020 10 10 24 24 bottom right\nAreas=1\nLeftSoft 0x1100004 26 482 85 513\n");
    skinFile.close();
    // Searches again at each call, so it looks in whichever skin the phone has now. The cast on
    // the last return gives both returns the same type, which the lambda's deduced return type
    // requires.
    auto orientationButton = [this] {
        for (QPushButton *child : host()->deviceSkin()->findChildren<QPushButton *>()) {
            if (child->objectName().startsWith(QLatin1String("Orientation")))
                return child;
        }
        return static_cast<QPushButton *>(nullptr);
    };

    // The default page hides the button; the user turns the phone.
    host()->show();
    host()->setDefaultPage(true);
    host()->setDeviceProfile(skinFile.fileName(), 2, 2);
    host()->setOrientation(1);
    host()->setUrl(m_pageUrl);
    QPointer<DeviceSkin> skin = host()->deviceSkin();
    const QSize upright = skin->size();
    QVERIFY(!orientationButton()->isVisibleTo(host()));
    // Leaves the phone turned on purpose, so that the next profile has something to undo in the
    // skin it keeps.
    host()->rotateSlot();
    QVERIFY(host()->isLandscape());

    // A web app on the same device: its views sit in the same skin, which
    // stands as a new one would, upright and with every button.
    QSignalSpy loaded(m_chrome.get(), &PhoneChrome::loadFinishedSignal);
    host()->setDefaultPage(false);
    host()->setDeviceProfile(skinFile.fileName(), 2, 2);
    host()->setOrientation(0);
    host()->setUrl(m_pageUrl);
    QCOMPARE(host()->deviceSkin(), skin.data());
    QVERIFY(!host()->isLandscape());
    QCOMPARE(skin->size(), upright);
    QVERIFY(orientationButton()->isVisibleTo(host()));
    QPointer<QWidget> view = host()->viewController()->currentView();
    QCOMPARE(view->parentWidget(), skin.data());
    // The skin keeps its own reference to the view it shows, and that has to follow the change
    // from the default view to the web app's view.
    QCOMPARE(skin->view(), view.data());
    // The rectangle repeats the Screen entry written above: x 16, y 62, 240 wide, 400 high. Change
    // both together.
    QCOMPARE(view->geometry(), SkinLayout::portraitViewGeometry(QRect(16, 62, 240, 400), 0));
    // The page is laid out for the phone's screen.
    QTRY_COMPARE_WITH_TIMEOUT(loaded.count(), 1, 10000);
    // Asked only after the load has finished, when the page has a layout. A page still laid out
    // for the turned phone would report a width other than the view's.
    QCOMPARE(host()->currentPage()->mainFrame()->evaluateJavaScript(QStringLiteral("window.innerWidth")).toInt(),
             view->width());

    // Opened again: new views, the same skin, which outlives the old views.
    host()->setDeviceProfile(skinFile.fileName(), 2, 2);
    QCOMPARE(host()->deviceSkin(), skin.data());
    // Must come before the retrying check below, which lets the old view be deleted: while it is
    // alive, the new view cannot share its address.
    QVERIFY(host()->viewController()->currentView() != view);
    QCOMPARE(skin->view(), host()->viewController()->currentView());
    QTRY_VERIFY(view.isNull());
    QVERIFY(skin);

    // The skin's file changed, or another device: the skin is built anew.
    QVERIFY(skinFile.open(QIODevice::Append));
    // Path, mode and resolution stay the same, so only the changed file can make the phone replace
    // its skin.
    skinFile.write("# changed\n");
    skinFile.close();
    host()->setDeviceProfile(skinFile.fileName(), 2, 2);
    QVERIFY(host()->deviceSkin() != skin);
    QTRY_VERIFY(skin.isNull());
    // Points the guard at the rebuilt skin, so that the next check compares against it and not
    // against a null pointer.
    skin = host()->deviceSkin();
    host()->setDeviceProfile(shippedSkin(QStringLiteral("vesk_240x320_tt")), 0, 0);
    QVERIFY(host()->deviceSkin() != skin);
    QCOMPARE(host()->viewController()->currentView()->parentWidget(), host()->deviceSkin());
}

// Supplies main() with an application object and runs the private slots in the order they are
// declared. The moc output is included after it because the Q_OBJECT class is defined in a source
// file, not a header.
QTEST_MAIN(tst_PhoneUi)
#include "tst_phoneui.moc"
