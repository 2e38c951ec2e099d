/*
 * Drives the settings window through its widgets and methods and checks what reaches the settings
 * store, the network manager, the data folder and the status label. A typical test fills the
 * store, builds a window on the stack, loads the settings with setInitialAutoUpdateSettings(),
 * acts on the form and compares the outcome. The store and the data folder outlive each window, so
 * init() clears the settings group and the downloaded configuration first. Network tests talk to
 * small servers in this process, and replies arrive through the event loop, so a server listens
 * before the request and results are awaited with QTRY macros or signal spies. The last tests send
 * oversized, compressed, redirected or broken answers and check that a configuration stored
 * earlier survives.
 */
#include "tests/common/HttpFixture.h"
#include "tests/common/CompressedAnswer.h"
#include "tests/common/StreamingServer.h"
#include "core/Constants.h"
#include "core/FileHelpers.h"
#include "core/Platform.h"
#include "widgets/ScriptedDialogs.h"
#include "core/StorageManager.h"
#include "workbench/TorvalineSettings.h"
#include "workbench/TorvalineSettingsStatusBar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkProxyFactory>
#include <QPushButton>
#include <QRadioButton>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

namespace {

// An absent key and an empty text both come back as an empty string, so a test that must tell them
// apart uses isStored().
QString stored(const QString &key)
{
    return StorageManager::instance()->get(QString(gSettingsGroup), key).toString();
}

// Looks at the validity of the value and not at its text, so a key stored with an empty text can
// still count as present.
bool isStored(const QString &key)
{
    return StorageManager::instance()->get(QString(gSettingsGroup), key).isValid();
}

// A failed QVERIFY marks the running test as failed but returns only from this helper; the calling
// test goes on with its next statement.
void store(const QString &key, const QString &value)
{
    QVERIFY(StorageManager::instance()->set(QString(gSettingsGroup), key, value));
}

// A local port on which nothing listens.
quint16 closedPort()
{
    QTcpServer server;
    // Without a port number the system picks a free one. It has to be read before close(), after
    // which the server reports port 0.
    server.listen(QHostAddress::LocalHost);
    const quint16 port = server.serverPort();
    server.close();
    return port;
}

// Tests write this text before a download that must be refused and compare the file with it
// afterwards. Its name element differs from the one in the refused answers, so a replaced file
// shows at once.
const QByteArray kStoredConfig = "<widget xmlns=\"http://www.w3.org/ns/widgets\"><name>Before</name></widget>";

// The configuration downloaded before.
bool storeConfig(const QString &path)
{
    QFile file(path);
    // True only if every byte was accepted. The file is flushed and closed when it goes out of
    // scope, so the window finds it complete.
    return file.open(QIODevice::WriteOnly) && file.write(kStoredConfig) == kStoredConfig.size();
}

} // namespace

// Qt Test runs the private slots in the order declared here. A slot ending in _data fills the
// table for the slot of the same name without the ending, which then runs once for each row, with
// init() called before each run.
class tst_TorvalineSettings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void formAndSizeLimits();
    void instanceIsOneWindow();
    void addressAndPortInput_data();
    void addressAndPortInput();
    void reloadSettingsFromStore_data();
    void reloadSettingsFromStore();
    void reloadOptionChanges();
    void reloadStatusIsStoredAndAnnounced();
    void returnClicksTheFocusedButton_data();
    void returnClicksTheFocusedButton();
    void escapeHidesTheWindow();
    void downloadFolderChoice();

    void firstLoadOnEmptyStore();
    void loadStoredManualProxy();
    void saveManualProxy_data();
    void saveManualProxy();
    void saveNoProxyKeepsManualTexts();
    void saveAutomaticProxyWithoutUrl();
    void reset_data();
    void reset();

    void connectsWithoutProxy();
    void connectsThroughManualProxy();
    void unreachableProxyShowsErrorAndRestores();
    void cancelRunningTest_data();
    void cancelRunningTest();
    void configurationDownload();
    void failedConfigurationDownload();
    void unwritableTestFileEndsTheTest();
    void testAndDownloadAtOnce();
    void endlessAnswersAreStopped_data();
    void endlessAnswersAreStopped();
    void compressedAnswersAreNotInflated_data();
    void compressedAnswersAreNotInflated();
    void onlyAWholeConfigurationReplacesTheStoredOne_data();
    void onlyAWholeConfigurationReplacesTheStoredOne();
};

// Runs once, before the first test, so the variables are gone before any window can ask for the
// system proxy.
void tst_TorvalineSettings::initTestCase()
{
    // The system proxy configuration reads these; tests talk to 127.0.0.1 only.
    for (const char *name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
        qunsetenv(name);
    // The helpers above use the instance without a null check, so the run stops here if there is
    // none.
    QVERIFY(StorageManager::instance());
}

// Restores the starting point before each test and each data row. Without it a proxy type saved by
// one row would be loaded by the next, and tests that expect an absent key would fail.
void tst_TorvalineSettings::init()
{
    StorageManager *storage = StorageManager::instance();
    if (storage->isSettingsPresent(QString(gSettingsGroup)))
        QVERIFY(storage->clearAllEntries(QString(gSettingsGroup)));
    // The result is ignored because the file is absent before most tests, and remove() then just
    // returns false.
    QDir(Platform::dataFolder()).remove(QStringLiteral("config.xml"));
    // This switch belongs to the whole process and not to a window. Loading the system proxy
    // choice turns it on, as firstLoadOnEmptyStore() checks, and it would otherwise stay on for
    // the tests that follow.
    QNetworkProxyFactory::setUseSystemConfiguration(false);
}

// Checks the window as the constructor leaves it, before any settings are loaded with
// setInitialAutoUpdateSettings().
void tst_TorvalineSettings::formAndSizeLimits()
{
    TorvalineSettings window;
    QCOMPARE(window.objectName(), QStringLiteral("TorvalineSettings"));
    QCOMPARE(window.windowTitle(), QStringLiteral("Settings"));
    QCOMPARE(window.windowModality(), Qt::ApplicationModal);
    QVERIFY(window.proxy_address_url_lineedit->isHidden());
    QVERIFY(window.update_schedulelist_combobox->isHidden());
    QVERIFY(window.change_path_lineedit->isReadOnly());
    QCOMPARE(window.change_path_lineedit->text(), downloadDirectoryPath());

    // The popup is found by its type among the window's children. It has to exist from the start
    // but stay hidden until a connection test runs.
    auto *popup = window.findChild<TorvalineSettingsStatusBar *>();
    QVERIFY(popup);
    QVERIFY(popup->windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(popup->isHidden());

    // Sizes outside the limits are pulled back to the nearest allowed one. A width of 300 becomes
    // 400 and 900 becomes 600, while heights of 300 and 500 both become 522.
    window.resize(300, 300);
    QCOMPARE(window.size(), QSize(400, 522));
    window.resize(900, 500);
    QCOMPARE(window.size(), QSize(600, 522));
}

// The second call has to return the same pointer as the first. The window has no parent, so no
// other Qt object deletes it, and asking for the instance must not show it.
void tst_TorvalineSettings::instanceIsOneWindow()
{
    TorvalineSettings *window = TorvalineSettings::instance();
    QVERIFY(window);
    QCOMPARE(TorvalineSettings::instance(), window);
    QVERIFY(!window->parent());
    QVERIFY(window->isHidden());
}

void tst_TorvalineSettings::addressAndPortInput_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("address: IP") << "proxy_address_lineedit" << "10.0.0.1" << true;
    // The address field takes a whole URL, with scheme, port, path and query, and not just a host
    // name.
    QTest::newRow("address: URL with path and query") << "proxy_address_lineedit" << "http://proxy.example:81/p?a=1&b"
                                                      << true;
    // Blanks are refused as input, although the field's own hint, "Enter IP address or URL",
    // contains some. That works because QLineEdit::setText() does not consult the validator.
    QTest::newRow("address: blank") << "proxy_address_lineedit" << "proxy example" << false;
    QTest::newRow("address: quote") << "proxy_address_lineedit" << "proxy\"x" << false;
    // The validator limits the number of digits, not the value: 99999 has five digits and passes,
    // 100000 has six and does not. What happens to a number above 65535 is checked in
    // saveManualProxy().
    QTest::newRow("port: highest") << "proxy_port_lineedit" << "99999" << true;
    QTest::newRow("port: too long") << "proxy_port_lineedit" << "100000" << false;
    QTest::newRow("port: letters") << "proxy_port_lineedit" << "80a" << false;
}

// Asks the field's validator directly instead of typing. Intermediate counts as not accepted, just
// like Invalid, because the result is compared with Acceptable alone.
void tst_TorvalineSettings::addressAndPortInput()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    TorvalineSettings window;
    auto *edit = window.findChild<QLineEdit *>(field);
    QVERIFY(edit && edit->validator());
    // validate() takes both arguments by non-const reference and may change them, so it gets a
    // copy of the text and a cursor position of its own.
    QString input = text;
    int position = 0;
    QCOMPARE(edit->validator()->validate(input, position) == QValidator::Acceptable, accepted);
}

// The two keys follow different rules. The option is off unless the text is "true" or "1". The
// status is on when absent, and a stored text turns it on only if it is "1", so "true" reads as
// off there.
void tst_TorvalineSettings::reloadSettingsFromStore_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("optionOn");
    QTest::addColumn<bool>("statusOn");

    // A null text leaves the key absent.
    QTest::newRow("empty store") << QString() << QString() << false << true;
    // The same truth is written differently for each key: "true" for the option, "1" for the
    // status. Both have to read as on.
    QTest::newRow("option stored as true") << "true" << "1" << true << true;
    QTest::newRow("option stored as 1") << "1" << "0" << true << false;
    QTest::newRow("option stored as false") << "false" << "true" << false << false;
    QTest::newRow("option stored as 0") << "0" << "2" << false << false;
    QTest::newRow("option stored as other text") << "yes" << QString() << false << true;
}

// The keys are written before the window is built because the constructor is what reads them; no
// load method is called here.
void tst_TorvalineSettings::reloadSettingsFromStore()
{
    QFETCH(QString, option);
    QFETCH(QString, status);
    QFETCH(bool, optionOn);
    QFETCH(bool, statusOn);
    if (!option.isNull())
        store(QStringLiteral("reloadoption"), option);
    if (!status.isNull())
        store(QStringLiteral("reloadstatus"), status);

    TorvalineSettings window;
    QCOMPARE(window.checkBox->isChecked(), optionOn);
    QCOMPARE(window.getReloadOption(), optionOn);
    QCOMPARE(window.getReloadStatus(), statusOn);
}

// The option can change through the check box or through setReloadOption(). Each way must store it
// and emit the signal exactly once.
void tst_TorvalineSettings::reloadOptionChanges()
{
    TorvalineSettings window;
    QSignalSpy changed(&window, &TorvalineSettings::reloadOptionChanged);

    window.checkBox->setChecked(true);
    QCOMPARE(changed.count(), 1);
    // The check box stores "1" while setReloadOption() below stores "true". Reading has to accept
    // both, which the rows of reloadSettingsFromStore() cover.
    QCOMPARE(stored(QStringLiteral("reloadoption")), QStringLiteral("1"));
    QVERIFY(window.getReloadOption());

    // Switched off first so that the setter has something to change, then the spy is cleared so
    // that only the setter's own signal is counted.
    window.checkBox->setChecked(false);
    changed.clear();
    window.setReloadOption(true);
    // The setter also ticks the check box. A count of 1 shows that this does not announce the
    // change a second time.
    QCOMPARE(changed.count(), 1);
    QVERIFY(window.checkBox->isChecked());
    QCOMPARE(stored(QStringLiteral("reloadoption")), QStringLiteral("true"));

    changed.clear();
    // Setting the value already in force must stay silent, or listeners would react to a change
    // that did not happen.
    window.setReloadOption(true);
    QCOMPARE(changed.count(), 0);

    // What was stored reads back as the same choice.
    TorvalineSettings reopened;
    QVERIFY(reopened.getReloadOption());
}

void tst_TorvalineSettings::reloadStatusIsStoredAndAnnounced()
{
    TorvalineSettings window;
    QSignalSpy changed(&window, &TorvalineSettings::reloadStatusChanged);
    // With an empty store the status starts as true, so false is a real change here and true is
    // one again below.
    window.setReloadStatus(false);
    QCOMPARE(changed.count(), 1);
    QVERIFY(!window.getReloadStatus());
    QCOMPARE(stored(QStringLiteral("reloadstatus")), QStringLiteral("0"));
    window.setReloadStatus(true);
    QCOMPARE(stored(QStringLiteral("reloadstatus")), QStringLiteral("1"));
    QCOMPARE(changed.count(), 2);
}

void tst_TorvalineSettings::returnClicksTheFocusedButton_data()
{
    QTest::addColumn<QString>("focused");
    QTest::addColumn<QString>("clicked");

    QTest::newRow("Reset focused") << "proxy_reset_btn" << "proxy_reset_btn";
    QTest::newRow("Test focused") << "proxy_testconnection_btn" << "proxy_testconnection_btn";
    QTest::newRow("Save focused") << "proxy_apply_btn" << "proxy_apply_btn";
    // Return does not open the folder dialog when Change Path has the focus; it falls to Save. The
    // other three buttons are clicked themselves.
    QTest::newRow("Change Path focused") << "browse_btn" << "proxy_apply_btn";
}

// The key goes to the window and not to the button, so the window's own handling of Return decides
// which button is clicked.
void tst_TorvalineSettings::returnClicksTheFocusedButton()
{
    QFETCH(QString, focused);
    QFETCH(QString, clicked);
    HttpFixture fixture;
    QVERIFY(fixture.listen());
    ScriptedDialogs dialogs;

    TorvalineSettings window;
    // The Test row starts a real connection test, so the address points at the local fixture
    // before any key is sent.
    window.setTestAddress(fixture.url());
    window.show();
    // A window gets keyboard focus only once it is shown and active. Without this wait and the
    // activation, the focus check below could time out.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    auto *focusWidget = window.findChild<QPushButton *>(focused);
    QVERIFY(focusWidget);
    focusWidget->setFocus();
    QTRY_VERIFY(focusWidget->hasFocus());

    auto *target = window.findChild<QPushButton *>(clicked);
    QSignalSpy clicks(target, &QPushButton::clicked);
    QTest::keyClick(&window, Qt::Key_Return);
    // The click may be delivered while the key is handled or only later from the event loop. The
    // count covers the first case and wait() the second.
    QVERIFY(clicks.count() == 1 || clicks.wait());
    QCOMPARE(clicks.count(), 1);
    // A test started here is let run to its end.
    QTRY_COMPARE(window.proxy_testconnection_btn->text(), QStringLiteral("Test"));
}

// Escape and the close button both only hide the window. It lives on the stack here and is shown
// again after the first hide, so neither way may delete it.
void tst_TorvalineSettings::escapeHidesTheWindow()
{
    TorvalineSettings window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTest::keyClick(&window, Qt::Key_Escape);
    QVERIFY(window.isHidden());

    window.show();
    window.events_close_btn->click();
    QVERIFY(window.isHidden());
}

// Covers both ends of the dialog: no folder chosen, then a folder chosen. The scripted dialogs
// record each request and hand out the answers pushed beforehand.
void tst_TorvalineSettings::downloadFolderChoice()
{
    QTemporaryDir chosen;
    ScriptedDialogs dialogs;
    TorvalineSettings window;
    const QString before = window.change_path_lineedit->text();

    // No answer has been pushed, so this stands for a dialog left without a choice. The field and
    // the folder in use must both keep the old path.
    window.browse_btn->click();
    QCOMPARE(dialogs.requests().size(), 1);
    QCOMPARE(dialogs.requests().at(0).kind, DialogRequest::ExistingDirectory);
    QCOMPARE(dialogs.requests().at(0).title, QStringLiteral("Select directory"));
    QCOMPARE(dialogs.requests().at(0).directory, before);
    QCOMPARE(window.change_path_lineedit->text(), before);
    QCOMPARE(downloadDirectoryPath(), before);

    // The answer is pushed before the click because the click asks for it at once; the next line
    // already expects the new path.
    dialogs.pushFiles({chosen.path()});
    window.browse_btn->click();
    QCOMPARE(window.change_path_lineedit->text(), chosen.path());
    QCOMPARE(downloadDirectoryPath(), chosen.path());
}

void tst_TorvalineSettings::firstLoadOnEmptyStore()
{
    TorvalineSettings window;
    // With nothing stored, loading also writes the defaults: type 1, the system proxy, is saved
    // along with its flag. The tests show four types: 0 for no proxy, 1 for the system's, 2 for a
    // typed address and 3 for a URL.
    QVERIFY(window.setInitialAutoUpdateSettings());
    QCOMPARE(stored(QStringLiteral("proxytype")), QStringLiteral("1"));
    QCOMPARE(stored(QStringLiteral("issystemproxy")), QStringLiteral("true"));
    QVERIFY(window.proxy_systemproxy_radiobtn->isChecked());
    QVERIFY(QNetworkProxyFactory::usesSystemConfiguration());
    // DefaultProxy means the manager has no proxy of its own and follows the application-wide
    // setting, which the line above has just found to be the system's.
    QCOMPARE(window.networkManager().proxy().type(), QNetworkProxy::DefaultProxy);
    // The hints are the real text of the fields, not a QLineEdit placeholder. Code that reads a
    // field therefore has to recognise "Port" as no port at all.
    QCOMPARE(window.proxy_address_lineedit->text(), QStringLiteral("Enter IP address or URL"));
    QCOMPARE(window.proxy_port_lineedit->text(), QStringLiteral("Port"));
    QVERIFY(!window.proxy_port_lineedit->isEnabled());
    QVERIFY(window.proxy_testconnection_btn->isEnabled());
    // The comparison is exact, including the two blanks before the last word.
    QCOMPARE(window.update_status_lbl->text(), QStringLiteral("Proxy not  tested"));
}

void tst_TorvalineSettings::loadStoredManualProxy()
{
    store(QStringLiteral("proxytype"), QStringLiteral("2"));
    store(QStringLiteral("issystemproxy"), QStringLiteral("false"));
    store(QStringLiteral("NetworkProxy"), QStringLiteral("10.1.2.3"));
    store(QStringLiteral("NetworkPort"), QStringLiteral("3128"));
    // A second pair of keys holds different values, to show which pair wins. For type 2 the form
    // and the manager take NetworkProxy and NetworkPort, so neither other.host nor port 1 may turn
    // up.
    store(QStringLiteral("manualproxy"), QStringLiteral("other.host"));
    store(QStringLiteral("manualport"), QStringLiteral("1"));
    TorvalineSettings window;
    window.setInitialAutoUpdateSettings();

    QVERIFY(window.proxy_ipaddress_radiobtn->isChecked());
    QCOMPARE(window.proxy_address_lineedit->text(), QStringLiteral("10.1.2.3"));
    QCOMPARE(window.proxy_port_lineedit->text(), QStringLiteral("3128"));
    QVERIFY(window.proxy_port_lineedit->isEnabled());
    QVERIFY(!QNetworkProxyFactory::usesSystemConfiguration());
    const QNetworkProxy proxy = window.networkManager().proxy();
    QCOMPARE(proxy.type(), QNetworkProxy::HttpProxy);
    QCOMPARE(proxy.hostName(), QStringLiteral("10.1.2.3"));
    // QCOMPARE needs both sides to have the same type, and port() returns a quint16, hence the
    // cast.
    QCOMPARE(proxy.port(), quint16(3128));
}

void tst_TorvalineSettings::saveManualProxy_data()
{
    QTest::addColumn<QString>("typedPort");
    QTest::addColumn<QString>("storedPort");
    QTest::addColumn<int>("proxyPort");

    // A port left at its hint becomes 8080, in the store, in the form and in the proxy.
    QTest::newRow("port left as placeholder") << "Port" << "8080" << 8080;
    QTest::newRow("port typed") << "3128" << "3128" << 3128;
    // Beyond the range of ports: no port rather than some truncated other one.
    QTest::newRow("port beyond 65535") << "99999" << "99999" << 0;
}

void tst_TorvalineSettings::saveManualProxy()
{
    QFETCH(QString, typedPort);
    QFETCH(QString, storedPort);
    QFETCH(int, proxyPort);
    TorvalineSettings window;
    window.setInitialAutoUpdateSettings();
    // Done after loading, since loading an empty store selects the system proxy and would undo the
    // choice.
    window.proxy_ipaddress_radiobtn->setChecked(true);
    window.proxy_address_lineedit->setText(QStringLiteral("proxy.example"));
    window.proxy_port_lineedit->setText(typedPort);
    QVERIFY(window.proxy_apply_btn->isEnabled());

    // The two signals are connected only now, after loading, so the list holds just what the click
    // on Save emits.
    QStringList order;
    connect(&window, &TorvalineSettings::preferencesChanged, this, [&order] { order << "preferences"; });
    connect(&window, &TorvalineSettings::proxychanged, this, [&order] { order << "proxy"; });
    window.proxy_apply_btn->click();

    // Checks the order and the number at once: each signal comes exactly one time, and
    // preferencesChanged comes before proxychanged.
    QCOMPARE(order, QStringList({"preferences", "proxy"}));
    QCOMPARE(stored(QStringLiteral("proxytype")), QStringLiteral("2"));
    QCOMPARE(stored(QStringLiteral("issystemproxy")), QStringLiteral("false"));
    QCOMPARE(stored(QStringLiteral("NetworkProxy")), QStringLiteral("proxy.example"));
    QCOMPARE(stored(QStringLiteral("NetworkPort")), storedPort);
    QCOMPARE(window.proxy_port_lineedit->text(), storedPort);
    // The manual keys stay absent when a typed address is saved. They get their values when
    // another type is saved, as saveNoProxyKeepsManualTexts() shows.
    QVERIFY(!isStored(QStringLiteral("manualproxy")));
    QVERIFY(!isStored(QStringLiteral("manualport")));
    QCOMPARE(window.update_status_lbl->text(), QStringLiteral("Proxy settings saved"));
    const QNetworkProxy proxy = window.networkManager().proxy();
    QCOMPARE(proxy.type(), QNetworkProxy::HttpProxy);
    QCOMPARE(proxy.hostName(), QStringLiteral("proxy.example"));
    QCOMPARE(int(proxy.port()), proxyPort);
}

// Saving "no proxy" empties the address and port in use, but the manual texts stay in keys of
// their own.
void tst_TorvalineSettings::saveNoProxyKeepsManualTexts()
{
    store(QStringLiteral("NetworkProxy"), QStringLiteral("old.proxy"));
    store(QStringLiteral("NetworkPort"), QStringLiteral("81"));
    store(QStringLiteral("manualproxy"), QStringLiteral("kept.proxy"));
    TorvalineSettings window;
    window.setInitialAutoUpdateSettings();
    window.proxy_noproxy_radiobtn->setChecked(true);
    window.proxy_apply_btn->click();

    QCOMPARE(stored(QStringLiteral("proxytype")), QStringLiteral("0"));
    QCOMPARE(stored(QStringLiteral("NetworkProxy")), QString());
    QCOMPARE(stored(QStringLiteral("NetworkPort")), QString());
    // The address kept earlier survives and is not overwritten by old.proxy. No manual port was
    // stored, so that key gets the field's hint, "Port".
    QCOMPARE(stored(QStringLiteral("manualproxy")), QStringLiteral("kept.proxy"));
    QCOMPARE(stored(QStringLiteral("manualport")), QStringLiteral("Port"));
    QCOMPARE(window.networkManager().proxy().type(), QNetworkProxy::NoProxy);
    QVERIFY(!QNetworkProxyFactory::usesSystemConfiguration());
    QCOMPARE(window.update_status_lbl->text(), QStringLiteral("Proxy settings saved"));
}

// Type 3 without a URL can still be saved. The type stays 3, the missing port becomes 8080 and the
// status says so, while the manager ends up with no proxy.
void tst_TorvalineSettings::saveAutomaticProxyWithoutUrl()
{
    store(QStringLiteral("proxytype"), QStringLiteral("3"));
    TorvalineSettings window;
    window.setInitialAutoUpdateSettings();
    QVERIFY(window.proxy_url_radiobtn->isChecked());
    QCOMPARE(window.proxy_address_url_lineedit->text(), QString());
    window.setFinalNetworkSettings();

    QCOMPARE(stored(QStringLiteral("proxytype")), QStringLiteral("3"));
    QCOMPARE(stored(QStringLiteral("NetworkPort")), QStringLiteral("8080"));
    QCOMPARE(window.update_status_lbl->text(), QStringLiteral("Port set to Default. Proxy settings saved"));
    QCOMPARE(window.networkManager().proxy().type(), QNetworkProxy::NoProxy);
}

// Reset returns to the stored type. If that type is already selected, nothing changes and no
// signal is sent; if it differs, the stored one is selected and proxychanged is emitted once.
void tst_TorvalineSettings::reset_data()
{
    QTest::addColumn<QString>("storedType");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("checkedAfter");
    QTest::addColumn<QString>("status");
    QTest::addColumn<int>("emitted");
    QTest::addColumn<QString>("storedAfter");

    QTest::newRow("stored type already selected") << "1" << "proxy_systemproxy_radiobtn"
                                                  << "proxy_systemproxy_radiobtn"
                                                  << "No prior proxy settings found" << 0 << "1";
    QTest::newRow("stored type differs") << "0" << "proxy_ipaddress_radiobtn" << "proxy_noproxy_radiobtn"
                                         << "Proxy settings reset successful!!" << 1 << "0";
    // An absent type counts as 0 here and is written back as "0". Loading treats the same empty
    // store differently and chooses type 1.
    QTest::newRow("no stored type") << QString() << "proxy_systemproxy_radiobtn" << "proxy_noproxy_radiobtn"
                                    << "Proxy settings reset successful!!" << 1 << "0";
}

void tst_TorvalineSettings::reset()
{
    QFETCH(QString, storedType);
    QFETCH(QString, selected);
    QFETCH(QString, checkedAfter);
    QFETCH(QString, status);
    QFETCH(int, emitted);
    QFETCH(QString, storedAfter);

    // The settings are not loaded on purpose: loading an empty store writes a proxy type, and the
    // row without a stored type would no longer test that case.
    TorvalineSettings window;
    window.findChild<QRadioButton *>(selected)->setChecked(true);
    // Stored only after the selection is made, just before the click, so reset has to read the
    // store at the moment it runs and not rely on what the window saw earlier.
    if (!storedType.isNull())
        store(QStringLiteral("proxytype"), storedType);
    QSignalSpy changed(&window, &TorvalineSettings::proxychanged);
    window.proxy_reset_btn->click();

    QCOMPARE(window.update_status_lbl->text(), status);
    QCOMPARE(changed.count(), emitted);
    QVERIFY(window.findChild<QRadioButton *>(checkedAfter)->isChecked());
    QCOMPARE(stored(QStringLiteral("proxytype")), storedAfter);
}

// Follows one successful test from click to end. The fixture is declared before the window, so it
// is destroyed after it and is there as long as the window is.
void tst_TorvalineSettings::connectsWithoutProxy()
{
    HttpFixture fixture;
    QVERIFY(fixture.listen());
    fixture.setResponse("/", "<html>search</html>");
    TorvalineSettings window;
    window.setTestAddress(fixture.url());
    store(QStringLiteral("proxytype"), QStringLiteral("0"));
    window.setInitialAutoUpdateSettings();
    auto *popup = window.findChild<TorvalineSettingsStatusBar *>();

    window.proxy_testconnection_btn->click();
    // No wait is needed for these checks. The reply can arrive only once the event loop runs, so
    // the window is still in its running state: button renamed, popup shown, other controls
    // locked.
    QCOMPARE(window.update_status_lbl->text(), QStringLiteral("Connecting.."));
    QCOMPARE(window.proxy_testconnection_btn->text(), QStringLiteral("Cancel"));
    QVERIFY(popup->isVisible());
    QVERIFY(!window.proxy_reset_btn->isEnabled());
    QVERIFY(!window.proxy_ipaddress_radiobtn->isEnabled());

    QTRY_COMPARE(window.update_status_lbl->text(), QStringLiteral("Connected"));
    // From here on nothing is awaited. Once the status reads "Connected", the flag must be stored,
    // the temporary page removed and the buttons released.
    QCOMPARE(stored(QStringLiteral("testconnectionverified")), QStringLiteral("1"));
    QVERIFY(!QFile::exists(Platform::dataFolder() + QStringLiteral("test.html")));
    QCOMPARE(window.proxy_testconnection_btn->text(), QStringLiteral("Test"));
    QVERIFY(popup->isHidden());
    QVERIFY(window.proxy_reset_btn->isEnabled());
    QCOMPARE(fixture.requestsFor("/").size(), 1);
}

// One fixture plays both parts: first it is the web server itself, then the proxy that answers for
// another host.
void tst_TorvalineSettings::connectsThroughManualProxy()
{
    HttpFixture proxy;
    QVERIFY(proxy.listen());
    proxy.setResponse("/home", "<html>search</html>");
    store(QStringLiteral("proxytype"), QStringLiteral("0"));
    TorvalineSettings window;
    window.setTestAddress(proxy.url(QStringLiteral("/home")));
    window.setInitialAutoUpdateSettings();
    window.proxy_ipaddress_radiobtn->setChecked(true);
    // Without an address the test goes straight to the local page.
    window.proxy_address_lineedit->setText(QString());
    window.proxy_port_lineedit->setText(QStringLiteral("Port"));
    window.testConnectionForProxy();
    // The hint in the port field is replaced by 8080 even though, without an address, no proxy is
    // used.
    QCOMPARE(window.proxy_port_lineedit->text(), QStringLiteral("8080"));
    QTRY_COMPARE(window.update_status_lbl->text(), QStringLiteral("Connected"));
    // Forgets the direct request of the first part, so that the count of 1 below belongs to the
    // request through the proxy.
    proxy.clearRequests();

    // The form's proxy is tested, not the saved one.
    window.setTestAddress(QUrl(QStringLiteral("http://search.test/home")));
    window.proxy_address_lineedit->setText(QStringLiteral("127.0.0.1"));
    window.proxy_port_lineedit->setText(QString::number(proxy.port()));
    window.testConnectionForProxy();
    QCOMPARE(window.update_status_lbl->text(), QStringLiteral("Connecting.."));
    QTRY_COMPARE(window.update_status_lbl->text(), QStringLiteral("Connected"));
    QCOMPARE(proxy.requests().size(), 1);
    // A client sends the full URL in its request line only when it talks to a proxy; to the server
    // itself it sends just the path. Together with a host name that is not this machine, this
    // proves that the form's proxy was used.
    QVERIFY(proxy.requests().at(0).absoluteForm);
    // Afterwards the stored choice, no proxy, is in force again.
    QCOMPARE(window.networkManager().proxy().type(), QNetworkProxy::NoProxy);
}

// The form holds a proxy that refuses connections while the store holds another. The test must
// fail with a message and then put the stored proxy back into the manager.
void tst_TorvalineSettings::unreachableProxyShowsErrorAndRestores()
{
    store(QStringLiteral("proxytype"), QStringLiteral("2"));
    store(QStringLiteral("issystemproxy"), QStringLiteral("false"));
    store(QStringLiteral("NetworkProxy"), QStringLiteral("saved.proxy"));
    store(QStringLiteral("NetworkPort"), QStringLiteral("3128"));
    TorvalineSettings window;
    window.setTestAddress(QUrl(QStringLiteral("http://search.test/")));
    window.setInitialAutoUpdateSettings();
    window.proxy_address_lineedit->setText(QStringLiteral("127.0.0.1"));
    window.proxy_port_lineedit->setText(QString::number(closedPort()));

    window.testConnectionForProxy();
    // The end is recognised by the button because the wording of the network error is not fixed.
    // The checks below only demand some text that is neither success nor progress.
    QTRY_COMPARE(window.proxy_testconnection_btn->text(), QStringLiteral("Test"));
    const QString status = window.update_status_lbl->text();
    QVERIFY2(status != QStringLiteral("Connected") && status != QStringLiteral("Connecting.."), qPrintable(status));
    QVERIFY(!status.isEmpty());
    QVERIFY(!isStored(QStringLiteral("testconnectionverified")));
    const QNetworkProxy restored = window.networkManager().proxy();
    QCOMPARE(restored.type(), QNetworkProxy::HttpProxy);
    QCOMPARE(restored.hostName(), QStringLiteral("saved.proxy"));
    QCOMPARE(restored.port(), quint16(3128));
}

void tst_TorvalineSettings::cancelRunningTest_data()
{
    QTest::addColumn<int>("how");
    QTest::newRow("Test pressed again") << 0;
    QTest::newRow("Cancel in the popup") << 1;
    QTest::newRow("Escape in the popup") << 2;
}

// All three ways to cancel must leave the window in the same state: popup hidden, button back to
// "Test" and the other buttons usable.
void tst_TorvalineSettings::cancelRunningTest()
{
    QFETCH(int, how);
    // Accepts the connection and never answers.
    QTcpServer silent;
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    store(QStringLiteral("proxytype"), QStringLiteral("0"));
    TorvalineSettings window;
    window.setTestAddress(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(silent.serverPort())));
    window.setInitialAutoUpdateSettings();
    auto *popup = window.findChild<TorvalineSettingsStatusBar *>();

    // The spy is set up before the click so that the connection cannot be missed.
    QSignalSpy connected(&silent, &QTcpServer::newConnection);
    window.proxy_testconnection_btn->click();
    QVERIFY(popup->isVisible());
    // Unlike Reset, this button has to stay enabled during a test, since it now serves as Cancel.
    QVERIFY(window.proxy_testconnection_btn->isEnabled());
    // Cancelling only after the server has seen the connection makes sure that a request really
    // under way is aborted.
    QVERIFY(connected.wait());
    if (how == 0)
        window.proxy_testconnection_btn->click();
    else if (how == 1)
        popup->testconnection_cancel_btn->click();
    else
        QTest::keyClick(popup, Qt::Key_Escape);

    // The form is released at once by the cancel itself, so these checks do not wait. The status
    // text may follow later and is therefore awaited below.
    QVERIFY(popup->isHidden());
    QCOMPARE(window.proxy_testconnection_btn->text(), QStringLiteral("Test"));
    QVERIFY(window.proxy_reset_btn->isEnabled());
    QVERIFY(window.proxy_apply_btn->isEnabled());
    // The aborted request counts as a failed test.
    QTRY_COMPARE(window.update_status_lbl->text(), QStringLiteral("Operation canceled"));
    QVERIFY(!isStored(QStringLiteral("testconnectionverified")));
}

void tst_TorvalineSettings::configurationDownload()
{
    HttpFixture fixture;
    QVERIFY(fixture.listen());
    // With 70000 filler bytes the body is longer than 64 KiB but far below the 1 MB limit for a
    // configuration. Comparing the whole file catches a lost or doubled piece.
    const QByteArray body = "<widget xmlns=\"http://www.w3.org/ns/widgets\">" + QByteArray(70000, 'x') + "</widget>";
    fixture.setResponse("/app/config.xml", body, "text/xml");
    TorvalineSettings window;
    QSignalSpy ready(&window, &TorvalineSettings::veskConfigFileReady);

    window.downloadVeskConfigXML(fixture.url(QStringLiteral("/app/config.xml")).toString());
    QVERIFY(ready.wait());
    const QString path = Platform::dataFolder() + QStringLiteral("config.xml");
    QCOMPARE(ready.count(), 1);
    // The signal carries the full path of the file. By the time it is seen, the file must already
    // be complete, as it is opened right away.
    QCOMPARE(ready.at(0).at(0).toString(), path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), body);
}

void tst_TorvalineSettings::failedConfigurationDownload()
{
    HttpFixture fixture;
    QVERIFY(fixture.listen());
    // The settings are not loaded here, so the status label starts empty. The text that loading
    // sets would end the wait below before the download had failed.
    TorvalineSettings window;
    QSignalSpy ready(&window, &TorvalineSettings::veskConfigFileReady);

    window.downloadVeskConfigXML(fixture.url(QStringLiteral("/missing.xml")).toString());
    QTRY_VERIFY(!window.update_status_lbl->text().isEmpty());
    QVERIFY(window.update_status_lbl->text().contains(QStringLiteral("Not Found")));
    QCOMPARE(ready.count(), 0);
    // init() has removed any earlier file, so a file found here could only come from the failed
    // download.
    QVERIFY(!QFile::exists(Platform::dataFolder() + QStringLiteral("config.xml")));
}

void tst_TorvalineSettings::unwritableTestFileEndsTheTest()
{
    HttpFixture fixture;
    QVERIFY(fixture.listen());
    fixture.setResponse("/", "<html>search</html>");
    fixture.setResponse("/config.xml", "<widget/>", "text/xml");
    // A folder where the response would go: it can't be replaced by a file.
    const QString blocked = Platform::dataFolder() + QStringLiteral("test.html");
    QVERIFY(QDir().mkpath(blocked));
    store(QStringLiteral("proxytype"), QStringLiteral("0"));
    TorvalineSettings window;
    window.setTestAddress(fixture.url());
    window.setInitialAutoUpdateSettings();

    // The server answers correctly, so the only obstacle is the file. The test must still end with
    // a message and give the button back instead of staying in its running state.
    window.testConnectionForProxy();
    QTRY_COMPARE(window.update_status_lbl->text(), QStringLiteral("Unable to test the connection."));
    QCOMPARE(window.proxy_testconnection_btn->text(), QStringLiteral("Test"));

    // The test is over: a configuration fetched next is not taken for it.
    QSignalSpy ready(&window, &TorvalineSettings::veskConfigFileReady);
    window.downloadVeskConfigXML(fixture.url(QStringLiteral("/config.xml")).toString());
    QVERIFY(ready.wait());
    QCOMPARE(ready.at(0).at(0).toString(), Platform::dataFolder() + QStringLiteral("config.xml"));
    // init() does not remove this folder, and the next test needs the path for its own response.
    // rmdir() works only on an empty folder, so it also shows that nothing was put inside.
    QVERIFY(QDir().rmdir(blocked));
}

void tst_TorvalineSettings::testAndDownloadAtOnce()
{
    // A connection test and a configuration download run together: each
    // reply goes where it belongs, whichever comes first.
    HttpFixture fixture;
    QVERIFY(fixture.listen());
    fixture.setResponse("/", "<html>search</html>");
    fixture.setResponse("/config.xml", "<widget/>", "text/xml");
    store(QStringLiteral("proxytype"), QStringLiteral("0"));
    TorvalineSettings window;
    window.setTestAddress(fixture.url());
    window.setInitialAutoUpdateSettings();
    QSignalSpy ready(&window, &TorvalineSettings::veskConfigFileReady);

    // Both requests are started before the event loop runs again, so neither is finished when the
    // other begins.
    window.testConnectionForProxy();
    window.downloadVeskConfigXML(fixture.url(QStringLiteral("/config.xml")).toString());
    QTRY_COMPARE(window.update_status_lbl->text(), QStringLiteral("Connected"));
    QTRY_COMPARE(ready.count(), 1);
    const QString path = Platform::dataFolder() + QStringLiteral("config.xml");
    QCOMPARE(ready.at(0).at(0).toString(), path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The file must hold the configuration and not the page fetched by the connection test.
    QCOMPARE(file.readAll(), QByteArray("<widget/>"));
    QCOMPARE(window.proxy_testconnection_btn->text(), QStringLiteral("Test"));
    QCOMPARE(stored(QStringLiteral("testconnectionverified")), QStringLiteral("1"));
}

void tst_TorvalineSettings::endlessAnswersAreStopped_data()
{
    QTest::addColumn<bool>("configuration");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("status");

    // The limits differ: a configuration may have 1 MB, the page of a connection test 2 MB. The
    // messages are compared word for word, so a changed limit has to be changed here too.
    QTest::newRow("configuration, endless body") << true << int(StreamingServer::Mode::Chunked)
                                                 << QStringLiteral("The answer is larger than 1.00MB.");
    // The length is announced at the start of the answer, so it can be refused without reading up
    // to the limit.
    QTest::newRow("configuration, 400 MB declared") << true << int(StreamingServer::Mode::DeclaredLength)
                                                    << QStringLiteral("The answer is larger than 1.00MB.");
    QTest::newRow("connection test, endless body") << false << int(StreamingServer::Mode::Chunked)
                                                   << QStringLiteral("The answer is larger than 2.00MB.");
    // Bytes keep coming, so a limit on silence alone would not end this test. The time is counted
    // for the whole answer, and the 1.5 seconds are the 1500 ms set in the test below.
    QTest::newRow("connection test, a byte now and then") << false << int(StreamingServer::Mode::Trickle)
                                                          << QStringLiteral("No complete answer within 1.5 seconds.");
}

void tst_TorvalineSettings::endlessAnswersAreStopped()
{
    QFETCH(bool, configuration);
    QFETCH(int, mode);
    QFETCH(QString, status);

    // The braces matter: with round brackets the compiler would read this line as the declaration
    // of a function with a parameter named mode.
    StreamingServer server{StreamingServer::Mode(mode)};
    QVERIFY(server.listen());
    store(QStringLiteral("proxytype"), QStringLiteral("0"));
    TorvalineSettings window;
    window.setTestAddress(server.url());
    window.setTestTimeout(1500);
    window.setInitialAutoUpdateSettings();
    QSignalSpy ready(&window, &TorvalineSettings::veskConfigFileReady);

    // Measured after the window and the server exist, so that their own memory does not count
    // towards the growth.
    const qint64 before = residentBytes();
    QElapsedTimer clock;
    clock.start();
    if (configuration)
        window.downloadVeskConfigXML(server.url(QStringLiteral("/app/config.xml")).toString());
    else
        window.testConnectionForProxy();
    qint64 peak = before;
    // Runs again and again while qWaitFor() waits, and takes a memory sample each time. The peak
    // is thus the highest sample, not an exact maximum.
    const auto stopped = [&] {
        peak = qMax(peak, residentBytes());
        return window.update_status_lbl->text() == status;
    };
    QVERIFY2(QTest::qWaitFor(stopped, 20000), qPrintable(window.update_status_lbl->text()));
    qInfo("memory grew %.1f MB (peak), stopped after %lld ms, server sent %lld bytes", (peak - before) / 1048576.0,
          clock.elapsed(), server.bytesSent());
    // 24 MB leaves room for buffers and normal growth above the limits of 1 and 2 MB, but is far
    // less than the 400 MB one of the answers declares.
    QVERIFY2(peak - before < 24 * 1024 * 1024, "the answer was held in memory");
    QCOMPARE(ready.count(), 0);
    // Nothing of the answer is left in the data folder.
    const QStringList left = QDir(Platform::dataFolder())
                                 .entryList({QStringLiteral("config.xml*"), QStringLiteral("test.html*")},
                                            QDir::Files | QDir::Hidden);
    // The patterns end in a star, so files with an added suffix, such as a partly written
    // temporary one, are found as well. The message lists what was left.
    QVERIFY2(left.isEmpty(), qPrintable(left.join(QLatin1Char(' '))));
    QCOMPARE(window.proxy_testconnection_btn->text(), QStringLiteral("Test"));
    QVERIFY(!isStored(QStringLiteral("testconnectionverified")));
    // The server learns of the closed connection through the event loop, so this is awaited.
    QTRY_VERIFY(server.allClosed());
}

void tst_TorvalineSettings::compressedAnswersAreNotInflated_data()
{
    QTest::addColumn<QByteArray>("encoding");
    QTest::addColumn<bool>("chunked");
    // The encoding is wrapped in QByteArray because a bare literal would enter the table as a
    // QString and not fit the column's type.
    QTest::newRow("gzip with its length") << QByteArray("gzip") << false;
    QTest::newRow("deflate with its length") << QByteArray("deflate") << false;
    QTest::newRow("gzip chunked") << QByteArray("gzip") << true;
}

void tst_TorvalineSettings::compressedAnswersAreNotInflated()
{
    QFETCH(QByteArray, encoding);
    QFETCH(bool, chunked);

    // Just under the 1 MiB the configuration may have, about 1 GB inflated.
    const QByteArray body = compressedZeros(encoding, 1000);
    // The compressed body must stay within the size limit. Otherwise the answer would be refused
    // for its length and the test would say nothing about compression.
    QVERIFY2(body.size() <= 1024 * 1024, QByteArray::number(body.size()).constData());
    const QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nContent-Encoding: " + encoding + "\r\n";
    // In the chunked form the body is one chunk, its size written in hexadecimal as HTTP requires,
    // followed by the empty chunk that ends the answer. Otherwise the decimal Content-Length does
    // the job.
    RawAnswerServer server(chunked ? head + "Transfer-Encoding: chunked\r\n\r\n"
                                         + QByteArray::number(body.size(), 16) + "\r\n" + body + "\r\n0\r\n\r\n"
                                   : head + "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n"
                                         + body);
    QVERIFY(server.listen());
    const QString path = Platform::dataFolder() + QStringLiteral("config.xml");
    QVERIFY(storeConfig(path));
    TorvalineSettings window;
    QSignalSpy ready(&window, &TorvalineSettings::veskConfigFileReady);
    // veskConfigDownloadEnded also comes after a refused download, when veskConfigFileReady does
    // not. It gives the test something to wait for.
    QSignalSpy ended(&window, &TorvalineSettings::veskConfigDownloadEnded);

    // Taken after the body has been built, with the peak reset, so the peak read later covers the
    // download and not the preparation.
    const qint64 before = residentAfterPeakReset();
    window.downloadVeskConfigXML(server.url(QStringLiteral("/app/config.xml")).toString());
    QVERIFY(ended.wait(60000));
    const qint64 peak = peakResidentBytes();
    qInfo("resident before %.1f MB, peak during the download %.1f MB", before / 1048576.0, peak / 1048576.0);
    // Inflating the body would need about 1 GB, far beyond these 64 MB, while holding the
    // compressed megabyte stays well below them.
    QVERIFY2(peak - before < 64 * 1024 * 1024, "the answer was inflated in memory");
    // Asked for as it is, and refused as it came.
    QVERIFY2(server.request().contains("Accept-Encoding: identity\r\n"), server.request().constData());
    QCOMPARE(window.update_status_lbl->text(),
             QStringLiteral("The answer is compressed (%1), which is not accepted.").arg(QString::fromLatin1(encoding)));
    QCOMPARE(ready.count(), 0);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The refused answer must leave the earlier file byte for byte as it was.
    QCOMPARE(file.readAll(), kStoredConfig);
}

void tst_TorvalineSettings::onlyAWholeConfigurationReplacesTheStoredOne_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("status");

    // A complete and acceptable configuration. The redirect rows send it as their body, so they
    // can be refused only for their status, not for their content.
    const QByteArray widget = "<widget xmlns=\"http://www.w3.org/ns/widgets\"><name>Planted</name></widget>";
    const QByteArray length = "Content-Length: " + QByteArray::number(widget.size()) + "\r\n\r\n";
    QTest::newRow("302 to file:") << "HTTP/1.1 302 Found\r\nLocation: file:///etc/hostname\r\n" + length + widget
                                  << "The server answered 302 Found instead of sending the configuration.";
    // Followed, this redirect would lead back to itself without end. The expected text shows that
    // the first answer already ends the download.
    QTest::newRow("302 to itself") << "HTTP/1.1 302 Found\r\nLocation: /app/config.xml\r\n" + length + widget
                                   << "The server answered 302 Found instead of sending the configuration.";
    QTest::newRow("302 without Location") << "HTTP/1.1 302 Found\r\n" + length + widget
                                          << "The server answered 302 Found instead of sending the configuration.";
    QTest::newRow("204") << QByteArray("HTTP/1.1 204 No Content\r\n\r\n")
                         << "The server answered 204 No Content instead of sending the configuration.";
    QTest::newRow("empty 200") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n")
                               << "The answer is empty.";
    // The size is 8 followed by fifteen zeros in hexadecimal, which is 2^63, one more than a
    // signed 64-bit number can hold. An empty status means that any message will do.
    QTest::newRow("chunk size of 2^63")
        << "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n8000000000000000\r\n" + widget + "\r\n0\r\n\r\n"
        << "";
    // 500 bytes are announced but only 30 follow, so the connection ends in the middle of the body
    // and the part received must not be kept.
    QTest::newRow("cut short") << "HTTP/1.1 200 OK\r\nContent-Length: 500\r\n\r\n" + widget.left(30) << "";
    // This page arrives whole, with 25 characters and a line end making the declared 27 bytes. It
    // is refused for its root element alone.
    QTest::newRow("a page, not a configuration")
        << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 27\r\n\r\n<html><p>hello</p></html>\r\n")
        << "It is no widget configuration: its root is \"html\".";
    QTest::newRow("broken markup") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 22\r\n\r\n<widget><name></widget>")
                                   << "";
}

void tst_TorvalineSettings::onlyAWholeConfigurationReplacesTheStoredOne()
{
    QFETCH(QByteArray, answer);
    QFETCH(QString, status);

    RawAnswerServer server(answer);
    QVERIFY(server.listen());
    const QString path = Platform::dataFolder() + QStringLiteral("config.xml");
    // The file is put in place before the download, so that the last comparison can show whether a
    // refused answer touched it.
    QVERIFY(storeConfig(path));
    TorvalineSettings window;
    QSignalSpy ready(&window, &TorvalineSettings::veskConfigFileReady);
    QSignalSpy ended(&window, &TorvalineSettings::veskConfigDownloadEnded);

    window.downloadVeskConfigXML(server.url(QStringLiteral("/app/config.xml")).toString());
    // Waiting for the end first gives the next check its meaning: before the download is over, the
    // count of ready signals would be 0 in any case.
    QVERIFY(ended.wait(60000));
    QCOMPARE(ready.count(), 0);
    // Why is said; where the network's own words say it, any text does.
    if (status.isEmpty())
        QVERIFY(!window.update_status_lbl->text().isEmpty());
    else
        QCOMPARE(window.update_status_lbl->text(), status);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), kStoredConfig);
}

// Creates the application object that widgets need and runs the slots. The .moc include after it
// belongs to the class above: a Q_OBJECT class defined in a source file needs its generated code
// included there, or the program does not link.
QTEST_MAIN(tst_TorvalineSettings)
#include "tst_torvalinesettings.moc"
