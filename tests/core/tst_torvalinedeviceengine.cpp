/*
 * Checks how the device engine picks, stores and hands on the phone settings of a web app. A test
 * sets up a WebAppManager, then an engine over one of three configurations, and calls for example
 * prepareInitialSettings() or deviceUiChanged(); the outcome is read back from the storage table,
 * engine.selected(), the manager and the USER_AGENT_BRIN environment variable. The store, that
 * variable and the form factory outlive a single engine, so init() and cleanup() reset them around
 * the tests. ScriptedDialogs answers and records the message boxes, and a recording form stands in
 * for the device form.
 */
#include "core/TorvalineDeviceEngine.h"

#include "core/Constants.h"
#include "core/DeviceSettingsForm.h"
#include "widgets/ScriptedDialogs.h"
#include "core/StorageManager.h"
#include "core/TorvalineConfiguration.h"
#include "core/WebAppManager.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

const QString gShippedWeb = QStringLiteral("Veskline Web");
const QString gShippedLocal = QStringLiteral("Veskline Local");
const QString gReopenQuestion = QStringLiteral("Would you like to reopen the web app to apply the changes?");

// The device settings form as the engine sees it: it remembers the profiles
// it was given.
class RecordingForm : public DeviceSettingsForm
{
public:
    // The parameter hides the member of the same name, hence this->. Storing a copy lets a test
    // look at the profiles after showDeviceUi() has returned.
    void setDeviceProfiles(const QList<DeviceProfile> &profiles) override { this->profiles = profiles; }
    QList<DeviceProfile> profiles;
};

// Stands for the control panel, which drops the device-ID cookie.
class Panel : public QWidget
{
    Q_OBJECT
public:
    int removals = 0;
public slots:
    // The engine cannot know this local type and sees a plain QWidget, so it can reach the slot
    // only by name through the meta-object; the slot's name and Q_OBJECT both matter.
    void removeDeviceIDCookie() { ++removals; }
};

QString stored(const QString &table, const QString &key)
{
    return StorageManager::instance()->get(table, key).toString();
}

} // namespace

class tst_TorvalineDeviceEngine : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void firstStart_data();
    void firstStart();
    void storedSettingsAreKept();
    void storedPhoneTheFormDoesNotOfferIsReplaced_data();
    void storedPhoneTheFormDoesNotOfferIsReplaced();
    void defaultPageKeepsTheSelection();
    void deviceUiChanged_data();
    void deviceUiChanged();
    void failedStoresAreTold();
    void settingsTableFollowsTheApp();
    void accessLocationChoiceIsKept();
    void resetDeviceId();
    void showDeviceUi();
    void showDeviceUiWithoutForm();

private:
    std::unique_ptr<TorvalineConfiguration> loadConfiguration(const QString &path);
    // Starts the engine on a local platform app with the shipped settings.
    void startLocalPlatformApp(TorvalineDeviceEngine &engine, WebAppManager &manager, const QString &manifest);

    // Engines get raw pointers to these, so the configurations have to outlive them; they are
    // members while the engines are locals of the tests.
    std::unique_ptr<TorvalineConfiguration> m_shipped;
    std::unique_ptr<TorvalineConfiguration> m_short;
    std::unique_ptr<TorvalineConfiguration> m_empty;
};

std::unique_ptr<TorvalineConfiguration> tst_TorvalineDeviceEngine::loadConfiguration(const QString &path)
{
    auto configuration = std::make_unique<TorvalineConfiguration>();
    configuration->setFileName(qEnvironmentVariable("KORDANE_SOURCE_DIR") + path);
    if (!configuration->load())
        qFatal("cannot load %s: %s", qPrintable(path), qPrintable(configuration->errorText()));
    return configuration;
}

void tst_TorvalineDeviceEngine::initTestCase()
{
    QVERIFY(StorageManager::instance());
    m_shipped = loadConfiguration(QStringLiteral("/resources/files/settings.xml"));
    m_short = loadConfiguration(QStringLiteral("/tests/core/data/short-settings.xml"));
    m_empty = std::make_unique<TorvalineConfiguration>();
}

void tst_TorvalineDeviceEngine::init()
{
    // Runs before each data row as well as each test, so what one row stored is not taken for a
    // saved setting by the next.
    StorageManager::instance()->clearDB();
    // The variable belongs to the process and would otherwise still hold the agent of the last
    // engine.
    qunsetenv("USER_AGENT_BRIN");
}

void tst_TorvalineDeviceEngine::cleanup()
{
    // The factory is static and the one set in showDeviceUi() captures a local by reference.
    // Taking it out here, which also happens after a failed check, keeps it from being called once
    // that local is gone.
    TorvalineDeviceEngine::setFormFactory(nullptr);
}

void tst_TorvalineDeviceEngine::startLocalPlatformApp(TorvalineDeviceEngine &engine, WebAppManager &manager,
                                                       const QString &manifest)
{
    // The flags and the path decide the settings table, so they are set before
    // prepareInitialSettings() runs. The widget type stays at the manager's default, for which the
    // shipped settings have platforms.
    manager.setManifestPath(manifest);
    manager.setVeskApp(true);
    manager.setLocalWebApp(true);
    manager.setDefaultPageOpened(false);
    engine.prepareInitialSettings();
}

void tst_TorvalineDeviceEngine::firstStart_data()
{
    QTest::addColumn<QString>("configuration");
    QTest::addColumn<bool>("veskApp");
    QTest::addColumn<bool>("local");
    QTest::addColumn<QString>("widgetType");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("expected"); // touch, platform, version, resolution, language
    QTest::addColumn<QString>("userAgent");
    QTest::addColumn<QString>("runtimeVersion");

    // A platform app keeps its settings under its manifest path, with Local added when it is a
    // local one; other web apps share gSettingsGroup.
    const QString local = QStringLiteral("/apps/a/config.xmlLocal");
    const QString agentLocal = QStringLiteral("VeskQaloBrowser/2.0.2.62.10 Profile/MIDP-2.1 Configuration/CLDC-1.1 "
                                              "Veskline OrvelR7-11/05.60 Kordane/");
    const QString agentWeb = QStringLiteral("VeskQaloBrowser/2.0.2.62.10 Profile/MIDP-2.1 Configuration/CLDC-1.1 "
                                            "Veskline OrvelR5-20/04.25 Kordane/");
    // A local app takes the second shipped platform and one from a url the first. The resolution
    // is 240x320 although 320x240 heads the list.
    QTest::newRow("local platform app")
        << "shipped" << true << true << "Vesk Application" << local
        << QStringList{"Touch and Type", gShippedLocal, "1.0", "240x320", "English(en-US)"} << agentLocal << "";
    QTest::newRow("platform app from a url")
        << "shipped" << true << false << "Vesk Application" << "/apps/a/config.xml"
        << QStringList{"Touch and Type", gShippedWeb, "1.0", "240x320", "English(en-US)"} << agentWeb << "";
    QTest::newRow("the version the app declares, when its platform offers it")
        << "shipped" << true << false << "Vesk Application" << "/apps/a/config.xml"
        << QStringList{"Touch and Type", gShippedWeb, "2.0", "240x320", "English(en-US)"} << agentWeb << "2.0";
    // The Local platform does not list 2.0: the declared version is passed over and 1.0 stands.
    QTest::newRow("a version its platform does not offer")
        << "shipped" << true << true << "Vesk Application" << local
        << QStringList{"Touch and Type", gShippedLocal, "1.0", "240x320", "English(en-US)"} << agentLocal << "2.0";
    // No platform has this type, so platform, version, resolution and agent stay empty; touch and
    // language do not come from the configuration and are still set.
    QTest::newRow("local platform app of another type")
        << "shipped" << true << true << "Other Application" << local
        << QStringList{"Touch and Type", "", "", "", "English(en-US)"} << "" << "";
    // The local flag counts for platform apps only: this app gets the first platform although it
    // is local, and its own touch and language names.
    QTest::newRow("other web app")
        << "shipped" << false << true << "Vesk Application" << QString(gSettingsGroup)
        << QStringList{"Touch", gShippedWeb, "1.0", "240x320", "EN"} << agentWeb << "";
    // With one platform there is no second entry for a local app, so the first is used, here Only
    // with version 7.0.
    QTest::newRow("short lists fall back to the first entry")
        << "short" << true << true << "Vesk Application" << local
        << QStringList{"Touch and Type", "Only", "7.0", "240x320", "English(en-US)"} << "agent-only" << "";
    QTest::newRow("nothing configured")
        << "empty" << true << true << "Vesk Application" << local
        << QStringList{"Touch and Type", "", "", "", "English(en-US)"} << "" << "";
}

void tst_TorvalineDeviceEngine::firstStart()
{
    QFETCH(QString, configuration);
    QFETCH(bool, veskApp);
    QFETCH(bool, local);
    QFETCH(QString, widgetType);
    QFETCH(QString, table);
    QFETCH(QStringList, expected);
    QFETCH(QString, userAgent);
    QFETCH(QString, runtimeVersion);
    const TorvalineConfiguration *config = configuration == QLatin1String("shipped") ? m_shipped.get()
        : configuration == QLatin1String("short")                                  ? m_short.get()
                                                                                   : m_empty.get();
    // The engine is not handed the manager, yet the checks expect it to read and set this one. The
    // tests create the manager first and the engine after it, so the engine is also destroyed
    // first.
    WebAppManager manager;
    TorvalineDeviceEngine engine(config);
    manager.setManifestPath(QStringLiteral("/apps/a/config.xml"));
    manager.setVeskApp(veskApp);
    manager.setLocalWebApp(local);
    manager.setWidgetType(widgetType);
    manager.setRuntimeVersion(runtimeVersion);
    manager.setDefaultPageOpened(false);
    ScriptedDialogs dialogs;

    engine.prepareInitialSettings();

    QCOMPARE(engine.settingsTable(), table);
    const QStringList keys = {"touch", "platform", "brinversion", "resolution", "language"};
    for (int i = 0; i < keys.size(); ++i)
        QCOMPARE(stored(table, keys.at(i)), expected.at(i));
    QCOMPARE(stored(table, QStringLiteral("accessLocation")), QStringLiteral("1"));
    QCOMPARE(stored(table, QStringLiteral("hasDeviceID")), QStringLiteral("false"));

    const SelectedDeviceUiData selected = engine.selected();
    QCOMPARE(selected.deviceType, expected.at(0));
    QCOMPARE(selected.platform, expected.at(1));
    QCOMPARE(selected.brinVersion, expected.at(2));
    QCOMPARE(selected.resolution, expected.at(3));
    QCOMPARE(selected.language, expected.at(4));
    QCOMPARE(selected.accessLocation, QStringLiteral("1"));
    QVERIFY(!selected.hasDeviceID);

    QCOMPARE(manager.touchType(), expected.at(0));
    QCOMPARE(manager.platform(), expected.at(1));
    QCOMPARE(manager.brinVersion(), expected.at(2));
    QCOMPARE(manager.resolution(), expected.at(3));
    QCOMPARE(manager.accessLocation(), 1);
    QCOMPARE(qEnvironmentVariable("USER_AGENT_BRIN"), userAgent);
    QVERIFY(dialogs.requests().isEmpty());
}

void tst_TorvalineDeviceEngine::storedPhoneTheFormDoesNotOfferIsReplaced_data()
{
    QTest::addColumn<bool>("veskApp");
    QTest::addColumn<QString>("storedTouch");
    QTest::addColumn<QString>("storedResolution");
    QTest::addColumn<QString>("touch");
    QTest::addColumn<QString>("resolution");

    // A plain app's form offers Touch and Non touch. Full Touch is neither, so the type falls back
    // to Touch and the resolution with it to 240x320.
    QTest::newRow("plain app given the full-touch phone") << false << "Full Touch" << "240x400" << "Touch"
                                                          << "240x320";
    // The type is offered but its resolution is not: 240x400 belongs to the full-touch phone
    // alone.
    QTest::newRow("plain app, touch at the full-touch resolution") << false << "Touch" << "240x400" << "Touch"
                                                                   << "240x320";
    QTest::newRow("platform app, keypad phone at 240x400") << true << "Non touch" << "240x400" << "Non touch"
                                                           << "320x240";
    // Touch is a name from the plain app's form; a platform app knows Full Touch, Touch and Type
    // and Non touch, so the default type is taken.
    QTest::newRow("platform app, an unknown device type") << true << "Touch" << "240x320" << "Touch and Type"
                                                          << "240x320";
    QTest::newRow("plain app, offered phone kept") << false << "Non touch" << "320x240" << "Non touch"
                                                   << "320x240";
}

void tst_TorvalineDeviceEngine::storedPhoneTheFormDoesNotOfferIsReplaced()
{
    QFETCH(bool, veskApp);
    QFETCH(QString, storedTouch);
    QFETCH(QString, storedResolution);
    QFETCH(QString, touch);
    QFETCH(QString, resolution);
    // Has to be the table the engine will work out itself. No local flag is set below, so the
    // platform app's path gets no Local at its end.
    const QString table = veskApp ? QStringLiteral("/apps/c/config.xml") : QString(gSettingsGroup);
    StorageManager *storage = StorageManager::instance();
    storage->set(table, QStringLiteral("touch"), storedTouch);
    storage->set(table, QStringLiteral("resolution"), storedResolution);

    WebAppManager manager;
    TorvalineDeviceEngine engine(m_shipped.get());
    manager.setManifestPath(QStringLiteral("/apps/c/config.xml"));
    manager.setWidgetType(QStringLiteral("Vesk Application"));
    manager.setVeskApp(veskApp);
    manager.setDefaultPageOpened(false);
    engine.prepareInitialSettings();

    QCOMPARE(manager.touchType(), touch);
    QCOMPARE(manager.resolution(), resolution);
    // The replacement is written back too, so the next start finds an offered phone.
    QCOMPARE(stored(table, QStringLiteral("touch")), touch);
    QCOMPARE(stored(table, QStringLiteral("resolution")), resolution);
}

void tst_TorvalineDeviceEngine::storedSettingsAreKept()
{
    const QString table = QStringLiteral("/apps/b/config.xmlLocal");
    StorageManager *storage = StorageManager::instance();
    // Apart from the resolution, the stored values differ from what a first start would choose: a
    // local app would get the Local platform, version 1.0 and Touch and Type. Finding them again
    // shows that the stored ones win.
    storage->set(table, QStringLiteral("touch"), QStringLiteral("Non touch"));
    storage->set(table, QStringLiteral("platform"), gShippedWeb);
    storage->set(table, QStringLiteral("brinversion"), QStringLiteral("2.0"));
    storage->set(table, QStringLiteral("resolution"), QStringLiteral("240x320"));
    storage->set(table, QStringLiteral("language"), QStringLiteral("Russian (ru-RU)"));
    storage->set(table, QStringLiteral("accessLocation"), QStringLiteral("3"));
    storage->set(table, QStringLiteral("hasDeviceID"), QStringLiteral("true"));

    WebAppManager manager;
    TorvalineDeviceEngine engine(m_shipped.get());
    startLocalPlatformApp(engine, manager, QStringLiteral("/apps/b/config.xml"));

    const SelectedDeviceUiData selected = engine.selected();
    QCOMPARE(selected.platform, gShippedWeb);
    QCOMPARE(selected.brinVersion, QStringLiteral("2.0"));
    QCOMPARE(selected.resolution, QStringLiteral("240x320"));
    QCOMPARE(selected.language, QStringLiteral("Russian (ru-RU)"));
    QCOMPARE(selected.deviceType, QStringLiteral("Non touch"));
    QCOMPARE(selected.accessLocation, QStringLiteral("3"));
    QVERIFY(selected.hasDeviceID);
    QCOMPARE(manager.touchType(), QStringLiteral("Non touch"));
    QCOMPARE(manager.accessLocation(), 3);
    QCOMPARE(stored(table, QStringLiteral("hasDeviceID")), QStringLiteral("true"));
    // The language is not handed over on start.
    QVERIFY(manager.currentLanguage().isEmpty());
}

void tst_TorvalineDeviceEngine::defaultPageKeepsTheSelection()
{
    WebAppManager manager;
    TorvalineDeviceEngine engine(m_shipped.get());
    manager.setManifestPath(QStringLiteral("/apps/c/config.xml"));
    manager.setVeskApp(true);
    manager.setDefaultPageOpened(false);
    engine.prepareInitialSettings();
    QCOMPARE(engine.selected().platform, gShippedWeb);

    // The default page is a local platform app of its own with nothing stored yet.
    manager.setManifestPath(QStringLiteral("/program/RecentFiles/config.xml"));
    manager.setLocalWebApp(true);
    manager.setDefaultPageOpened(true);
    manager.setPlatform(QStringLiteral("untouched"));
    engine.prepareInitialSettings();

    // Defaults are still stored for the page in its own table. The selection, the manager and the
    // user agent stay with the app opened before, so opening the page does not change the phone.
    QCOMPARE(stored(QStringLiteral("/program/RecentFiles/config.xmlLocal"), QStringLiteral("platform")), gShippedLocal);
    QCOMPARE(engine.selected().platform, gShippedWeb);
    QCOMPARE(manager.platform(), QStringLiteral("untouched"));
    QCOMPARE(qEnvironmentVariable("USER_AGENT_BRIN"), m_shipped->userAgent(QStringLiteral("Vesk Application"), gShippedWeb));
}

void tst_TorvalineDeviceEngine::deviceUiChanged_data()
{
    QTest::addColumn<QStringList>("choice"); // platform, version, resolution, language, device type
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("reopen");
    QTest::addColumn<QString>("languageCode");
    // The values a local platform app starts with, so choosing them again is no change. An answer
    // of 0 means that no button is scripted.
    const QStringList current = {gShippedLocal, "1.0", "240x320", "English(en-US)", "Touch and Type"};
    QTest::newRow("unchanged values ask nothing") << current << 0 << false << false << "";
    QTest::newRow("cancel") << QStringList{gShippedWeb, "2.0", "320x240", "Russian (ru-RU)", "Non touch"}
                            << int(QMessageBox::Cancel) << true << false << "";
    // The language code is the part in parentheses, so Russian (ru-RU) gives ru-RU; a name without
    // them, as in the next row, is used whole.
    QTest::newRow("ok") << QStringList{gShippedWeb, "2.0", "320x240", "Russian (ru-RU)", "Non touch"}
                        << int(QMessageBox::Ok) << true << true << "ru-RU";
    QTest::newRow("language without parentheses") << QStringList{gShippedLocal, "1.0", "240x400", "EN", "Full Touch"}
                                                   << int(QMessageBox::Ok) << true << true << "EN";
    // The type moves to Full Touch and the resolution with it to 240x400. The language is the same
    // as before, yet an accepted change hands its code over all the same.
    QTest::newRow("only the device type changed") << QStringList{gShippedLocal, "1.0", "240x400", "English(en-US)", "Full Touch"}
                                                  << int(QMessageBox::Ok) << true << true << "en-US";
}

void tst_TorvalineDeviceEngine::deviceUiChanged()
{
    QFETCH(QStringList, choice);
    QFETCH(int, answer);
    QFETCH(bool, asked);
    QFETCH(bool, reopen);
    QFETCH(QString, languageCode);
    const QString table = QStringLiteral("/apps/d/config.xmlLocal");
    WebAppManager manager;
    TorvalineDeviceEngine engine(m_shipped.get());
    startLocalPlatformApp(engine, manager, QStringLiteral("/apps/d/config.xml"));
    const SelectedDeviceUiData before = engine.selected();

    QStringList order;
    // Both signals write to one list, so the check below covers their order as well as their
    // values; a bool comes out as 1 or 0.
    connect(&engine, &TorvalineDeviceEngine::beforeSettingsChanged, this,
            [&](bool value) { order.append(QStringLiteral("before %1").arg(value)); });
    connect(&engine, &TorvalineDeviceEngine::settingsChanged, this,
            [&](bool value) { order.append(QStringLiteral("after %1").arg(value)); });
    ScriptedDialogs dialogs;
    if (answer)
        dialogs.pushButton(QMessageBox::StandardButton(answer));

    engine.deviceUiChanged(SelectedDeviceUiData(choice.at(0), choice.at(1), choice.at(2), choice.at(3), choice.at(4), true));

    // The two signals also come, with false, when nothing was asked or the user cancelled. Their
    // value tells whether the app is to be reopened, so a listener cannot take the signal alone as
    // a change.
    QCOMPARE(order, (QStringList{QStringLiteral("before %1").arg(reopen), QStringLiteral("after %1").arg(reopen)}));
    QCOMPARE(dialogs.requests().size(), asked ? 1 : 0);
    if (asked) {
        QCOMPARE(dialogs.requests().at(0).icon, QMessageBox::Warning);
        QCOMPARE(dialogs.requests().at(0).title, QStringLiteral("Confirmation"));
        QCOMPARE(dialogs.requests().at(0).text, gReopenQuestion);
        QCOMPARE(dialogs.requests().at(0).buttons, QMessageBox::Ok | QMessageBox::Cancel);
    }
    // The device ID flag is stored even after Cancel: the question covers the other five values
    // only.
    QCOMPARE(stored(table, QStringLiteral("hasDeviceID")), QStringLiteral("true"));

    const QStringList expected = reopen ? choice
                                        : QStringList{before.platform, before.brinVersion, before.resolution,
                                                      before.language, before.deviceType};
    const QStringList keys = {"platform", "brinversion", "resolution", "language", "touch"};
    for (int i = 0; i < keys.size(); ++i)
        QCOMPARE(stored(table, keys.at(i)), expected.at(i));
    const SelectedDeviceUiData selected = engine.selected();
    QCOMPARE((QStringList{selected.platform, selected.brinVersion, selected.resolution, selected.language,
                          selected.deviceType}),
             expected);
    QCOMPARE(manager.platform(), expected.at(0));
    QCOMPARE(manager.brinVersion(), expected.at(1));
    QCOMPARE(manager.resolution(), expected.at(2));
    QCOMPARE(manager.touchType(), expected.at(4));
    QCOMPARE(manager.currentLanguage(), languageCode);
    QCOMPARE(qEnvironmentVariable("USER_AGENT_BRIN"), m_shipped->userAgent(QStringLiteral("Vesk Application"), expected.at(0)));
}

void tst_TorvalineDeviceEngine::failedStoresAreTold()
{
    WebAppManager manager;
    TorvalineDeviceEngine engine(m_shipped.get());
    // A platform app without a path has no table the store accepts.
    manager.setVeskApp(true);
    manager.setDefaultPageOpened(false);
    engine.prepareInitialSettings();
    // Markers that a successful store would replace, so the checks below can tell whether the
    // manager was touched.
    manager.setPlatform(QStringLiteral("kept"));
    manager.setBrinVersion(QStringLiteral("kept"));
    manager.setResolution(QStringLiteral("kept"));

    ScriptedDialogs dialogs;
    dialogs.pushButton(QMessageBox::Ok);
    QSignalSpy changed(&engine, &TorvalineDeviceEngine::settingsChanged);
    engine.deviceUiChanged(SelectedDeviceUiData(gShippedWeb, QStringLiteral("2.0"), QStringLiteral("320x240"),
                                                QStringLiteral("Chinese (zh-CN)"), QStringLiteral("Non touch"), false));

    QStringList told;
    // The reopen question has the title Confirmation and is left out; the notices are compared in
    // the order they appeared and with their capitals as they are.
    for (const DialogRequest &request : dialogs.requests()) {
        if (request.title == QLatin1String("Device"))
            told.append(request.text);
    }
    QCOMPARE(told, (QStringList{"platform is not Stored", "API Version is not Stored", "Resolution is not Stored",
                                "Language is not Stored", "Touch is not stored"}));
    // Platform, version and resolution reach the manager only if they were stored. Language and
    // device type are handed over in spite of the failure, and settingsChanged still comes with
    // true.
    QCOMPARE(manager.platform(), QStringLiteral("kept"));
    QCOMPARE(manager.brinVersion(), QStringLiteral("kept"));
    QCOMPARE(manager.resolution(), QStringLiteral("kept"));
    QCOMPARE(manager.currentLanguage(), QStringLiteral("zh-CN"));
    QCOMPARE(manager.touchType(), QStringLiteral("Non touch"));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toBool(), true);
}

void tst_TorvalineDeviceEngine::accessLocationChoiceIsKept()
{
    const QString table = QStringLiteral("/apps/c/config.xmlLocal");
    {
        // In a block of its own, so engine and manager are gone before the app is opened again and
        // the 2 can only come from the store.
        WebAppManager manager;
        TorvalineDeviceEngine engine(m_shipped.get());
        startLocalPlatformApp(engine, manager, QStringLiteral("/apps/c/config.xml"));
        QCOMPARE(manager.accessLocation(), 1);
        engine.storeAccessLocation(QStringLiteral("2"));
        QCOMPARE(manager.accessLocation(), 2);
        QCOMPARE(engine.selected().accessLocation, QStringLiteral("2"));
        QCOMPARE(stored(table, QStringLiteral("accessLocation")), QStringLiteral("2"));
    }
    // The next open of the app reads the choice back.
    WebAppManager manager;
    TorvalineDeviceEngine engine(m_shipped.get());
    startLocalPlatformApp(engine, manager, QStringLiteral("/apps/c/config.xml"));
    QCOMPARE(manager.accessLocation(), 2);

    // A choice the store refuses is told and not taken.
    WebAppManager pathless;
    TorvalineDeviceEngine refusing(m_shipped.get());
    pathless.setVeskApp(true);
    pathless.setDefaultPageOpened(false);
    refusing.prepareInitialSettings();
    ScriptedDialogs dialogs;
    // The empty path leaves no table to write to. The 0 is told in one message box and dropped,
    // and the manager keeps 1 from the start.
    refusing.storeAccessLocation(QStringLiteral("0"));
    QCOMPARE(dialogs.requests().size(), 1);
    QCOMPARE(dialogs.requests().first().title, QStringLiteral("Device"));
    QCOMPARE(dialogs.requests().first().text, QStringLiteral("Access location is not stored"));
    QCOMPARE(pathless.accessLocation(), 1);
}

void tst_TorvalineDeviceEngine::settingsTableFollowsTheApp()
{
    WebAppManager manager;
    TorvalineDeviceEngine engine(m_shipped.get());
    manager.setManifestPath(QStringLiteral("/apps/e/config.xml"));
    // The table follows from the manager's flags at the moment of this call, so it has to be
    // called again after they change. The path alone is not enough: without the platform app flag
    // the shared group is used.
    engine.updateSettingsTable();
    QCOMPARE(engine.settingsTable(), QString(gSettingsGroup));
    QCOMPARE(manager.settingsStorageTable(), QString(gSettingsGroup));
    manager.setVeskApp(true);
    engine.updateSettingsTable();
    QCOMPARE(manager.settingsStorageTable(), QStringLiteral("/apps/e/config.xml"));
    manager.setLocalWebApp(true);
    engine.updateSettingsTable();
    QCOMPARE(manager.settingsStorageTable(), QStringLiteral("/apps/e/config.xmlLocal"));
    // An app that is no platform app goes back to the shared group: the
    // platform app's phone is not one its device form offers.
    manager.setVeskApp(false);
    manager.setManifestPath(QStringLiteral("/apps/f/config.xml"));
    engine.updateSettingsTable();
    QCOMPARE(manager.settingsStorageTable(), QString(gSettingsGroup));
}

void tst_TorvalineDeviceEngine::resetDeviceId()
{
    WebAppManager manager;
    TorvalineDeviceEngine engine(m_shipped.get());
    StorageManager::instance()->set(QString(gSettingsGroup), QStringLiteral("hasDeviceID"), QStringLiteral("true"));
    engine.resetDeviceIDStorageSetting();
    QCOMPARE(stored(QString(gSettingsGroup), QStringLiteral("hasDeviceID")), QStringLiteral("false"));
}

void tst_TorvalineDeviceEngine::showDeviceUi()
{
    // Becomes null by itself when the form is deleted. It is declared before panel, the form's
    // parent, and so outlives both.
    QPointer<RecordingForm> form;
    // The factory makes the form without a parent; the engine then has to give it the panel, which
    // deletes it as a child.
    TorvalineDeviceEngine::setFormFactory([&form] {
        form = new RecordingForm;
        return form.data();
    });
    WebAppManager manager;
    TorvalineDeviceEngine engine(m_shipped.get());
    startLocalPlatformApp(engine, manager, QStringLiteral("/apps/g/config.xml"));
    Panel panel;
    const Qt::WindowFlags flags = Qt::Window | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint;

    engine.showDeviceUi(&panel, flags);
    QVERIFY(form);
    QVERIFY(form->isVisible());
    QCOMPARE(form->parentWidget(), &panel);
    QCOMPARE(form->windowFlags() & flags, flags);
    QVERIFY(form->testAttribute(Qt::WA_TranslucentBackground));

    QCOMPARE(form->profiles.size(), 2);
    const DeviceProfile &web = form->profiles.at(0);
    QCOMPARE(web.platform, gShippedWeb);
    QCOMPARE(web.versions.size(), 2);
    QCOMPARE(web.versions.at(1).label, QStringLiteral("2.0"));
    // The lists of a version run in parallel: index 1 is 240x320 on the Orvel R5-20, index 2 the
    // same resolution on the Orvel R7-11. Hence the repeated value and the equal sizes.
    QCOMPARE(web.versions.at(0).resolutions, (QStringList{"320x240", "240x320", "240x320", "240x400"}));
    QCOMPARE(web.versions.at(0).devices, (QStringList{"Orvel M2-40", "Orvel R5-20", "Orvel R7-11", "Orvel R7-11"}));
    QCOMPARE(web.versions.at(0).deviceUrls.size(), 4);
    QCOMPARE(web.versions.at(0).touchDeviceUrls.size(), 4);
    QCOMPARE(web.languages, (QStringList{"Bahasa Indonesia (id-ID)", "Chinese (zh-CN)", "English(en-US)", "Russian (ru-RU)"}));
    QCOMPARE(web.deviceTypes, (QStringList{"Full Touch", "Touch and Type", "Non touch"}));
    QVERIFY(web.veskApp);
    // current is the engine's selection and not a value of this profile, so the Web profile also
    // names the Local platform.
    QCOMPARE(web.current.platform, gShippedLocal);
    QCOMPARE(web.current.resolution, QStringLiteral("240x320"));
    QCOMPARE(web.current.deviceType, QStringLiteral("Touch and Type"));
    QVERIFY(!web.hasDeviceID);
    QCOMPARE(form->profiles.at(1).platform, gShippedLocal);

    // The form's signals reach the engine and the panel.
    ScriptedDialogs dialogs;
    QSignalSpy changed(&engine, &TorvalineDeviceEngine::settingsChanged);
    // The resolution differs from the current one, but no answer is scripted: settingsChanged
    // comes once and the device ID is stored whatever the answer to the question is.
    emit form->deviceSettingsUpdated(SelectedDeviceUiData(gShippedLocal, QStringLiteral("1.0"), QStringLiteral("240x400"),
                                                          QStringLiteral("English(en-US)"),
                                                          QStringLiteral("Touch and Type"), true));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(stored(QStringLiteral("/apps/g/config.xmlLocal"), QStringLiteral("hasDeviceID")), QStringLiteral("true"));
    // One signal has two receivers: the panel drops its cookie and the engine sets the stored flag
    // back.
    emit form->removeDeviceIDCookie();
    QCOMPARE(panel.removals, 1);
    QCOMPARE(stored(QStringLiteral("/apps/g/config.xmlLocal"), QStringLiteral("hasDeviceID")), QStringLiteral("false"));

    // A second call hides the same form, a third shows it again.
    RecordingForm *first = form;
    // The factory would have put a new form into the pointer, so an unchanged pointer shows that
    // the old one is reused.
    engine.showDeviceUi(&panel, flags);
    QCOMPARE(form.data(), first);
    QVERIFY(!form->isVisible());
    engine.showDeviceUi(&panel, flags);
    QVERIFY(form->isVisible());
    engine.closeDeviceUi();
    // The form is still read here, so closing hides it and does not delete it.
    QVERIFY(!form->isVisible());
}

void tst_TorvalineDeviceEngine::showDeviceUiWithoutForm()
{
    WebAppManager manager;
    TorvalineDeviceEngine engine(m_shipped.get());
    QWidget panel;
    // cleanup() left no factory, so there is no form to make; both calls have to pass without one.
    engine.showDeviceUi(&panel, Qt::Window);
    engine.closeDeviceUi();
    QVERIFY(panel.findChildren<DeviceSettingsForm *>().isEmpty());

    // Other web apps are offered their two device types and one language.
    const QList<DeviceProfile> profiles = engine.deviceProfiles();
    QCOMPARE(profiles.size(), 2);
    QCOMPARE(profiles.at(0).languages, QStringList{"EN"});
    QCOMPARE(profiles.at(0).deviceTypes, (QStringList{"Touch", "Non touch"}));
    QVERIFY(!profiles.at(0).veskApp);
    // The profiles are worked out at each call from the manager's current type, so the change
    // shows without a new start; an unknown type gives none.
    manager.setWidgetType(QStringLiteral("Unknown"));
    QVERIFY(engine.deviceProfiles().isEmpty());
}

QTEST_MAIN(tst_TorvalineDeviceEngine)
#include "tst_torvalinedeviceengine.moc"
