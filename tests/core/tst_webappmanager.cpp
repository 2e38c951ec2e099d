/*
 * Checks how a web app's settings are held and derived: the start values, the text that becomes a
 * flag, a number or a version, and the storage table name built from the manifest path and two
 * flags. Each test makes its own manager on the stack, and that object is also the one the static
 * current() returns while it lives. Most tests set values and read back the result; the last one
 * follows a value out to the shared storage, or to a message box when there is no table to store
 * it in.
 */
#include "core/WebAppManager.h"

#include "widgets/ScriptedDialogs.h"
#include "core/StorageManager.h"

#include <QDir>
#include <QSignalSpy>
#include <QtTest>

class tst_WebAppManager : public QObject
{
    Q_OBJECT

private slots:
    void initialState();
    void currentIsTheLiveInstance();
    void touchType_data();
    void touchType();
    void accessLocation_data();
    void accessLocation();
    void runtimeVersionFromFeature_data();
    void runtimeVersionFromFeature();
    void languageChangesOnlyWhenDifferent();
    void storageTable_data();
    void storageTable();
    void installationUpdatesStorageTable();
    void defaultPageFlagIsSignalled();
    void startFilePath();
    void storeTouchType();
};

void tst_WebAppManager::initialState()
{
    WebAppManager manager;
    QCOMPARE(manager.widgetType(), QStringLiteral("Vesk Application"));
    QCOMPARE(manager.platform(), QStringLiteral("Veskline Local"));
    QCOMPARE(manager.brinVersion(), QStringLiteral("1.0"));
    QCOMPARE(manager.resolution(), QStringLiteral("240x320"));
    QCOMPARE(manager.touchType(), QStringLiteral("Touch & Type"));
    // A feature counts as declared from the start, so setRuntimeVersionFromFeature() reads
    // versions until the flag is switched off.
    QVERIFY(manager.isFeatureDeclared());
    QVERIFY(manager.isDefaultPageOpened());
    QVERIFY(!manager.isVeskApp());
    QVERIFY(!manager.isLocalWebApp());
    QVERIFY(manager.runtimeVersion().isEmpty());
    // Empty but not null: QString tells the two apart, and the start value has to be a real empty
    // string.
    QVERIFY(!manager.runtimeVersion().isNull());
    QVERIFY(manager.manifestPath().isEmpty());
    QVERIFY(manager.settingsStorageTable().isEmpty());
    QVERIFY(manager.currentLanguage().isEmpty());
    QVERIFY(manager.webAppInfo().isEmpty());
    QVERIFY(manager.widgetPreferences().isEmpty());
    QCOMPARE(manager.accessLocation(), 0);
    // True although isVeskApp() is false on the same object, so neither call can stand in for the
    // other.
    QVERIFY(manager.checkVeskApp());
}

// The constructor registers the object and the destructor takes it back. The first check also
// relies on earlier tests having destroyed their managers.
void tst_WebAppManager::currentIsTheLiveInstance()
{
    QCOMPARE(WebAppManager::current(), nullptr);
    {
        WebAppManager first;
        QCOMPARE(WebAppManager::current(), &first);
    }
    QCOMPARE(WebAppManager::current(), nullptr);
}

// Containing the word is not enough: "Non touch" is false, and so is the start value with its
// ampersand, while "Touch and Type" is true. Case does not matter for the plain word.
void tst_WebAppManager::touchType_data()
{
    QTest::addColumn<QString>("touchType");
    QTest::addColumn<bool>("touch");
    QTest::newRow("initial ampersand form") << "Touch & Type" << false;
    QTest::newRow("touch and type") << "Touch and Type" << true;
    QTest::newRow("full touch") << "Full Touch" << true;
    QTest::newRow("touch in lower case") << "touch" << true;
    QTest::newRow("non touch") << "Non touch" << false;
    QTest::newRow("empty") << "" << false;
}

void tst_WebAppManager::touchType()
{
    QFETCH(QString, touchType);
    QFETCH(bool, touch);
    WebAppManager manager;
    manager.setTouchType(touchType);
    QCOMPARE(manager.isTouchType(), touch);
}

// Text that does not parse as a decimal number gives 0, so a result of 0 does not tell a stored
// zero from an empty or unreadable value. "0x10" is not taken as 16.
void tst_WebAppManager::accessLocation_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("value");
    QTest::newRow("number") << "3" << 3;
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("not a number") << "north" << 0;
    QTest::newRow("hexadecimal is not decimal") << "0x10" << 0;
}

void tst_WebAppManager::accessLocation()
{
    QFETCH(QString, stored);
    QFETCH(int, value);
    WebAppManager manager;
    manager.setAccessLocation(stored);
    QCOMPARE(manager.accessLocation(), value);
}

// The version is the three characters after the first "Tamsar/", matched with case. "1.5.7"
// therefore gives "1.5", while "2." has only two characters and changes nothing. With the feature
// flag off, the version becomes "1.0" whatever the text says.
void tst_WebAppManager::runtimeVersionFromFeature_data()
{
    QTest::addColumn<bool>("declared");
    QTest::addColumn<QString>("feature");
    QTest::addColumn<QString>("version");
    QTest::newRow("declared version") << true << "veskline://api.vesk/Tamsar/2.0" << "2.0";
    QTest::newRow("only three characters taken") << true << "veskline://api.vesk/Tamsar/1.5.7" << "1.5";
    QTest::newRow("first token wins") << true << "x/Tamsar/3.0/Tamsar/4.0" << "3.0";
    QTest::newRow("token in other case keeps the version") << true << "veskline://api.vesk/tamsar/2.0" << "9.9";
    QTest::newRow("no version after the token keeps it") << true << "veskline://api.vesk/Tamsar" << "9.9";
    QTest::newRow("version cut short keeps it") << true << "veskline://api.vesk/Tamsar/2." << "9.9";
    QTest::newRow("not declared") << false << "veskline://api.vesk/Tamsar/2.0" << "1.0";
    QTest::newRow("not declared, any feature") << false << "http://www.w3.org/TR/geolocation" << "1.0";
}

void tst_WebAppManager::runtimeVersionFromFeature()
{
    QFETCH(bool, declared);
    QFETCH(QString, feature);
    QFETCH(QString, version);
    WebAppManager manager;
    // A value that no row sets by itself, so a version that was kept can be told from one reset to
    // "1.0".
    manager.setRuntimeVersion(QStringLiteral("9.9"));
    manager.setFeatureDeclared(declared);
    manager.setRuntimeVersionFromFeature(feature);
    QCOMPARE(manager.runtimeVersion(), version);
}

void tst_WebAppManager::languageChangesOnlyWhenDifferent()
{
    WebAppManager manager;
    manager.setCurrentLanguageType(QStringLiteral("en-US"));
    QCOMPARE(manager.currentLanguage(), QStringLiteral("en-US"));
    manager.setCurrentLanguageType(QStringLiteral("EN-us"));
    // Languages are compared without regard to case, and an equal one is ignored entirely: the
    // first spelling stays.
    QCOMPARE(manager.currentLanguage(), QStringLiteral("en-US"));
    manager.setCurrentLanguageType(QStringLiteral("ru-RU"));
    QCOMPARE(manager.currentLanguage(), QStringLiteral("ru-RU"));
}

// For a platform app the table is the manifest path, with "Local" added when the app is local, so
// the two ways of running one app do not share settings. Other apps keep the table they had.
void tst_WebAppManager::storageTable_data()
{
    QTest::addColumn<bool>("veskApp");
    QTest::addColumn<bool>("local");
    QTest::addColumn<QString>("table");
    QTest::newRow("platform app, local") << true << true << "/apps/a/config.xmlLocal";
    QTest::newRow("platform app by url") << true << false << "/apps/a/config.xml";
    QTest::newRow("other app keeps the table") << false << true << "kept";
}

void tst_WebAppManager::storageTable()
{
    QFETCH(bool, veskApp);
    QFETCH(bool, local);
    QFETCH(QString, table);
    WebAppManager manager;
    manager.setSettingsStorageTable(QStringLiteral("kept"));
    manager.setManifestPath(QStringLiteral("/apps/a/config.xml"));
    manager.setVeskApp(veskApp);
    manager.setLocalWebApp(local);
    // Comes after the setters because it combines the path and both flags as they stand at the
    // time of the call.
    manager.setCurrentSettingsStorageTable();
    QCOMPARE(manager.settingsStorageTable(), table);
}

void tst_WebAppManager::installationUpdatesStorageTable()
{
    WebAppManager manager;
    manager.setManifestPath(QStringLiteral("/apps/b/config.xml"));
    manager.setVeskApp(true);
    QString tableSeenByListener;
    // Qt runs directly connected slots in the order they were connected. The manager's own update
    // has to come before this listener, which must already see the new table.
    connect(&manager, &WebAppManager::installationSucceed, this,
            [&] { tableSeenByListener = manager.settingsStorageTable(); });
    emit manager.installationSucceed(QStringLiteral("/data/webAppUnZipPath/config.xml"));
    // The name comes from the manifest path set above, not from the path that the signal carries.
    // There is no "Local" at the end because the app was never marked as local.
    QCOMPARE(tableSeenByListener, QStringLiteral("/apps/b/config.xml"));
}

void tst_WebAppManager::defaultPageFlagIsSignalled()
{
    WebAppManager manager;
    QSignalSpy spy(&manager, &WebAppManager::defaultPageOpened);
    manager.setDefaultPageOpened(false);
    manager.setDefaultPageOpened(false);
    // The signal is sent on every call, even when the flag already has that value, so listeners
    // must cope with repeats.
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.at(0).at(0).toBool(), false);
    QVERIFY(!manager.isDefaultPageOpened());
}

void tst_WebAppManager::startFilePath()
{
    WebAppManager manager;
    manager.setInstallFolder(QStringLiteral("/data/webAppUnZipPath"));
    // An install folder alone gives no path; without a start file the result is empty rather than
    // the bare folder.
    QVERIFY(manager.startFilePath().isEmpty());
    manager.setStartFile(QStringLiteral("index.html"));
    // The separator is taken from Qt because it differs between platforms.
    QCOMPARE(manager.startFilePath(),
             QStringLiteral("/data/webAppUnZipPath") + QDir::separator() + QStringLiteral("index.html"));
}

void tst_WebAppManager::storeTouchType()
{
    ScriptedDialogs dialogs;
    WebAppManager manager;
    manager.setSettingsStorageTable(QStringLiteral("/apps/c/config.xmlLocal"));
    manager.storeTouchType(QStringLiteral("Non touch"));
    QVERIFY(dialogs.requests().isEmpty());
    // Read back through the shared storage object, under the table set on the manager and the key
    // "touch".
    QCOMPARE(StorageManager::instance()->get(QStringLiteral("/apps/c/config.xmlLocal"), QStringLiteral("touch")).toString(),
             QStringLiteral("Non touch"));

    // Without a table name there is nowhere to put the value, and the user gets one information
    // box.
    manager.setSettingsStorageTable(QString());
    manager.storeTouchType(QStringLiteral("Touch"));
    QCOMPARE(dialogs.requests().size(), 1);
    QCOMPARE(dialogs.requests().at(0).title, QStringLiteral("Device"));
    QCOMPARE(dialogs.requests().at(0).text, QStringLiteral("Touch is not stored"));
    QCOMPARE(dialogs.requests().at(0).icon, QMessageBox::Information);
}

// Creates a QCoreApplication only, so no real widget can be shown; the message box above has to be
// caught by the scripted dialogs.
QTEST_GUILESS_MAIN(tst_WebAppManager)
#include "tst_webappmanager.moc"
