/*
 * Opens the options popup on a simulated phone screen and checks its form, the location page, the
 * password entry, the keys and the ways to close it. Each test builds the screen with a resolution
 * and a touch type; those that need an app describe it next, because the popup shows the data of
 * the current app. openMenu() then creates the popup and hides it when it reports windowClosed, so
 * tests can show it again. Results are read from the popup's child widgets by object name, from
 * its signals and from the app's stored settings.
 */
#include "tests/views/PhoneScreenFixture.h"

#include "runtime/BrinWidgetManager.h"
#include "runtime/WebAppSettingsController.h"
#include "core/Platform.h"
#include "widgets/ScriptedDialogs.h"
#include "device/PhoneKeys.h"
#include "views/DownloadManager.h"
#include "views/OptionsWindow.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

namespace {

const QString kNonTouch = QStringLiteral("Non touch");

template <typename T>
T *child(const QWidget *popup, const char *name)
{
    // Name and class must both match, so a widget of the right name but another class counts as
    // missing. The warning names it in the log before the caller uses the null pointer.
    T *found = popup->findChild<T *>(QLatin1String(name));
    if (!found)
        qWarning("no %s in the form", name);
    return found;
}

// Fills the current web app as an opened app would.
void describeApp(WebAppManager &webApp, const QString &name, const QString &runtimeVersion)
{
    // The list needs a place for every piece of information, or setting the name by its index
    // could go past the end. All the others stay empty.
    QStringList info;
    for (int i = 0; i < WebAppManager::InfoCount; ++i)
        info.append(QString());
    info[WebAppManager::InfoName] = name;
    webApp.setWebAppInfo(info);
    webApp.setRuntimeVersion(runtimeVersion);
}

// The popup as the web-app view holds it: created on the view, hidden again
// when it reports that it was closed.
OptionsWindow *openMenu(PhoneScreenFixture &screen)
{
    // The view is the popup's parent, but the tests also hold it in a scoped pointer declared
    // after the screen. So the popup is deleted first and removes itself from the view, and is not
    // deleted twice.
    auto *menu = new OptionsWindow(screen.view(), Qt::SubWindow | Qt::FramelessWindowHint);
    QObject::connect(menu, &OptionsWindow::windowClosed, menu, &QWidget::hide);
    menu->show();
    return menu;
}

} // namespace

class tst_OptionsWindow : public QObject
{
    Q_OBJECT

private slots:
    void formsOfEveryDevice_data();
    void formsOfEveryDevice();
    void accessLocationByRuntime_data();
    void accessLocationByRuntime();
    void locationPageShowsSetting_data();
    void locationPageShowsSetting();
    void locationChoice_data();
    void locationChoice();
    void rightSoftKeyClosesToMenuPage();
    void okKeyIsSwallowed();
    void backButtonCloses();
    void clearPasswordEntry_data();
    void clearPasswordEntry();
    void exitAsksTheRoadToCloseTheApp();
    void downloadsShowsDownloadManager();
    void missingFormStillCloses();
};

void tst_OptionsWindow::formsOfEveryDevice_data()
{
    QTest::addColumn<QString>("resolution");
    QTest::addColumn<QString>("touchType");
    // The menu's place depends on the form chosen for the device, as does the spelling of the
    // downloads entry.
    QTest::addColumn<int>("menuY");
    QTest::addColumn<QString>("downloads");

    QTest::newRow("240x320 non-touch") << "240x320" << kNonTouch << 32 << "Downloads";
    QTest::newRow("320x240 non-touch") << "320x240" << kNonTouch << 30 << "Downloads";
    QTest::newRow("240x320 touch and type") << "240x320" << "Touch and Type" << 30 << "downloads";
    QTest::newRow("240x400 full touch") << "240x400" << "Full Touch" << 59 << "downloads";
}

void tst_OptionsWindow::formsOfEveryDevice()
{
    QFETCH(QString, resolution);
    QFETCH(QString, touchType);
    QFETCH(int, menuY);
    QFETCH(QString, downloads);
    PhoneScreenFixture screen(resolution, touchType);
    describeApp(screen.webApp(), QStringLiteral("Weather"), QStringLiteral("1.1"));
    // Has to exist before the popup, as a message about a form that can't be loaded comes while it
    // is created.
    ScriptedDialogs dialogs;

    QScopedPointer<OptionsWindow> menu(openMenu(screen));

    QVERIFY(dialogs.requests().isEmpty());
    QCOMPARE(menu->size(), screen.view()->size());
    QCOMPARE(child<QLabel>(menu.data(), "label_text")->text(), QStringLiteral("Weather"));
    QCOMPARE(child<QFrame>(menu.data(), "menuFrame")->y(), menuY);
    QCOMPARE(child<QPushButton>(menu.data(), "downloadButton")->text(), downloads);
    // The popup opens on its menu page; the location page waits hidden.
    QVERIFY(!child<QFrame>(menu.data(), "m_AccessLocationFrame")->isVisible());
    // Touch phones leave the popup by a button on it, the others by the soft key bar at the
    // bottom, so each form must show its own way out.
    const bool touch = menu->isTouch();
    if (touch) {
        QVERIFY(child<QPushButton>(menu.data(), "backButton")->isVisible());
    } else {
        QVERIFY(child<QFrame>(menu.data(), "m_softkeyFrame")->isVisible());
        QCOMPARE(child<QLabel>(menu.data(), "pushButton_Cancel")->text(), QStringLiteral("Back"));
    }
}

void tst_OptionsWindow::accessLocationByRuntime_data()
{
    QTest::addColumn<QString>("runtimeVersion");
    QTest::addColumn<bool>("enabled");

    // Location access starts with runtime 1.1; an older or unknown version leaves the entry in
    // place but disabled.
    QTest::newRow("1.0") << "1.0" << false;
    QTest::newRow("1.1") << "1.1" << true;
    QTest::newRow("2.0") << "2.0" << true;
    QTest::newRow("unknown") << "" << false;
}

void tst_OptionsWindow::accessLocationByRuntime()
{
    QFETCH(QString, runtimeVersion);
    QFETCH(bool, enabled);
    PhoneScreenFixture screen(QStringLiteral("240x320"), kNonTouch);
    describeApp(screen.webApp(), QStringLiteral("Weather"), runtimeVersion);

    QScopedPointer<OptionsWindow> menu(openMenu(screen));

    QCOMPARE(child<QPushButton>(menu.data(), "accessLocationButton")->isEnabled(), enabled);
}

void tst_OptionsWindow::locationPageShowsSetting_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("checked");

    QTest::newRow("0 always ask") << "0" << "m_alwaysAskRB";
    QTest::newRow("1 always allow") << "1" << "m_alwaysAllowRB";
    QTest::newRow("2 never allow") << "2" << "m_neverAllowRB";
    // An unknown setting must not look like one of the three choices. The empty name matches none
    // of the buttons, so the loop expects all of them unchecked.
    QTest::newRow("other value checks none") << "7" << "";
}

void tst_OptionsWindow::locationPageShowsSetting()
{
    QFETCH(QString, setting);
    QFETCH(QString, checked);
    PhoneScreenFixture screen(QStringLiteral("240x320"), QStringLiteral("Touch and Type"));
    describeApp(screen.webApp(), QStringLiteral("Weather"), QStringLiteral("1.1"));
    screen.webApp().setAccessLocation(setting);
    QScopedPointer<OptionsWindow> menu(openMenu(screen));

    // The click works only because the app's runtime is 1.1; for 1.0 the button would be disabled.
    QTest::mouseClick(child<QPushButton>(menu.data(), "accessLocationButton"), Qt::LeftButton);

    QVERIFY(child<QFrame>(menu.data(), "m_AccessLocationFrame")->isVisible());
    QVERIFY(!child<QFrame>(menu.data(), "menuFrame")->isVisible());
    // Checks the other two buttons as well, so a second one left checked is noticed.
    for (const char *name : {"m_alwaysAskRB", "m_alwaysAllowRB", "m_neverAllowRB"})
        QCOMPARE(child<QRadioButton>(menu.data(), name)->isChecked(), checked == QLatin1String(name));
}

void tst_OptionsWindow::locationChoice_data()
{
    QTest::addColumn<QString>("radio");
    QTest::addColumn<bool>("local");
    QTest::addColumn<QString>("stored");
    // What the popup asks to be posted, as a list, so that both a missing and a repeated report
    // show up.
    QTest::addColumn<QStringList>("reported");

    QTest::newRow("never allow") << "m_neverAllowRB" << false << "2" << QStringList{"Deny"};
    QTest::newRow("always allow") << "m_alwaysAllowRB" << false << "1" << QStringList{"Allow"};
    QTest::newRow("always ask") << "m_alwaysAskRB" << false << "0" << QStringList{"Ask"};
    // The choice is stored for a local app as well; only the report is left out.
    QTest::newRow("never allow, local app reports nothing") << "m_neverAllowRB" << true << "2" << QStringList();
}

void tst_OptionsWindow::locationChoice()
{
    QFETCH(QString, radio);
    QFETCH(bool, local);
    QFETCH(QString, stored);
    QFETCH(QStringList, reported);
    PhoneScreenFixture screen(QStringLiteral("240x320"), QStringLiteral("Touch and Type"));
    describeApp(screen.webApp(), QStringLiteral("Weather"), QStringLiteral("1.1"));
    screen.webApp().setLocalWebApp(local);
    // None of the choices stores 9, so the value found later must come from the click.
    screen.webApp().setAccessLocation(QStringLiteral("9"));
    QScopedPointer<OptionsWindow> menu(openMenu(screen));
    QSignalSpy posted(menu.data(), &OptionsWindow::postRequest);
    // Goes to the location page directly; the way there by its button is covered by
    // locationPageShowsSetting().
    menu->AccessLocationClicked();

    QTest::mouseClick(menu->findChild<QRadioButton *>(radio), Qt::LeftButton);

    // The setting is given as text but read as a number, hence the conversion.
    QCOMPARE(screen.webApp().accessLocation(), stored.toInt());
    QStringList texts;
    for (const QList<QVariant> &arguments : posted)
        texts.append(arguments.at(0).toString());
    QCOMPARE(texts, reported);
}

void tst_OptionsWindow::rightSoftKeyClosesToMenuPage()
{
    PhoneScreenFixture screen(QStringLiteral("240x320"), kNonTouch);
    describeApp(screen.webApp(), QStringLiteral("Weather"), QStringLiteral("1.1"));
    QScopedPointer<OptionsWindow> menu(openMenu(screen));
    QSignalSpy closed(menu.data(), &OptionsWindow::windowClosed);
    // The popup is closed from the location page on purpose, to see that it does not come back
    // there.
    menu->AccessLocationClicked();

    // releaseKey() returns true when the popup took the key, false when the key went past it.
    QVERIFY(screen.releaseKey(PhoneKeyRightSoft));

    QCOMPARE(closed.count(), 1);
    QCOMPARE(closed.at(0).at(0).toString(), QStringLiteral("optionclose"));
    QVERIFY(!menu->isVisible());
    // Closed, the menu lets the keys reach the page again.
    QVERIFY(!screen.releaseKey(PhoneKeyRightSoft));

    // Showing the popup again must bring back the menu page and its hold on the keys, so the
    // second press closes it once more.
    menu->show();
    QVERIFY(child<QFrame>(menu.data(), "menuFrame")->isVisible());
    QVERIFY(!child<QFrame>(menu.data(), "m_AccessLocationFrame")->isVisible());
    QVERIFY(screen.releaseKey(PhoneKeyRightSoft));
    QCOMPARE(closed.count(), 2);
}

// While the popup is open it takes the OK and arrow keys, which would otherwise act on the page
// behind it, but does nothing with them. The left soft key is let through.
void tst_OptionsWindow::okKeyIsSwallowed()
{
    PhoneScreenFixture screen(QStringLiteral("320x240"), kNonTouch);
    describeApp(screen.webApp(), QStringLiteral("Weather"), QStringLiteral("1.1"));
    QScopedPointer<OptionsWindow> menu(openMenu(screen));
    QSignalSpy closed(menu.data(), &OptionsWindow::windowClosed);

    QVERIFY(screen.releaseKey(PhoneKeySelect));
    QVERIFY(screen.releaseKey(PhoneKeyDown));
    QVERIFY(!screen.releaseKey(PhoneKeyLeftSoft));

    QVERIFY(menu->isVisible());
    QCOMPARE(closed.count(), 0);
}

void tst_OptionsWindow::backButtonCloses()
{
    PhoneScreenFixture screen(QStringLiteral("240x400"), QStringLiteral("Full Touch"));
    describeApp(screen.webApp(), QStringLiteral("Weather"), QStringLiteral("1.1"));
    QScopedPointer<OptionsWindow> menu(openMenu(screen));
    QSignalSpy closed(menu.data(), &OptionsWindow::windowClosed);

    QTest::mouseClick(child<QPushButton>(menu.data(), "backButton"), Qt::LeftButton);

    QCOMPARE(closed.count(), 1);
    QVERIFY(!menu->isVisible());
}

void tst_OptionsWindow::clearPasswordEntry_data()
{
    QTest::addColumn<bool>("saved");

    QTest::newRow("no saved login") << false;
    QTest::newRow("saved login") << true;
}

void tst_OptionsWindow::clearPasswordEntry()
{
    QFETCH(bool, saved);
    PhoneScreenFixture screen(QStringLiteral("240x320"), kNonTouch);
    const QString name = saved ? QStringLiteral("Mail") : QStringLiteral("Weather");
    // The app must be described before the login is saved, since the login is stored under the key
    // of the current app.
    describeApp(screen.webApp(), name, QStringLiteral("1.1"));
    if (saved)
        QVERIFY(WebAppSettingsController::instance()->saveLoginInfo(
            {WebAppSettingsController::instance()->currentAppKey(), "ann", "secret", false}));
    // Opened after the login is saved, so the popup finds it when it decides on the password
    // entry.
    QScopedPointer<OptionsWindow> menu(openMenu(screen));
    const QFrame *frame = child<QFrame>(menu.data(), "menuFrame");
    QPushButton *clear = child<QPushButton>(menu.data(), "clearPasswordButton");
    // The password entry takes 40 pixels: the frame is 160 high with it and 120 without.
    const int height = saved ? 160 : 120;

    QCOMPARE(clear->isVisible(), saved);
    QCOMPARE(frame->height(), height);

    // Opening the menu again leaves the frame as it is.
    menu->hide();
    // Shown twice more, because a change of height made at each opening would add up, for example
    // from 120 to 80.
    menu->show();
    menu->hide();
    menu->show();
    QCOMPARE(frame->height(), height);
    QCOMPARE(clear->isVisible(), saved);

    if (saved) {
        QSignalSpy clearAsked(menu.data(), &OptionsWindow::clearPassword);
        QTest::mouseClick(clear, Qt::LeftButton);
        QCOMPARE(clearAsked.count(), 1);
    }
    // Every entry below keeps its full height.
    QCOMPARE(child<QPushButton>(menu.data(), "exitButton")->geometry().bottom(), height - 1);
}

void tst_OptionsWindow::exitAsksTheRoadToCloseTheApp()
{
    PhoneScreenFixture screen(QStringLiteral("240x320"), kNonTouch);
    // Created after the screen and described as the current app, so that the popup's exit reaches
    // this manager, whose signal the test listens to.
    BrinWidgetManager manager;
    manager.setResolution(QStringLiteral("240x320"));
    manager.setTouchType(kNonTouch);
    manager.setDefaultPageOpened(false);
    describeApp(manager, QStringLiteral("Weather"), QStringLiteral("1.1"));
    // The program folder is set to the resource files of the source tree, so the environment
    // variable must name that tree when the test runs.
    Platform::setProgramFolder(qEnvironmentVariable("KORDANE_SOURCE_DIR") + QStringLiteral("/resources/files"));
    QScopedPointer<OptionsWindow> menu(openMenu(screen));
    // Both signals write into one list, which shows their order as well as their number: the popup
    // reports its end first, and the close request follows.
    QStringList order;
    connect(menu.data(), &OptionsWindow::windowClosed, this, [&order](const QString &type) { order.append(type); });
    connect(&manager, &BrinWidgetManager::closeRequested, this, [&order] { order.append(QStringLiteral("close")); });

    QTest::mouseClick(child<QPushButton>(menu.data(), "exitButton"), Qt::LeftButton);

    // The control panel's road closes the app to the start page.
    QCOMPARE(order, (QStringList{"appexit", "close"}));
}

void tst_OptionsWindow::downloadsShowsDownloadManager()
{
    PhoneScreenFixture screen(QStringLiteral("240x320"), QStringLiteral("Touch and Type"));
    describeApp(screen.webApp(), QStringLiteral("Weather"), QStringLiteral("1.1"));
    QScopedPointer<OptionsWindow> menu(openMenu(screen));

    QTest::mouseClick(child<QPushButton>(menu.data(), "downloadButton"), Qt::LeftButton);

    DownloadManager *downloads = DownloadManager::instance();
    // The download manager is one shared object; the popup has to show it and place it on the
    // phone's view rather than on itself.
    QVERIFY(downloads->isVisible());
    QCOMPARE(downloads->parentWidget(), screen.view());
}

void tst_OptionsWindow::missingFormStillCloses()
{
    // There is no form for this pair of size and touch type, although 240x400 has one for full
    // touch.
    PhoneScreenFixture screen(QStringLiteral("240x400"), kNonTouch);
    ScriptedDialogs dialogs;
    QScopedPointer<OptionsWindow> menu(openMenu(screen));
    QSignalSpy closed(menu.data(), &OptionsWindow::windowClosed);

    // The user is told once, and the popup stays without child widgets. It still takes the right
    // soft key, so an empty popup can't lock the phone's screen.
    QCOMPARE(dialogs.requests().size(), 1);
    QVERIFY(menu->findChildren<QWidget *>().isEmpty());
    QVERIFY(screen.releaseKey(PhoneKeyRightSoft));
    QCOMPARE(closed.count(), 1);
}

QTEST_MAIN(tst_OptionsWindow)
#include "tst_optionswindow.moc"
