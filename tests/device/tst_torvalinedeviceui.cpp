/*
 * Fills the device settings form from profiles and checks its combos, device label, buttons and
 * signals, first alone and at the end driven by TorvalineDeviceEngine. The usual path is
 * openApp(), then profiles(), which stores a device and lets an engine build the profiles, then
 * setDeviceProfiles() on a fresh form. The kind of app decides which device types are offered, and
 * the chosen type narrows the resolutions. The tests share one configuration loaded from a test
 * file and the global storage, which is emptied before each test.
 */
#include "device/TorvalineDeviceUi.h"

#include "widgets/ScriptedDialogs.h"
#include "core/StorageManager.h"
#include "core/TorvalineConfiguration.h"
#include "core/TorvalineDeviceEngine.h"
#include "core/WebAppManager.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

const QString gWeb = QStringLiteral("Veskline Web");
const QString gLocal = QStringLiteral("Veskline Local");
const QString gRuntimeVersion = QStringLiteral("3.1");

QStringList items(const QComboBox *combo)
{
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i)
        texts.append(combo->itemText(i));
    return texts;
}

QString link(const QString &url)
{
    // The address must already be escaped for HTML, since it is pasted in as it is; the text has
    // to match the label character by character.
    return QStringLiteral("<a style='color:rgb(143,177,205);' href=\"") + url
        + QStringLiteral("\">See&nbsp;all&nbsp;devices");
}

} // namespace

class tst_TorvalineDeviceUi : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void builtForm();
    void closing();
    void fill_data();
    void fill();
    void resolutionsFollowTheDeviceType_data();
    void resolutionsFollowTheDeviceType();
    void refillForAnotherAppCutsTheTypeLink();
    void emptyList();
    void deviceList_data();
    void deviceList();
    void lists();
    void applyAndReset();
    void apiComboOfPlatformApps_data();
    void apiComboOfPlatformApps();
    void updateSelectedDeviceType_data();
    void updateSelectedDeviceType();
    void engineDrivesTheForm();

private:
    // Opens a web app of the fixture's widget type.
    static void openApp(WebAppManager &manager, bool veskApp, bool local = false);
    // The engine's profiles after storing `stored` (platform, version,
    // resolution, language, touch; empty texts are not stored).
    QList<DeviceProfile> profiles(const QStringList &stored = {}, bool hasDeviceID = false) const;

    // Loaded once in initTestCase() and shared; the engines get a raw pointer to it, so it has to
    // outlive them.
    std::unique_ptr<TorvalineConfiguration> m_configuration;
};

void tst_TorvalineDeviceUi::initTestCase()
{
    // init() uses the instance without a check, so a missing storage has to stop the run here.
    QVERIFY(StorageManager::instance());
    m_configuration = std::make_unique<TorvalineConfiguration>();
    m_configuration->setFileName(qEnvironmentVariable("KORDANE_SOURCE_DIR")
                                 + QStringLiteral("/tests/device/data/device-settings.xml"));
    QVERIFY2(m_configuration->load(), qPrintable(m_configuration->errorText()));
}

// Runs before each data row as well, so no stored device carries over from one row to the next.
void tst_TorvalineDeviceUi::init()
{
    StorageManager::instance()->clearDB();
}

// Runs after a failed test too. Takes back the factory that engineDrivesTheForm() registers, which
// is held for the engine class and not for one engine.
void tst_TorvalineDeviceUi::cleanup()
{
    TorvalineDeviceEngine::setFormFactory(nullptr);
}

// The form and the engine are handed no manager, yet what they show follows the app opened here,
// so this has to come before profiles() and setDeviceProfiles(). The touch type is left alone;
// deviceList() sets it itself.
void tst_TorvalineDeviceUi::openApp(WebAppManager &manager, bool veskApp, bool local)
{
    manager.setWidgetType(QStringLiteral("Vesk Application"));
    manager.setManifestPath(QStringLiteral("/apps/a/config.xml"));
    manager.setRuntimeVersion(gRuntimeVersion);
    manager.setVeskApp(veskApp);
    manager.setLocalWebApp(local);
    manager.setDefaultPageOpened(false);
}

// Makes a short-lived engine, writes the wanted values to its settings table and lets it build the
// profiles from them. When two calls in one test use the same table, values of the first stay
// unless the second overwrites them, as the storage is emptied only between tests.
QList<DeviceProfile> tst_TorvalineDeviceUi::profiles(const QStringList &stored, bool hasDeviceID) const
{
    TorvalineDeviceEngine engine(m_configuration.get());
    engine.updateSettingsTable();
    const QStringList keys = {"platform", "brinversion", "resolution", "language", "touch"};
    // Texts are matched to keys by position, so stored may hold five at most. An empty text leaves
    // its key unset, which is not the same as storing an empty value.
    for (int i = 0; i < stored.size(); ++i) {
        if (!stored.at(i).isEmpty())
            StorageManager::instance()->set(engine.settingsTable(), keys.at(i), stored.at(i));
    }
    // Written on each call, also when false, so an earlier true does not stay.
    StorageManager::instance()->set(engine.settingsTable(), QStringLiteral("hasDeviceID"), hasDeviceID);
    return engine.deviceProfiles();
}

void tst_TorvalineDeviceUi::builtForm()
{
    TorvalineDeviceUi form;
    QCOMPARE(form.objectName(), QStringLiteral("TorvalineDevice"));
    QCOMPARE(form.windowTitle(), QStringLiteral("Device Settings"));
    QCOMPARE(form.minimumSize(), QSize(370, 391));
    QCOMPARE(form.maximumSize(), QSize(370, 391));
    QCOMPARE(form.WindowTitle->text(), QStringLiteral("Device Settings"));
    QCOMPARE(form.settings_resetID_btn->text(), QStringLiteral("Reset Device ID"));
    QVERIFY(form.settings_resetID_btn->font().bold());
    QCOMPARE(items(form.m_deviceCombo), (QStringList{"Touch", "Non touch"}));
    // isHidden() tells of an explicit hide(), while isVisible() would be false for each child
    // before the window is shown. The platform's name appears in label_DeviceOSType instead.
    QVERIFY(form.settings_platform_combo->isHidden());
    QCOMPARE(form.label_DeviceOSType->text(), QString());
    QVERIFY(form.settings_deviceslist_label->openExternalLinks());

    // The minimize button exists but lies below the window.
    form.show();
    // The window has to be shown for this: before show() visibleRegion() would be empty anyway.
    QVERIFY(form.events_minimize_btn->mapTo(&form, QPoint(0, 0)).y() >= form.height());
    QVERIFY(form.events_minimize_btn->visibleRegion().isEmpty());
}

// An ordinary key must leave the form open; Escape and the close button hide it. The second show()
// needs a form that survives its closing, so it must not delete itself.
void tst_TorvalineDeviceUi::closing()
{
    TorvalineDeviceUi form;
    form.show();
    QTest::keyClick(&form, Qt::Key_A);
    QVERIFY(form.isVisible());
    QTest::keyClick(&form, Qt::Key_Escape);
    QVERIFY(!form.isVisible());

    form.show();
    form.events_close_btn->click();
    QVERIFY(!form.isVisible());
}

void tst_TorvalineDeviceUi::fill_data()
{
    QTest::addColumn<bool>("veskApp");
    QTest::addColumn<bool>("local");
    QTest::addColumn<QStringList>("stored"); // platform, version, resolution, language, touch
    QTest::addColumn<bool>("hasDeviceID");
    QTest::addColumn<QString>("platform");
    QTest::addColumn<QStringList>("resolutions");
    QTest::addColumn<QString>("resolution");
    QTest::addColumn<QStringList>("deviceTypes");
    QTest::addColumn<QString>("deviceType");
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("resetEnabled");

    const QStringList veskTypes = {"Full Touch", "Touch and Type", "Non touch"};
    const QStringList otherTypes = {"Touch", "Non touch"};
    QTest::newRow("platform app: stored device, resolution of its type")
        << true << false << QStringList{gWeb, "1.0", "240x400", "Russian (ru-RU)", "Full Touch"} << true << gWeb
        << QStringList{"240x400"} << "240x400" << veskTypes << "Full Touch" << "Russian (ru-RU)" << true;
    // The combos show the spelling of their own items, not the stored one.
    QTest::newRow("letter case of stored values is ignored")
        << true << false << QStringList{"VESKLINE LOCAL", "1.0", "320X240", "chinese (zh-cn)", "touch and TYPE"}
        << true << gLocal << QStringList{"320x240"} << "320x240" << veskTypes << "Touch and Type"
        << "Chinese (zh-CN)" << true;
    // hasDeviceID is true here, so it is the local platform app that turns the button off.
    QTest::newRow("local platform app cannot reset its device ID")
        << true << true << QStringList{gWeb, "1.0", "240x320", "English(en-US)", "Non touch"} << true << gWeb
        << QStringList{"240x320"} << "240x320" << veskTypes << "Non touch" << "English(en-US)" << false;
    QTest::newRow("other web app: the resolutions of its device type too")
        << false << false << QStringList{gWeb, "1.0", "240x320", "EN", "Non touch"} << false << gWeb
        << QStringList{"240x320"} << "240x320" << otherTypes << "Non touch" << "EN" << false;
    // With no type stored the first one, Touch, is chosen, and it leads to 320x240.
    QTest::newRow("nothing stored selects the first items")
        << false << false << QStringList() << false << gWeb << QStringList{"320x240"}
        << "320x240" << otherTypes << "Touch" << "EN" << false;
    // The unknown 1x1 is dropped as well: the fallback type Touch decides the resolution. The
    // version is left empty, so the runtime version 3.1 is expected.
    QTest::newRow("unknown stored values select the first items")
        << false << false << QStringList{"Gone", "", "1x1", "XX", "Gone"} << true << gWeb
        << QStringList{"320x240"} << "320x240" << otherTypes << "Touch" << "EN" << true;
}

void tst_TorvalineDeviceUi::fill()
{
    QFETCH(bool, veskApp);
    QFETCH(bool, local);
    QFETCH(QStringList, stored);
    QFETCH(bool, hasDeviceID);
    WebAppManager manager;
    openApp(manager, veskApp, local);
    TorvalineDeviceUi form;
    form.setDeviceProfiles(profiles(stored, hasDeviceID));

    QCOMPARE(items(form.settings_platform_combo), (QStringList{gWeb, gLocal}));
    // QTEST compares with the row's column of that name, so these columns need no QFETCH.
    QTEST(form.settings_platform_combo->currentText(), "platform");
    QTEST(form.label_DeviceOSType->text(), "platform");
    QCOMPARE(form.settings_platform_combo->isEnabled(), !veskApp);
    // The API combo offers only the version the phone runs on: the stored
    // one, or the app's own runtime version before one is stored.
    const QString version = stored.value(1);
    // stored.value(1) is empty for a list that is too short, where at(1) would not be allowed. So
    // the row with nothing stored and the one with an empty version both expect 3.1.
    QCOMPARE(items(form.settings_brinversion_combox), QStringList{version.isEmpty() ? gRuntimeVersion : version});
    QTEST(items(form.settings_resolution_combo), "resolutions");
    QTEST(form.settings_resolution_combo->currentText(), "resolution");
    QTEST(items(form.m_deviceCombo), "deviceTypes");
    QTEST(form.m_deviceCombo->currentText(), "deviceType");
    QTEST(form.settings_language_combo->currentText(), "language");
    QTEST(form.settings_resetID_btn->isEnabled(), "resetEnabled");
    QVERIFY(form.settings_apply_btn->isEnabled());
}

void tst_TorvalineDeviceUi::resolutionsFollowTheDeviceType_data()
{
    // Read together, the rows show what version 1.0 of the test configuration offers, in order:
    // 240x320, 320x240, 240x400. Each type takes its part by position in that list, not by the
    // numbers, so reordering the list would change the results.
    QTest::addColumn<QString>("deviceType");
    QTest::addColumn<QStringList>("resolutions");

    QTest::newRow("full touch: the last") << "Full Touch" << QStringList{"240x400"};
    QTest::newRow("touch and type: the one before it") << "Touch and Type" << QStringList{"320x240"};
    QTest::newRow("non touch: all but the last two") << "Non touch" << QStringList{"240x320"};
    QTest::newRow("touch: a touch-and-type phone") << "Touch" << QStringList{"320x240"};
}

void tst_TorvalineDeviceUi::resolutionsFollowTheDeviceType()
{
    QFETCH(QString, deviceType);
    WebAppManager manager;
    openApp(manager, true);
    QList<DeviceProfile> list = profiles({gWeb, "1.0", "240x400", "English(en-US)", "Full Touch"});
    // Platform apps have no plain Touch of their own; adding it lets one form go through all four
    // types.
    list[0].deviceTypes.append(QStringLiteral("Touch"));
    TorvalineDeviceUi form;
    form.setDeviceProfiles(list);

    form.m_deviceCombo->setCurrentText(deviceType);
    // setCurrentText() silently does nothing on a combo that is not editable and lacks the text,
    // so the choice is checked before its effect.
    QCOMPARE(form.m_deviceCombo->currentText(), deviceType);
    QTEST(items(form.settings_resolution_combo), "resolutions");

    // Back on the first type, its resolution is chosen again.
    form.m_deviceCombo->setCurrentText(QStringLiteral("Full Touch"));
    QCOMPARE(form.settings_resolution_combo->currentText(), QStringLiteral("240x400"));
}

void tst_TorvalineDeviceUi::refillForAnotherAppCutsTheTypeLink()
{
    WebAppManager manager;
    openApp(manager, true);
    TorvalineDeviceUi form;
    form.setDeviceProfiles(profiles({gWeb, "1.0", "240x400", "English(en-US)", "Full Touch"}));
    QCOMPARE(items(form.settings_resolution_combo), QStringList{"240x400"});

    // The next app is no platform app: its device types pick its
    // resolutions as well, through one link.
    openApp(manager, false);
    form.setDeviceProfiles(profiles({gWeb, "1.0", "320x240", "EN", "Touch"}));
    QCOMPARE(items(form.settings_resolution_combo), QStringList{"320x240"});
    // Version 1.0 is stored in both rounds, so the change from 320x240 to 240x320 comes from the
    // type alone.
    form.m_deviceCombo->setCurrentText(QStringLiteral("Non touch"));
    QCOMPARE(items(form.settings_resolution_combo), QStringList{"240x320"});
    QCOMPARE(form.settings_resolution_combo->currentText(), QStringLiteral("240x320"));
}

void tst_TorvalineDeviceUi::emptyList()
{
    WebAppManager manager;
    openApp(manager, false);
    TorvalineDeviceUi form;
    // Filled first, with a device ID, so that the emptied combos and the disabled reset button are
    // a real change.
    form.setDeviceProfiles(profiles({gWeb}, true));
    form.setDeviceProfiles({});

    for (const QComboBox *combo : {form.settings_platform_combo, form.settings_brinversion_combox,
                                   form.settings_resolution_combo, form.settings_language_combo, form.m_deviceCombo})
        QCOMPARE(combo->count(), 0);
    QCOMPARE(form.label_DeviceOSType->text(), QString());
    QCOMPARE(form.settings_deviceslist_label->text(), QString());
    QVERIFY(!form.settings_resetID_btn->isEnabled());
    // Nothing to apply: empty settings would overwrite the stored device.
    QVERIFY(!form.settings_apply_btn->isEnabled());

    form.setDeviceProfiles(profiles({gWeb}));
    QVERIFY(form.settings_apply_btn->isEnabled());
}

void tst_TorvalineDeviceUi::deviceList_data()
{
    QTest::addColumn<bool>("veskApp");
    QTest::addColumn<QString>("touchType");
    QTest::addColumn<QString>("resolution");
    QTest::addColumn<QString>("text");

    QTest::newRow("example with the general link")
        << false << "Touch" << "240x400"
        << "Matches e.g. Orvel M2-40&nbsp;" + link(QStringLiteral("http://devices.test/m2"));
    QTest::newRow("touch platform app: the touch link")
        << true << "Full Touch" << "240x400"
        << "Matches e.g. Orvel M2-40&nbsp;" + link(QStringLiteral("http://devices.test/m2-touch"));
    QTest::newRow("non-touch platform app: the general link")
        << true << "Non touch" << "240x400"
        << "Matches e.g. Orvel M2-40&nbsp;" + link(QStringLiteral("http://devices.test/m2"));
    // No example device is named here, and the touch link is not used though the type is Full
    // Touch.
    QTest::newRow("NA: only the general link")
        << true << "Full Touch" << "320x240" << link(QStringLiteral("http://devices.test/landscape"));
    // Versions 1.0 and 2.0 both offer 240x320; the device shown is that of 2.0, which lists()
    // finds too. The ampersand in the address must arrive as an entity, since the label holds
    // HTML.
    QTest::newRow("the last version offering the resolution decides, escaped")
        << false << "Touch" << "240x320"
        << "Matches e.g. Orvel R6-10&nbsp;" + link(QStringLiteral("http://devices.test/r6?a=1&amp;b=2"));
}

void tst_TorvalineDeviceUi::deviceList()
{
    QFETCH(bool, veskApp);
    QFETCH(QString, touchType);
    QFETCH(QString, resolution);
    WebAppManager manager;
    openApp(manager, false);
    TorvalineDeviceUi form;
    form.setDeviceProfiles(profiles({gWeb}));

    // Changed after filling, because updateDeviceListAndUrl() is to read the app's kind and touch
    // type at the time of the call.
    manager.setVeskApp(veskApp);
    manager.setTouchType(touchType);
    // The combo is filled by hand to try a resolution whatever the device type offers; the first
    // item added to an empty combo becomes the current one.
    form.settings_resolution_combo->clear();
    form.settings_resolution_combo->addItem(resolution);
    form.updateDeviceListAndUrl();
    QTEST(form.settings_deviceslist_label->text(), "text");
}

void tst_TorvalineDeviceUi::lists()
{
    WebAppManager manager;
    openApp(manager, false);
    TorvalineDeviceUi form;
    form.setDeviceProfiles(profiles({gWeb}));
    QVERIFY(!form.settings_deviceslist_label->text().isEmpty());

    // Called directly, this lists both versions of the platform, while setDeviceProfiles() leaves
    // one. Letter case does not matter.
    form.loadSupportedApiVersions(QStringLiteral("veskline web"));
    QCOMPARE(items(form.settings_brinversion_combox), (QStringList{"1.0", "2.0"}));
    form.loadSupportedApiVersions(QStringLiteral("Gone"));
    QCOMPARE(form.settings_brinversion_combox->count(), 0);

    // Works from the version given, although the API combo is empty by now.
    form.loadSupportedResolutions(QStringLiteral("2.0"));
    QCOMPARE(items(form.settings_resolution_combo), QStringList{"240x320"});
    QVERIFY(form.settings_deviceslist_label->text().contains(QStringLiteral("Orvel R6-10")));

    // No resolution, no devices: the label does not keep the last ones.
    form.loadSupportedResolutions(QStringLiteral("9.9"));
    QCOMPARE(form.settings_resolution_combo->count(), 0);
    QCOMPARE(form.settings_deviceslist_label->text(), QString());
}

void tst_TorvalineDeviceUi::applyAndReset()
{
    WebAppManager manager;
    openApp(manager, false);
    TorvalineDeviceUi form;
    form.setDeviceProfiles(profiles({gWeb, "1.0", "240x320", "EN", "Touch"}, true));
    QSignalSpy updated(&form, &DeviceSettingsForm::deviceSettingsUpdated);
    QSignalSpy removed(&form, &DeviceSettingsForm::removeDeviceIDCookie);

    // Touch offers 320x240, so the stored 240x320 is not selected yet; choosing Non touch brings
    // it in. Apply must report what the combos show now, not what was stored.
    form.m_deviceCombo->setCurrentText(QStringLiteral("Non touch"));
    form.settings_apply_btn->click();
    QCOMPARE(updated.count(), 1);
    auto data = updated.takeFirst().at(0).value<SelectedDeviceUiData>();
    QCOMPARE(data.platform, gWeb);
    QCOMPARE(data.brinVersion, QStringLiteral("1.0"));
    QCOMPARE(data.resolution, QStringLiteral("240x320"));
    QCOMPARE(data.language, QStringLiteral("EN"));
    QCOMPARE(data.deviceType, QStringLiteral("Non touch"));
    QVERIFY(data.hasDeviceID);
    QVERIFY(data.accessLocation.isEmpty());

    // After a reset the button stays off, and Apply reports no device ID,
    // until the form is filled again.
    form.settings_resetID_btn->click();
    QCOMPARE(removed.count(), 1);
    QVERIFY(!form.settings_resetID_btn->isEnabled());
    form.settings_apply_btn->click();
    // takeFirst() emptied the spy above, so this is the record of the second click.
    QVERIFY(!updated.takeFirst().at(0).value<SelectedDeviceUiData>().hasDeviceID);

    form.setDeviceProfiles(profiles({gWeb}, true));
    QVERIFY(form.settings_resetID_btn->isEnabled());
}

void tst_TorvalineDeviceUi::apiComboOfPlatformApps_data()
{
    // The swallowed column is what eventFilter() returns, accepted the event's own flag
    // afterwards. Events start out accepted, so false means that the filter called ignore().
    QTest::addColumn<bool>("veskApp");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("swallowed");
    QTest::addColumn<bool>("accepted");

    const int press = QEvent::MouseButtonPress;
    const int release = QEvent::MouseButtonRelease;
    QTest::newRow("left press swallowed") << true << press << int(Qt::LeftButton) << true << true;
    QTest::newRow("left release ignored") << true << release << int(Qt::LeftButton) << true << false;
    QTest::newRow("double click ignored") << true << int(QEvent::MouseButtonDblClick) << int(Qt::LeftButton) << true
                                          << false;
    QTest::newRow("key press ignored") << true << int(QEvent::KeyPress) << 0 << true << false;
    QTest::newRow("key release ignored") << true << int(QEvent::KeyRelease) << 0 << true << false;
    QTest::newRow("right press passes") << true << press << int(Qt::RightButton) << false << true;
    QTest::newRow("right release passes") << true << release << int(Qt::RightButton) << false << true;
    QTest::newRow("other app: keys pass") << false << int(QEvent::KeyPress) << 0 << false << true;
}

void tst_TorvalineDeviceUi::apiComboOfPlatformApps()
{
    QFETCH(bool, veskApp);
    QFETCH(int, type);
    QFETCH(int, button);
    WebAppManager manager;
    openApp(manager, veskApp);
    TorvalineDeviceUi form;
    form.setDeviceProfiles(profiles({gWeb}));

    std::unique_ptr<QEvent> event;
    const auto eventType = QEvent::Type(type);
    if (eventType == QEvent::KeyPress || eventType == QEvent::KeyRelease) {
        event = std::make_unique<QKeyEvent>(eventType, Qt::Key_Down, Qt::NoModifier);
    } else {
        const auto mouseButton = Qt::MouseButton(button);
        event = std::make_unique<QMouseEvent>(eventType, QPointF(5, 5), mouseButton, mouseButton, Qt::NoModifier);
    }
    // The filter is called by hand, so its answer and the flag can be read without what the combo
    // itself would do with the event.
    QTEST(form.eventFilter(form.settings_brinversion_combox, event.get()), "swallowed");
    QTEST(event->isAccepted(), "accepted");
}

void tst_TorvalineDeviceUi::updateSelectedDeviceType_data()
{
    QTest::addColumn<QString>("deviceType");
    QTest::addColumn<QString>("stored");

    QTest::newRow("full touch") << "Full Touch" << "Touch";
    QTest::newRow("touch and type") << "Touch and Type" << "Touch";
    QTest::newRow("non touch") << "Non touch" << "Non touch";
}

void tst_TorvalineDeviceUi::updateSelectedDeviceType()
{
    QFETCH(QString, deviceType);
    WebAppManager manager;
    openApp(manager, true);
    TorvalineDeviceUi form;
    form.setDeviceProfiles(profiles({gWeb, "1.0", "240x400", "English(en-US)", "Full Touch"}));

    ScriptedDialogs dialogs;
    form.m_deviceCombo->setCurrentText(deviceType);
    // Full Touch is stored and current at the start, so in the first row the combo does not change
    // and this call itself has to write Touch.
    form.updateSelectedDeviceType();
    QTEST(StorageManager::instance()->get(manager.settingsStorageTable(), QStringLiteral("touch")).toString(),
          "stored");
    // No answer is scripted: storing the type must not ask the user anything.
    QVERIFY(dialogs.requests().isEmpty());
}

void tst_TorvalineDeviceUi::engineDrivesTheForm()
{
    TorvalineDeviceUi::registerWithEngine();
    // Owns the form the engine shows. Declared before the manager and the engine, so it is
    // destroyed after them.
    QWidget panel;
    WebAppManager manager;
    openApp(manager, true);
    TorvalineDeviceEngine engine(m_configuration.get());
    engine.prepareInitialSettings();
    // Set after the initial settings are prepared and before the form is filled, which needs it to
    // enable the reset button.
    StorageManager::instance()->set(engine.settingsTable(), QStringLiteral("hasDeviceID"), true);

    engine.showDeviceUi(&panel, Qt::Window | Qt::FramelessWindowHint);
    auto *form = panel.findChild<TorvalineDeviceUi *>();
    QVERIFY(form);
    QVERIFY(form->isVisible());
    QCOMPARE(form->label_DeviceOSType->text(), gWeb);
    // Comes from the engine's initial settings, as this test stores no type itself.
    QCOMPARE(form->m_deviceCombo->currentText(), QStringLiteral("Touch and Type"));
    QCOMPARE(form->settings_resolution_combo->currentText(), QStringLiteral("320x240"));
    QVERIFY(form->settings_resetID_btn->isEnabled());

    ScriptedDialogs dialogs;
    // Scripted before the click: a modal message box opened by Apply would block the test until
    // someone answers it.
    dialogs.pushButton(QMessageBox::Ok);
    QSignalSpy changed(&engine, &TorvalineDeviceEngine::settingsChanged);
    form->m_deviceCombo->setCurrentText(QStringLiteral("Full Touch"));
    form->settings_language_combo->setCurrentText(QStringLiteral("Chinese (zh-CN)"));
    form->settings_apply_btn->click();
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toBool(), true);
    const SelectedDeviceUiData selected = engine.selected();
    QCOMPARE(selected.deviceType, QStringLiteral("Full Touch"));
    QCOMPARE(selected.resolution, QStringLiteral("240x400"));
    QCOMPARE(selected.brinVersion, QStringLiteral("1.0"));
    // From the chosen Chinese (zh-CN) the manager gets the part in brackets.
    QCOMPARE(manager.currentLanguage(), QStringLiteral("zh-CN"));

    form->settings_resetID_btn->click();
    // toString() gives the same text for a stored boolean and a stored word; a removed entry would
    // give an empty text.
    QCOMPARE(StorageManager::instance()->get(engine.settingsTable(), QStringLiteral("hasDeviceID")).toString(),
             QStringLiteral("false"));

    // The same call hides the form when it is already visible.
    engine.showDeviceUi(&panel, Qt::Window | Qt::FramelessWindowHint);
    QVERIFY(!form->isVisible());
}

QTEST_MAIN(tst_TorvalineDeviceUi)
#include "tst_torvalinedeviceui.moc"
