/*
 * Runs whole control panels against a private copy of the program's folder and checks what they
 * open, refuse, enable and show. A test builds a panel from a start-up record, drives it through
 * buttons, keys, debugger signals or messages of a later instance, and reads the outcome from the
 * panel and the shared managers. ScriptedDialogs records the message boxes and gives prepared
 * answers, so nothing waits for a user. The managers and the settings window are singletons that
 * outlive a panel, so tests set the state they depend on and several put it back. A quit request
 * left by a panel is used up after each test.
 */
#include "tests/common/DebugWebApp.h"
#include "tests/workbench/DemoWebApp.h"
#include "core/Constants.h"
#include "core/Platform.h"
#include "widgets/ScriptedDialogs.h"
#include "core/SettingsValue.h"
#include "core/StartupParameters.h"
#include "core/StorageManager.h"
#include "core/TorvalineDeviceEngine.h"
#include "phone/PhoneChrome.h"
#include "phone/PhoneUi.h"
#include "device/TorvalineDeviceUi.h"
#include "engine/debugger/DebugAgent.h"
#include "runtime/BrinWidgetManager.h"
#include "runtime/MapLocation.h"
#include "runtime/TestConnection.h"
#include "runtime/VeskNetworkAccessManager.h"
#include "views/CheckboxMessageWindow.h"
#include "workbench/ChannelWrapper.h"
#include "workbench/ParentInspector.h"
#include "workbench/WebInspector.h"
#include "workbench/TorvalineControlPanel.h"
#include "workbench/TorvalineSettings.h"

#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QInputDialog>
#include <QNetworkProxy>
#include <QScreen>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

namespace {

// A record whose debug servers take any free port.
StartupParameters *freshRecord()
{
    // The record is handed to a panel and no test deletes it. Free ports matter because two panels
    // can be alive at once, as in reloadPromptFollowsSettings, and fixed ports would clash.
    auto *record = new StartupParameters;
    record->httpPort = 0;
    record->chromePort = 0;
    return record;
}

StartupParameters *commandLineRecord(const QString &path)
{
    StartupParameters *record = freshRecord();
    record->fromCommandLine = true;
    record->webAppPath = path;
    return record;
}

// A widget type whose runtime switches the keyboard and location tools off.
const char *const kTabTestWidget =
    "    <widget type=\"Tab Test\">\n"
    "        <platform name=\"Tab Platform\" useragent=\"TabTest/1.0\">\n"
    "            <api label=\"3.0\" apifoldername=\"vesk\" datafoldername=\"vesk\" events=\"true\"\n"
    "                 disablecontroltabs=\"keyboardTab,locationTab\" launchUrl=\"\" bypasscbrin=\"false\"\n"
    "                 filesystemservice=\"false\">\n"
    "                <resolution>\n"
    "                    <option istouchDevice=\"true\" landscape=\"false\" portrait=\"true\" homescreen=\"false\"\n"
    "                            skin=\"\" devices=\"Tab Phone\" deviceurl=\"\" touchDeviceurl=\"\">240x320</option>\n"
    "                </resolution>\n"
    "            </api>\n"
    "        </platform>\n"
    "    </widget>\n";

// Records the key presses that reach it.
class KeyRecorder : public QWidget
{
public:
    // Keys that came through to the widget. A key taken as a shortcut does not get here, so its
    // absence is the sign that it was consumed. QTest also sends a press of the modifier key
    // itself, so tests look for their own key and not for an empty list.
    QList<int> keys;

protected:
    // The base class is not called, as it would ignore the event and let it travel on.
    void keyPressEvent(QKeyEvent *event) override { keys << event->key(); }
};

void makeWebAppCurrent(const QString &widgetType, const QString &platform, const QString &version)
{
    // Describes an app to the manager through its setters instead of opening one from a folder.
    // The panel's buttons have to be brought up to date afterwards, which the callers do through
    // controlPanelButtonsDisplayDisable or resetToolbar.
    BrinWidgetManager *manager = BrinWidgetManager::instance();
    manager->setDefaultPageOpened(false);
    manager->setWidgetType(widgetType);
    manager->setPlatform(platform);
    manager->setBrinVersion(version);
}

} // namespace

class tst_TorvalineControlPanel : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this once before the first test, while init and cleanup run around each test
    // function and each of its data rows.
    void initTestCase();
    void init();
    void cleanup();
    void opensDefaultPageWithoutCommandLine();
    void opensCommandLineWebApp();
    void failedCommandLineOpenFailsConstruction();
    void missingConfigurationFailsConstruction();
    void laterInstanceOpensItsWebApp();
    void unreadableMessageIsIgnored_data();
    void unreadableMessageIsIgnored();
    void messageRefusedWhileDialogIsOpen();
    void messageWithDebugOpensAndShowsInspector();
    void messageRefusedWhileDebugging();
    void ideOpenRefusedWhileDialogIsOpen();
    void openDialogStartsInLastFolder();
    void settingsWindowOutlivesThePanel();
    void buttonStates_data();
    void buttonStates();
    void defaultPageDisablesTools();
    void shortcuts_data();
    void shortcuts();
    void helpOpensDocumentation();
    void dragStaysBelowTheTop();
    void closingQuitsTheApplication();
    void changePrompts_data();
    void changePrompts();
    void changesWhileOpeningWait();
    void changesOfferedOnActivation();
    void reloadPromptFollowsSettings();
    void rememberedReloadAnswer();
    void listTabs_data();
    void listTabs();
    void pauseOfAFramedBackendDisablesThePanel();
    void launchTab_data();
    void launchTab();
    void remoteDebuggingSession();
    void inspectorToggles();
    void ideChannelStartsOncePerPort();
    void missingDefaultPageClosesThePhone();
    void reloadKeysNeedThePhone();
    void locationWindowIsMadeOnce();
    void savedProxyReachesThePages();
    void mapPageOpensTheSettings();
    void deviceFormToggles();

private:
    // Holds the program folder and the web apps the tests write, in subfolders named for their
    // test, and is removed with the test object.
    QTemporaryDir m_dir;
    // Filled by initTestCase. Two tests point Platform at another folder, and init returns to this
    // one.
    QString m_programFolder;
};

// Takes the URLs the desktop would open in its browser.
class UrlCatcher : public QObject
{
    Q_OBJECT

public:
    // Collected in call order, so a test can count how often the documentation was asked for.
    QList<QUrl> urls;

public slots:
    // Has to stay a slot taking a QUrl, since QDesktopServices finds it by the name given to
    // setUrlHandler.
    void openUrl(const QUrl &url) { urls << url; }
};

void tst_TorvalineControlPanel::initTestCase()
{
    // The program's files, with one more widget type and no keyboard script.
    const QString source = qEnvironmentVariable("KORDANE_SOURCE_DIR") + QStringLiteral("/resources/files");
    m_programFolder = m_dir.filePath(QStringLiteral("program"));
    QVERIFY(QDir().mkpath(m_programFolder));
    for (const QString &entry : QDir(source).entryList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
        // The settings file is written below with an addition, so a link would stand in its way.
        // With no keyboard script in the folder, the Ctrl+K row of shortcuts gets a dialog titled
        // Warning instead of a started keyboard.
        if (entry == QLatin1String("settings.xml") || entry == QLatin1String("launchKeyboard.sh"))
            continue;
        // Links are enough for files that are only read, and a linked folder brings its whole
        // content along.
        QVERIFY(QFile::link(source + QLatin1Char('/') + entry, m_programFolder + QLatin1Char('/') + entry));
    }
    QFile original(source + QStringLiteral("/settings.xml"));
    QVERIFY(original.open(QIODevice::ReadOnly));
    QByteArray settings = original.readAll();
    // The new widget type goes in just before the closing tag, so it becomes the last child of the
    // root element and the existing types keep their places.
    settings.replace("</settings>", QByteArray(kTabTestWidget) + "</settings>");
    QFile copy(m_programFolder + QStringLiteral("/settings.xml"));
    QVERIFY(copy.open(QIODevice::WriteOnly));
    // The file is closed, and so flushed, when the function returns, before the first panel reads
    // it.
    copy.write(settings);
}

void tst_TorvalineControlPanel::init()
{
    // Runs before every test because missingConfigurationFailsConstruction and
    // missingDefaultPageClosesThePhone leave Platform pointing elsewhere.
    Platform::setProgramFolder(m_programFolder);
}

void tst_TorvalineControlPanel::cleanup()
{
    // A panel that fails or closes asks the application to quit; with no
    // loop running, that request would end every later modal loop at once.
    // A turn of the application's own loop takes it.
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    // Returns even if no quit is waiting, because the timer queued above ends the loop itself.
    // Queued after this call, it would come too late.
    QCoreApplication::exec();
}

void tst_TorvalineControlPanel::opensDefaultPageWithoutCommandLine()
{
    // Declared before the panel so that dialogs raised during construction are already caught, and
    // destroyed after it, so that those of the destructor are too.
    ScriptedDialogs dialogs;
    TorvalineControlPanel panel(freshRecord());
    QVERIFY(panel.isConstructed());
    QVERIFY(dialogs.requests().isEmpty());
    QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("Kordane"));
    QCOMPARE(QCoreApplication::organizationName(), QStringLiteral("Orvel"));
    QVERIFY(BrinWidgetManager::instance()->isDefaultPageOpened());
    // The default page is a web app like the others, with its own manifest in the program folder,
    // so the manager has a manifest path even when the user opened nothing.
    QVERIFY(BrinWidgetManager::instance()->manifestPath().endsWith(QStringLiteral("RecentFiles/config.xml")));
}

void tst_TorvalineControlPanel::opensCommandLineWebApp()
{
    ScriptedDialogs dialogs;
    const QString config = writeDemoWebApp(m_dir.filePath(QStringLiteral("cmdline")));
    TorvalineControlPanel panel(commandLineRecord(config));
    QVERIFY(panel.isConstructed());
    QVERIFY(dialogs.requests().isEmpty());
    BrinWidgetManager *manager = BrinWidgetManager::instance();
    QVERIFY(!manager->isDefaultPageOpened());
    // The manager keeps the path the user gave, while the app's pages are looked up under the
    // install path.
    QCOMPARE(manager->manifestPath(), config);
    QVERIFY(QFile::exists(BrinWidgetManager::installPath() + QStringLiteral("/index.html")));
}

void tst_TorvalineControlPanel::failedCommandLineOpenFailsConstruction()
{
    ScriptedDialogs dialogs;
    // The folder is never written, so the open has to fail. A constructor cannot return a result,
    // so isConstructed carries it, and the user gets exactly one message.
    TorvalineControlPanel panel(commandLineRecord(m_dir.filePath(QStringLiteral("missing/config.xml"))));
    QVERIFY(!panel.isConstructed());
    QCOMPARE(dialogs.requests().size(), 1);
    QCOMPARE(dialogs.requests().at(0).title, QStringLiteral("Error"));
    QCOMPARE(dialogs.requests().at(0).text, QStringLiteral("Invalid Web App"));
}

void tst_TorvalineControlPanel::missingConfigurationFailsConstruction()
{
    // This folder is never created, so there is no settings.xml to read from it.
    Platform::setProgramFolder(m_dir.filePath(QStringLiteral("emptyProgram")));
    ScriptedDialogs dialogs;
    TorvalineControlPanel panel(freshRecord());
    QVERIFY(!panel.isConstructed());
    QCOMPARE(dialogs.requests().size(), 1);
    QCOMPARE(dialogs.requests().at(0).title, QStringLiteral("Configuration Settings"));
    // Only the start is compared, since the rest is the reason for the failure and depends on how
    // the reading went wrong.
    QVERIFY2(dialogs.requests().at(0).text.startsWith(QStringLiteral("Configuration failed\nError: ")),
             qPrintable(dialogs.requests().at(0).text));
}

void tst_TorvalineControlPanel::laterInstanceOpensItsWebApp()
{
    ScriptedDialogs dialogs;
    TorvalineControlPanel panel(freshRecord());
    QVERIFY(panel.isConstructed());

    const QString config = writeDemoWebApp(m_dir.filePath(QStringLiteral("second")));
    StartupParameters sent;
    QString error;
    // The record is parsed from arguments as a second start of the program would do it, then sent
    // as text, which covers parser, serializer and receiver in one pass.
    QVERIFY(applyCommandLine({"kordane", "-f", config, "-port", "4100"}, sent, error));
    panel.requests().handOver(serializeStartupParameters(sent));

    QVERIFY(dialogs.requests().isEmpty());
    QCOMPARE(BrinWidgetManager::instance()->manifestPath(), config);
    // Comparing the serialized forms covers the fields that travel, here the path and port 4100,
    // and shows that the panel took over the whole record of the later instance.
    QCOMPARE(serializeStartupParameters(panel.startupParameters()), serializeStartupParameters(sent));
}

void tst_TorvalineControlPanel::unreadableMessageIsIgnored_data()
{
    QTest::addColumn<QString>("message");

    QTest::newRow("garbage") << QStringLiteral("hello");
    // Commas separate the fields. This path brings one of its own, so the text splits into 15
    // fields where the row below has 14.
    QTest::newRow("comma in the path") << QStringLiteral("1,/a,b/config.xml,-1,0,-1,-1,-1,-1,-1,0,0,,0,-1");
    QTest::newRow("port that is no number") << QStringLiteral("1,/x/config.xml,-1,0,-1,-1,-1,-1,-1,0,0,,0,port");
}

void tst_TorvalineControlPanel::unreadableMessageIsIgnored()
{
    QFETCH(QString, message);

    ScriptedDialogs dialogs;
    TorvalineControlPanel panel(freshRecord());
    // Manifest and record are taken before the message, so that the checks can show that neither
    // was touched by it.
    const QString manifest = BrinWidgetManager::instance()->manifestPath();
    const QString record = serializeStartupParameters(panel.startupParameters());
    // The later instance is told, and ends with a failure.
    QCOMPARE(panel.laterInstanceRefusal(message), QStringLiteral("The request cannot be read."));
    panel.requests().handOver(message);
    QCOMPARE(serializeStartupParameters(panel.startupParameters()), record);
    QCOMPARE(BrinWidgetManager::instance()->manifestPath(), manifest);
    // Asking for the refusal and handing the message over are two steps, yet one dialog appears:
    // the question itself stays silent and its text goes back to the later instance.
    QCOMPARE(dialogs.requests().size(), 1);
    QCOMPARE(dialogs.requests().at(0).text, QStringLiteral("The request cannot be read."));
}

void tst_TorvalineControlPanel::messageRefusedWhileDialogIsOpen()
{
    ScriptedDialogs dialogs;
    TorvalineControlPanel panel(freshRecord());
    const QString manifest = BrinWidgetManager::instance()->manifestPath();

    QInputDialog input;
    // Shown with show and not exec, so the dialog blocks the application's windows while the test
    // code keeps running.
    input.setWindowModality(Qt::ApplicationModal);
    input.show();
    // A window may need a few turns of the event loop to come up, and the refusal depends on there
    // being an active modal widget.
    QTRY_COMPARE(QApplication::activeModalWidget(), &input);

    StartupParameters sent;
    sent.fromCommandLine = true;
    sent.webAppPath = writeDemoWebApp(m_dir.filePath(QStringLiteral("refused")));
    QCOMPARE(panel.laterInstanceRefusal(serializeStartupParameters(sent)),
             QStringLiteral("Unable to open a new web app while the current web app has an open dialog. "
                            "Please close the dialog and try again."));
    panel.requests().handOver(serializeStartupParameters(sent));

    QCOMPARE(dialogs.requests().size(), 1);
    QCOMPARE(dialogs.requests().at(0).text,
             QStringLiteral("Unable to open a new web app while the current web app has an open dialog. "
                            "Please close the dialog and try again."));
    QCOMPARE(BrinWidgetManager::instance()->manifestPath(), manifest);
    // The flag was true in the record sent, so a false here shows that a refused record does not
    // replace the panel's own.
    QVERIFY(!panel.startupParameters().fromCommandLine);
}

void tst_TorvalineControlPanel::messageWithDebugOpensAndShowsInspector()
{
    ScriptedDialogs dialogs;
    TorvalineControlPanel panel(freshRecord());
    // Asking for the inspector does not show it, so the visibility checked at the end comes from
    // the debug flag in the message.
    QVERIFY(!panel.inspectorWindow()->isVisible());

    StartupParameters sent;
    sent.fromCommandLine = true;
    sent.webAppPath = writeDemoWebApp(m_dir.filePath(QStringLiteral("debugged")));
    sent.debug = true;
    panel.requests().handOver(serializeStartupParameters(sent));

    QVERIFY(dialogs.requests().isEmpty());
    QCOMPARE(BrinWidgetManager::instance()->manifestPath(), sent.webAppPath);
    QVERIFY(panel.inspectorWindow()->isVisible());
    // The opening state has to be gone once the request is done, because change prompts are held
    // back while it is set.
    QVERIFY(!panel.isOpening());
}

void tst_TorvalineControlPanel::messageRefusedWhileDebugging()
{
    ScriptedDialogs dialogs;
    TorvalineControlPanel panel(freshRecord());
    const QString manifest = BrinWidgetManager::instance()->manifestPath();
    // Puts the inspector into the connected state directly, without a real session, as that state
    // is what the refusal rests on.
    panel.inspectorWindow()->setDebuggerConnected(true);

    StartupParameters sent;
    sent.fromCommandLine = true;
    sent.webAppPath = writeDemoWebApp(m_dir.filePath(QStringLiteral("whileDebugging")));
    panel.requests().handOver(serializeStartupParameters(sent));

    QCOMPARE(dialogs.requests().size(), 1);
    QCOMPARE(dialogs.requests().at(0).text,
             QStringLiteral("Unable to open a new web app while a debug session is in progress. "
                            "Please terminate debugging and try again."));
    QCOMPARE(BrinWidgetManager::instance()->manifestPath(), manifest);
    QVERIFY(!panel.isOpening());
}

void tst_TorvalineControlPanel::ideOpenRefusedWhileDialogIsOpen()
{
    ScriptedDialogs dialogs;
    TorvalineControlPanel panel(freshRecord());
    const QString manifest = BrinWidgetManager::instance()->manifestPath();
    const QString config = writeDemoWebApp(m_dir.filePath(QStringLiteral("ideRefused")));

    // A plain QDialog: its class name holds "Dialog".
    QDialog dialog;
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.show();
    QTRY_COMPARE(QApplication::activeModalWidget(), &dialog);

    // Both ways in for the IDE are tried. The refusal comes before the app is opened, so nothing
    // has to listen at port 1 for the second.
    QVERIFY(!panel.openWebAppChecked(config));
    QVERIFY(!panel.openWebAppUrl(config, QStringLiteral("http://127.0.0.1:1/app/")));
    QCOMPARE(dialogs.requests().size(), 2);
    for (const DialogRequest &request : dialogs.requests())
        QCOMPARE(request.text, QStringLiteral("Unable to open a new web app while the current web app has an open "
                                              "dialog. Please close the dialog and try again."));
    QCOMPARE(BrinWidgetManager::instance()->manifestPath(), manifest);
    QVERIFY(!panel.isOpening());

    // Nor does a later instance's request replace the app under it.
    StartupParameters sent;
    sent.fromCommandLine = true;
    sent.webAppPath = config;
    QVERIFY(!panel.laterInstanceRefusal(serializeStartupParameters(sent)).isEmpty());
    panel.requests().handOver(serializeStartupParameters(sent));
    QCOMPARE(BrinWidgetManager::instance()->manifestPath(), manifest);
    // Two dialogs came from the direct calls and the third from handOver, while
    // laterInstanceRefusal added none.
    QCOMPARE(dialogs.requests().size(), 3);
}

void tst_TorvalineControlPanel::openDialogStartsInLastFolder()
{
    ScriptedDialogs dialogs;
    TorvalineControlPanel panel(freshRecord());
    // The store outlives panels, and a folder remembered by an earlier test would become the
    // starting folder of the first dialog.
    StorageManager::instance()->clearAllEntries(QString(gSettingsGroup));

    // No file has been scripted for this dialog, so it stands for a user who chooses nothing.
    panel.requests().openDialog();
    QCOMPARE(dialogs.requests().size(), 1);
    QCOMPARE(dialogs.requests().at(0).kind, DialogRequest::OpenFile);
    QCOMPARE(dialogs.requests().at(0).title, QStringLiteral("Open Web App"));
    QCOMPARE(dialogs.requests().at(0).filter, QStringLiteral("Orvel Web App Files (*.xml *.wgt)"));
    QVERIFY(dialogs.requests().at(0).directory.isEmpty());
    // The first use stores an empty folder, which the store keeps as no value.
    QVERIFY(settingsValue(QStringLiteral("lastaccessedpath")).toString().isEmpty());

    const QString config = writeDemoWebApp(m_dir.filePath(QStringLiteral("chosen")));
    // The scripted answer has to be in place before the dialog opens, since openDialog runs
    // through without pausing.
    dialogs.pushFiles({config});
    panel.requests().openDialog();
    QCOMPARE(BrinWidgetManager::instance()->manifestPath(), config);
    QCOMPARE(settingsValue(QStringLiteral("lastaccessedpath")).toString(), QFileInfo(config).absolutePath());

    panel.requests().openDialog();
    QCOMPARE(dialogs.requests().size(), 3);
    // The third dialog starts in the folder of the file chosen in the second, not in the one that
    // the first was given.
    QCOMPARE(dialogs.requests().at(2).directory, QFileInfo(config).absolutePath());
}

void tst_TorvalineControlPanel::settingsWindowOutlivesThePanel()
{
    {
        TorvalineControlPanel panel(freshRecord());
        QCOMPARE(TorvalineSettings::instance()->parentWidget(), &panel);
    }
    // Qt deletes child widgets with their parent. The panel therefore has to let go of the shared
    // settings window before it is destroyed, or instance would hand out a deleted object.
    QVERIFY(!TorvalineSettings::instance()->parentWidget());
    TorvalineSettings::instance()->show();
    QVERIFY(TorvalineSettings::instance()->isVisible());
    TorvalineSettings::instance()->hide();
}

void tst_TorvalineControlPanel::buttonStates_data()
{
    QTest::addColumn<QString>("widgetType");
    QTest::addColumn<bool>("veskApp");
    QTest::addColumn<QString>("runtimeVersion");
    QTest::addColumn<bool>("remote");
    QTest::addColumn<bool>("disabled");
    // Enabled states of the device, keyboard, inspector, location and reload buttons.
    QTest::addColumn<QString>("enabled");

    QTest::newRow("all tools") << "Vesk Application" << false << QString() << false << false << "11111";
    // A disabled panel keeps the keyboard button, the second digit.
    QTest::newRow("disabled but the keyboard") << "Vesk Application" << false << QString() << false << true
                                               << "01000";
    // Digits two and four are off, matching keyboardTab and locationTab in the disablecontroltabs
    // attribute of kTabTestWidget.
    QTest::newRow("tabs switched off") << "Tab Test" << false << QString() << false << false << "10101";
    QTest::newRow("platform app on runtime 1.0") << "Vesk Application" << true << "1.0" << false << false << "11101";
    // The fourth digit is the location button. For a platform app it is off on runtime 1.0 but on
    // for 1.1, even though this row also disables the panel, which turns it off for an ordinary
    // app.
    QTest::newRow("platform app on runtime 1.1") << "Vesk Application" << true << "1.1" << false << true << "01010";
    // Text that is no number gives the same states as 1.0, so the location button stays off.
    QTest::newRow("runtime that is no number") << "Vesk Application" << true << "abc" << false << false << "11101";
    // A remote debugger takes the inspector and reload buttons, digits three and five, and leaves
    // the rest.
    QTest::newRow("remote debugger") << "Vesk Application" << false << QString() << true << false << "11010";
}

void tst_TorvalineControlPanel::buttonStates()
{
    QFETCH(QString, widgetType);
    QFETCH(bool, veskApp);
    QFETCH(QString, runtimeVersion);
    QFETCH(bool, remote);
    QFETCH(bool, disabled);
    QFETCH(QString, enabled);

    TorvalineControlPanel panel(freshRecord());
    BrinWidgetManager *manager = BrinWidgetManager::instance();
    // The platform and version have to name an entry in settings.xml. Tab Platform 3.0 is the one
    // that initTestCase added.
    if (widgetType == QLatin1String("Tab Test"))
        makeWebAppCurrent(widgetType, QStringLiteral("Tab Platform"), QStringLiteral("3.0"));
    else
        makeWebAppCurrent(widgetType, QStringLiteral("Veskline Web"), QStringLiteral("1.0"));
    manager->setVeskApp(veskApp);
    manager->setRuntimeVersion(runtimeVersion);
    panel.inspectorWindow()->setRemoteDebugging(remote);

    panel.controlPanelButtonsDisplayDisable(disabled);
    // The states are joined to one string, so a failure shows all five at once, and a bool prints
    // as 0 or 1.
    const QString states = QString::number(panel.deviceButton->isEnabled())
                           + QString::number(panel.keyboardButton->isEnabled())
                           + QString::number(panel.webInspectorButton->isEnabled())
                           + QString::number(panel.locationButton->isEnabled())
                           + QString::number(panel.refreshButton->isEnabled());
    // Put back before the comparison, because a failing QCOMPARE leaves the function at once and
    // the manager would carry these values into the next test.
    manager->setVeskApp(false);
    manager->setRuntimeVersion(QString());
    QCOMPARE(states, enabled);
}

void tst_TorvalineControlPanel::defaultPageDisablesTools()
{
    ScriptedDialogs dialogs;
    BrinWidgetManager::instance()->openDefaultPage();
    TorvalineControlPanel panel(freshRecord());
    for (QToolButton *button : {panel.deviceButton, panel.keyboardButton, panel.webInspectorButton,
                                panel.locationButton, panel.refreshButton})
        QVERIFY2(!button->isEnabled(), qPrintable(button->objectName()));
    QVERIFY(panel.settingsButton->isEnabled());
    // The panel is not shown in this test, so isVisible would be false for any button. isHidden
    // tells those hidden on purpose from the others.
    for (QToolButton *button : {panel.accelerometerButton, panel.eventsButton, panel.propertyButton, panel.openButton})
        QVERIFY2(button->isHidden(), qPrintable(button->objectName()));

    // Opening a real app has to bring the buttons back without a new panel.
    QVERIFY(panel.openWebAppChecked(writeDemoWebApp(m_dir.filePath(QStringLiteral("tools")))));
    QVERIFY(panel.deviceButton->isEnabled());
    QVERIFY(panel.refreshButton->isEnabled());
}

void tst_TorvalineControlPanel::shortcuts_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("onDefaultPage");
    QTest::addColumn<QString>("widgetType");
    // True when the key must not reach the focused widget.
    QTest::addColumn<bool>("consumed");
    QTest::addColumn<QString>("dialogTitle");
    QTest::addColumn<bool>("settingsShown");

    const int ctrl = Qt::ControlModifier;
    const QString vesk = QStringLiteral("Vesk Application");
    QTest::newRow("Ctrl+S shows the settings window")
        << int(Qt::Key_S) << ctrl << true << vesk << true << QString() << true;
    QTest::newRow("Ctrl+F3 asks for a web app")
        << int(Qt::Key_F3) << ctrl << true << vesk << true << QStringLiteral("Open Web App") << false;
    QTest::newRow("Ctrl+L passes on the default page") << int(Qt::Key_L) << ctrl << true << vesk << false << QString()
                                                       << false;
    QTest::newRow("Ctrl+K starts the keyboard")
        << int(Qt::Key_K) << ctrl << false << vesk << true << QStringLiteral("Warning") << false;
    // Differs from the row above in the widget type alone: the tab is switched off there, so the
    // key goes on to the widget and no dialog appears.
    QTest::newRow("Ctrl+K passes when the tab is off")
        << int(Qt::Key_K) << ctrl << false << QStringLiteral("Tab Test") << false << QString() << false;
    QTest::newRow("Ctrl+Shift+K is no shortcut")
        << int(Qt::Key_K) << int(Qt::ControlModifier | Qt::ShiftModifier) << false << vesk << false << QString()
        << false;
    // Swallowed means that the key is kept from the page although nothing visible happens.
    QTest::newRow("Ctrl+T is swallowed") << int(Qt::Key_T) << ctrl << false << vesk << true << QString() << false;
    QTest::newRow("F5 while the phone is not active")
        << int(Qt::Key_F5) << 0 << false << vesk << false << QString() << false;
    QTest::newRow("plain key") << int(Qt::Key_A) << 0 << false << vesk << false << QString() << false;
}

void tst_TorvalineControlPanel::shortcuts()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, onDefaultPage);
    QFETCH(QString, widgetType);
    QFETCH(bool, consumed);
    QFETCH(QString, dialogTitle);
    QFETCH(bool, settingsShown);

    ScriptedDialogs dialogs;
    TorvalineControlPanel panel(freshRecord());
    if (onDefaultPage) {
        QVERIFY(BrinWidgetManager::instance()->openDefaultPage());
    } else if (widgetType == QLatin1String("Tab Test")) {
        makeWebAppCurrent(widgetType, QStringLiteral("Tab Platform"), QStringLiteral("3.0"));
    } else {
        makeWebAppCurrent(widgetType, QStringLiteral("Veskline Web"), QStringLiteral("1.0"));
    }
    // The app was changed through the manager after the panel had been built, so the toolbar is
    // set up again before the key is pressed.
    panel.resetToolbar(false);
    // The settings window is shared and may still be up from before, which would spoil the check
    // of settingsShown.
    TorvalineSettings::instance()->hide();

    KeyRecorder recorder;
    recorder.show();
    // The key goes to a window that has nothing to do with the panel, so a consumed key shows that
    // shortcuts are caught for the whole application.
    QTest::keyClick(&recorder, Qt::Key(key), Qt::KeyboardModifiers(modifiers));

    QCOMPARE(!recorder.keys.contains(key), consumed);
    QCOMPARE(dialogs.requests().size(), dialogTitle.isEmpty() ? 0 : 1);
    if (!dialogTitle.isEmpty())
        QCOMPARE(dialogs.requests().at(0).title, dialogTitle);
    QCOMPARE(TorvalineSettings::instance()->isVisible(), settingsShown);
    TorvalineSettings::instance()->hide();
}

void tst_TorvalineControlPanel::helpOpensDocumentation()
{
    TorvalineControlPanel panel(freshRecord());
    UrlCatcher catcher;
    // The handler takes over the http scheme, so no browser starts on the machine that runs the
    // test.
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &catcher, "openUrl");
    panel.helpButton->click();
    KeyRecorder recorder;
    recorder.show();
    QTest::keyClick(&recorder, Qt::Key_H, Qt::ControlModifier);
    // The catcher lives on the stack, so it is unregistered before the first check that could
    // leave the function early.
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));

    // One URL comes from the button and one from Ctrl+H.
    QCOMPARE(catcher.urls.size(), 2);
    QCOMPARE(catcher.urls.at(0).scheme(), QStringLiteral("http"));
    QVERIFY(!catcher.urls.at(0).host().isEmpty());
    QVERIFY(!recorder.keys.contains(Qt::Key_H) && !recorder.keys.contains(Qt::Key_I));
}

void tst_TorvalineControlPanel::dragStaysBelowTheTop()
{
    TorvalineControlPanel panel(freshRecord());
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const auto send = [&panel](QEvent::Type type, const QPoint &global, Qt::MouseButton button,
                               Qt::MouseButtons buttons) {
        // The local position is the same in each event, so the movement can be read from the
        // global position alone.
        QMouseEvent event(type, QPointF(10, 10), QPointF(global), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(&panel, &event);
    };
    const QPoint start = panel.pos();
    // Far enough from the top edge that the moves of 100 and 150 pixels upwards still end below
    // the zone that is ignored.
    const QPoint press(area.left() + 300, area.top() + 300);
    send(QEvent::MouseButtonPress, press, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, press + QPoint(10, -100), Qt::NoButton, Qt::LeftButton);
    QCOMPARE(panel.pos(), start + QPoint(10, -100));
    // Within ten pixels of the top: ignored, and the recorded spot stays.
    send(QEvent::MouseMove, QPoint(press.x() + 40, area.top() + 10), Qt::NoButton, Qt::LeftButton);
    QCOMPARE(panel.pos(), start + QPoint(10, -100));
    // Counted from the last accepted spot, this is a step of (10, -50), which takes the panel from
    // (10, -100) to (20, -150) from its start. Had the ignored move been recorded, the step would
    // be (-20, 140) and the panel would end at (-10, 40).
    send(QEvent::MouseMove, press + QPoint(20, -150), Qt::NoButton, Qt::LeftButton);
    QCOMPARE(panel.pos(), start + QPoint(20, -150));
    send(QEvent::MouseButtonRelease, press + QPoint(20, -150), Qt::LeftButton, Qt::NoButton);
    // The event still claims a held left button, so only the release before it can be what stops
    // the drag.
    send(QEvent::MouseMove, press, Qt::NoButton, Qt::LeftButton);
    QCOMPARE(panel.pos(), start + QPoint(20, -150));
}

void tst_TorvalineControlPanel::closingQuitsTheApplication()
{
    ScriptedDialogs dialogs;
    TorvalineControlPanel panel(freshRecord());
    panel.show();
    // The phone is a window of its own, so it does not disappear merely because the panel closes.
    // The same goes for the inspector shown below.
    QWidget *phone = panel.phoneChrome()->phoneUi();
    QVERIFY(phone->isVisible());
    panel.inspectorWindow()->show();
    panel.close();
    QVERIFY(!panel.inspectorWindow()->isVisible());
    QVERIFY(!phone->isVisible());

    QEventLoop loop;
    QTimer::singleShot(5000, &loop, [&loop] { loop.exit(1); });
    // The quit request of the closed panel ends this loop with 0. If it does not come, the timer
    // ends the loop with 1 after five seconds, so the test fails instead of hanging.
    QCOMPARE(loop.exec(), 0);
}

void tst_TorvalineControlPanel::changePrompts_data()
{
    QTest::addColumn<QStringList>("changes");
    QTest::addColumn<bool>("folderGone");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    // "reopened", "default page" or "kept".
    QTest::addColumn<QString>("outcome");

    const int ok = QMessageBox::Ok;
    QTest::newRow("page changed, reload")
        << QStringList{"index.html"} << false << ok << "File modified"
        << "The file index.html has been modified do you want to reload the Web App?" << "reopened";
    QTest::newRow("page changed, cancel")
        << QStringList{"index.html"} << false << int(QMessageBox::Cancel) << "File modified"
        << "The file index.html has been modified do you want to reload the Web App?" << "kept";
    QTest::newRow("manifest changed, reload")
        << QStringList{"config.xml"} << false << ok << "File modified"
        << "The file config.xml has been modified do you want to reload the Web App?" << "reopened";
    // No file of this name is in the app's folder, which is what makes the change count as a
    // deletion.
    QTest::newRow("page deleted") << QStringList{"gone.html"} << false << ok << "Error"
                                  << "The file gone.html is renamed/deleted. Closing the Web App" << "default page";
    // A manifest and a page are different kinds of change, and together they give one general
    // question in place of one for each file.
    QTest::newRow("two kinds of change")
        << QStringList{"config.xml", "index.html"} << false << ok << "File modified"
        << "Many files have been modified do you want to reload the Web App?" << "reopened";
    // The folder lies in the temporary directory and is not known here, so the test fills in %1.
    QTest::newRow("folder gone") << QStringList{"notes.txt"} << true << ok << "Directory modified"
                                 << "The Web App directory %1 has been Moved/renamed. Closing the Web App"
                                 << "default page";
}

void tst_TorvalineControlPanel::changePrompts()
{
    QFETCH(QStringList, changes);
    QFETCH(bool, folderGone);
    QFETCH(int, answer);
    QFETCH(QString, title);
    QFETCH(QString, text);
    QFETCH(QString, outcome);

    ScriptedDialogs dialogs;
    TorvalineControlPanel panel(freshRecord());
    BrinWidgetManager *manager = BrinWidgetManager::instance();
    QString folder = m_dir.filePath(QStringLiteral("prompted"));
    QVERIFY(panel.openWebAppChecked(writeDemoWebApp(folder)));
    if (folderGone) {
        folder = m_dir.filePath(QStringLiteral("movedAway"));
        // Nothing is moved on disk. The manager is pointed at a folder that was never created,
        // which looks the same to the check, and the changed file is then reported below that
        // folder too.
        manager->setManifestPath(folder + QStringLiteral("/config.xml"));
        text = text.arg(folder);
    }
    for (const QString &change : changes)
        panel.setWidgetDirty(folder + QLatin1Char('/') + change);

    // Created after the first open, so it counts just the reopening that an answer may cause.
    QSignalSpy opens(manager, &WebAppManager::installationSucceed);
    dialogs.pushButton(QMessageBox::StandardButton(answer));
    panel.displayPopupMessageBoxWhenDirtyAndNoPreviewing();

    QCOMPARE(dialogs.requests().size(), 1);
    QCOMPARE(dialogs.requests().at(0).title, title);
    QCOMPARE(dialogs.requests().at(0).text, text);
    // The flags are cleared whatever the answer was, or a cancelled prompt would come back at the
    // next activation.
    QCOMPARE(panel.dirtyFlags(), 0);
    if (outcome == QLatin1String("default page")) {
        QVERIFY(manager->isDefaultPageOpened());
    } else if (outcome == QLatin1String("reopened")) {
        QCOMPARE(opens.size(), 1);
        QVERIFY(!manager->isDefaultPageOpened());
        QCOMPARE(manager->manifestPath(), folder + QStringLiteral("/config.xml"));
    } else {
        QCOMPARE(opens.size(), 0);
        QVERIFY(!manager->isDefaultPageOpened());
    }
}

void tst_TorvalineControlPanel::changesWhileOpeningWait()
{
    ScriptedDialogs dialogs;
    TorvalineControlPanel panel(freshRecord());
    const QString folder = m_dir.filePath(QStringLiteral("opening"));
    QVERIFY(panel.openWebAppChecked(writeDemoWebApp(folder)));
    // The answer waits through the first call, which must not ask, and serves the second.
    dialogs.pushButton(QMessageBox::Cancel);

    panel.setOpening(true);
    panel.setWidgetDirty(folder + QStringLiteral("/index.html"));
    panel.displayPopupMessageBoxWhenDirtyAndNoPreviewing();
    QVERIFY(dialogs.requests().isEmpty());
    // The change is kept while an app is being opened, not dropped: index.html leaves exactly the
    // page flag behind.
    QCOMPARE(panel.dirtyFlags(), int(TorvalineControlPanel::PageFileChanged));

    panel.setOpening(false);
    panel.displayPopupMessageBoxWhenDirtyAndNoPreviewing();
    QCOMPARE(dialogs.requests().size(), 1);
    QCOMPARE(panel.dirtyFlags(), 0);
}

void tst_TorvalineControlPanel::changesOfferedOnActivation()
{
    ScriptedDialogs dialogs;
    TorvalineControlPanel panel(freshRecord());
    const QString folder = m_dir.filePath(QStringLiteral("activated"));
    QVERIFY(panel.openWebAppChecked(writeDemoWebApp(folder)));
    dialogs.pushButton(QMessageBox::Cancel);

    panel.setWidgetDirty(folder + QStringLiteral("/index.html"));
    // Coming back to the panel leads to the same prompt as the direct call in changePrompts, so
    // edits made in another program are noticed on return.
    panel.onActivateControlPanel();
    QCOMPARE(dialogs.requests().size(), 1);
    QCOMPARE(dialogs.requests().at(0).title, QStringLiteral("File modified"));
    QCOMPARE(panel.dirtyFlags(), 0);

    // The prompt before cleared the flags, so a second activation has nothing to offer and the
    // count stays at one.
    panel.onActivateControlPanel();
    QCOMPARE(dialogs.requests().size(), 1);
}

void tst_TorvalineControlPanel::reloadPromptFollowsSettings()
{
    TorvalineControlPanel panel(freshRecord());
    TorvalineSettings *settings = TorvalineSettings::instance();

    settings->setReloadOption(true);
    QVERIFY(panel.isAskReload());
    // The box means remember my answer, so it is the opposite of asking: it is ticked exactly when
    // the panel no longer asks.
    QVERIFY(!panel.reloadPrompt()->Rem_checkBox->isChecked());
    settings->setReloadOption(false);
    QVERIFY(!panel.isAskReload());
    QVERIFY(panel.reloadPrompt()->Rem_checkBox->isChecked());

    // With asking switched off, this stored answer decides whether the app is reloaded.
    settings->setReloadStatus(true);
    QVERIFY(panel.reloadWebApp());
    settings->setReloadStatus(false);
    QVERIFY(!panel.reloadWebApp());

    // A new panel starts from what the settings window holds.
    settings->setReloadStatus(true);
    // Built while the first panel is still alive and with no setter called afterwards, so its
    // values can come only from its construction.
    TorvalineControlPanel second(freshRecord());
    QVERIFY(!second.isAskReload());
    QVERIFY(second.reloadWebApp());
}

void tst_TorvalineControlPanel::rememberedReloadAnswer()
{
    TorvalineControlPanel panel(freshRecord());
    TorvalineSettings *settings = TorvalineSettings::instance();
    settings->setReloadOption(true);
    settings->setReloadStatus(false);

    CheckboxMessageWindow *prompt = panel.reloadPrompt();
    // askReloadWebApp blocks until the prompt is answered, so the clicks are queued first and run
    // inside the prompt's own loop. The box is ticked before OK, because OK ends the dialog.
    QTimer::singleShot(0, prompt, [prompt] {
        prompt->Rem_checkBox->click();
        prompt->OK_pushButton->click();
    });
    QVERIFY(panel.askReloadWebApp());
    QVERIFY(!panel.isAskReload());
    // The ticked box reaches the settings window as well, so the two cannot disagree about asking.
    QVERIFY(!settings->getReloadOption());

    // What the IDE's changed-files notice does next.
    panel.setReloadStatus(panel.reloadWebApp());
    // The status was set to false at the start, so a true here shows that the answer went through
    // the panel into the settings.
    QVERIFY(settings->getReloadStatus());
}

void tst_TorvalineControlPanel::listTabs_data()
{
    QTest::addColumn<QString>("manifest");
    QTest::addColumn<QString>("url");

    // A path without a scheme becomes a file URL.
    QTest::newRow("plain path") << "/apps/demo/config.xml" << "file:///apps/demo/config.xml";
    QTest::newRow("file URL") << "file:///apps/demo/config.xml" << "file:///apps/demo/config.xml";
    // The scheme is recognised in either case and the text is passed on as it stands, not turned
    // into a second file URL.
    QTest::newRow("file URL in capitals") << "FILE:///apps/demo/config.xml" << "FILE:///apps/demo/config.xml";
}

void tst_TorvalineControlPanel::listTabs()
{
    QFETCH(QString, manifest);
    QFETCH(QString, url);

    TorvalineControlPanel panel(freshRecord());
    BrinWidgetManager::instance()->setManifestPath(manifest);
    QSignalSpy requested(panel.debugAgent(), &DebugAgent::listTabsRequested);
    // The test sends the signal in the debugger's place. The panel answers during the emit, so the
    // tabs can be read on the next line.
    emit panel.debugAgent()->listTabsRequested();
    // The panel offers a single tab with the number 1, the current app.
    const DebugTabMap expected{{1, url}};
    QCOMPARE(panel.debugAgent()->tabs(), expected);
}

void tst_TorvalineControlPanel::pauseOfAFramedBackendDisablesThePanel()
{
    TorvalineControlPanel panel(freshRecord());
    // The whole panel is switched off, not single buttons, so nothing in it can be used during the
    // pause.
    emit panel.debugAgent()->framedBackendPaused();
    QVERIFY(!panel.isEnabled());
    // Until the remote debugger goes.
    emit panel.debugAgent()->debuggerDisconnected();
    QVERIFY(panel.isEnabled());
}

void tst_TorvalineControlPanel::launchTab_data()
{
    QTest::addColumn<QString>("scheme");
    QTest::addColumn<bool>("opens");

    QTest::newRow("local file") << "file" << true;
    // Such a URL names no local file: its path is the app's.
    QTest::newRow("widget URL") << "widget" << true;
    // An http address leads to no app on this machine, so nothing is opened, though the tab is
    // recorded all the same.
    QTest::newRow("http URL") << "http" << false;
}

void tst_TorvalineControlPanel::launchTab()
{
    QFETCH(QString, scheme);
    QFETCH(bool, opens);

    ScriptedDialogs dialogs;
    TorvalineControlPanel panel(freshRecord());
    // The rows share one app folder. The current app must not still be the one launched by the row
    // before, or the http row could not show that nothing was opened.
    BrinWidgetManager::instance()->openDefaultPage();
    const QString config = writeDemoWebApp(m_dir.filePath(QStringLiteral("launched")));
    QUrl launched = QUrl::fromLocalFile(config);
    if (scheme == QLatin1String("http"))
        launched = QUrl(QStringLiteral("http://127.0.0.1:1/app/"));
    launched.setScheme(scheme);
    const QString url = launched.toString();
    // Created after the default page has opened, so it counts just what the launch causes.
    QSignalSpy openWidget(BrinWidgetManager::instance(), &WebAppManager::installationSucceed);

    emit panel.debugAgent()->launchTabRequested(url);

    QCOMPARE(openWidget.size(), opens ? 1 : 0);
    QCOMPARE(BrinWidgetManager::instance()->manifestPath() == config, opens);
    QCOMPARE(panel.debugAgent()->tabId(), 1L);
    // The address is kept exactly as it was sent, with its scheme, for the file, widget and http
    // rows alike.
    QCOMPARE(panel.debugAgent()->tabUrl(), url);
    // Remote mode waits for the attach that follows.
    QVERIFY(!panel.inspectorWindow()->isRemoteDebugging());
    QVERIFY(!panel.inspectorWindow()->isDebuggerConnected());
    QVERIFY(dialogs.requests().isEmpty());
}

void tst_TorvalineControlPanel::remoteDebuggingSession()
{
    ScriptedDialogs dialogs;
    TorvalineControlPanel panel(freshRecord());
    ParentInspector *inspector = panel.inspectorWindow();
    const QString config = DebugWebApp::write(m_dir.filePath(QStringLiteral("remote")));
    QVERIFY(panel.openWebAppChecked(config));
    // Created after the app is open, so any signal it sees would be a reopening.
    QSignalSpy opens(BrinWidgetManager::instance(), &WebAppManager::installationSucceed);

    // The debugger attaches to the app as it runs: nothing is reopened, and
    // remote mode waits for the back end's attach.
    emit panel.debugAgent()->startDebuggerRequested(QStringLiteral("ws://127.0.0.1:1/devtools"));
    QVERIFY(inspector->isRemoteDebugging());
    QVERIFY(!inspector->isDebuggerConnected());
    QCOMPARE(opens.size(), 0);
    QCOMPARE(panel.debugAgent()->tabId(), 1L);
    QCOMPARE(panel.debugAgent()->tabUrl(), QUrl::fromLocalFile(config).toString());

    // Taken before the session starts, because the window is moved away once the debugger is
    // connected.
    const QPoint home = inspector->pos();
    panel.debugAgent()->debuggerSessionStarted();
    // The connection is reported some turns of the event loop later, so the check waits for it.
    QTRY_VERIFY(inspector->isDebuggerConnected());
    QVERIFY(!panel.webInspectorButton->isEnabled());
    QVERIFY(!panel.refreshButton->isEnabled());
    // The back-end page runs in the shown window, out of sight.
    QVERIFY(inspector->isVisible());
    QVERIFY(!inspector->isOnScreen());
    // Moved above the screen instead of hidden, since the back-end page needs a shown window to
    // run in.
    QCOMPARE(inspector->pos(), QPoint(0, -3000));
    QCOMPARE(inspector->savedPosition(), home);

    // Called directly, as the button is disabled by now and a click on it would do nothing. The
    // message covers the other ways to this slot.
    panel.webInspectorClicked();
    QCOMPARE(dialogs.requests().size(), 1);
    QCOMPARE(dialogs.requests().at(0).title, QStringLiteral("Web Inspector disabled"));
    QCOMPARE(dialogs.requests().at(0).text, QStringLiteral("Web Inspector disabled while debugger connected."));

    // The session ends: the app runs on, the window comes back.
    panel.debugAgent()->debuggerSessionEnded();
    // The end arrives through the event loop as well, and the checks after it depend on it.
    QTRY_VERIFY(!inspector->isDebuggerConnected());
    QVERIFY(!inspector->isRemoteDebugging());
    QVERIFY(!BrinWidgetManager::instance()->isDefaultPageOpened());
    QVERIFY(inspector->isOnScreen());
    QCOMPARE(inspector->pos(), home);
    QVERIFY(panel.refreshButton->isEnabled());
}

void tst_TorvalineControlPanel::inspectorToggles()
{
    ScriptedDialogs dialogs;
    TorvalineControlPanel panel(freshRecord());
    QVERIFY(panel.openWebAppChecked(writeDemoWebApp(m_dir.filePath(QStringLiteral("inspected")))));
    // The window is built the first time it is asked for, ready to inspect
    // the page that is open and to serve a remote debugger.
    QVERIFY(!panel.findChild<ParentInspector *>());
    panel.showWebInspectorSlot();
    auto *inspector = panel.findChild<ParentInspector *>();
    QVERIFY(inspector);
    QCOMPARE(panel.inspectorWindow(), inspector);
    QVERIFY(inspector->isVisible());
    QCOMPARE(inspector->inspector()->page(), panel.phoneChrome()->currentPage());
    QVERIFY(inspector->inspector()->property("_q_inspectorJavaScriptWindowObjects").isValid());
    panel.showWebInspectorSlot();
    QVERIFY(inspector->isVisible());

    KeyRecorder recorder;
    recorder.show();
    QTest::keyClick(&recorder, Qt::Key_I, Qt::ControlModifier);
    QVERIFY(!inspector->isVisible());
    QVERIFY(!recorder.keys.contains(Qt::Key_H) && !recorder.keys.contains(Qt::Key_I));
    QVERIFY(dialogs.requests().isEmpty());
}

void tst_TorvalineControlPanel::ideChannelStartsOncePerPort()
{
    QTcpServer first;
    // Port 0 lets the system pick a free port. The server plays the IDE that the panel connects
    // to.
    QVERIFY(first.listen(QHostAddress::LocalHost, 0));
    StartupParameters *record = freshRecord();
    record->idePort = first.serverPort();
    TorvalineControlPanel panel(record);
    QVERIFY(panel.ideChannel());
    QVERIFY(first.waitForNewConnection(5000));

    ChannelWrapper *channel = panel.ideChannel();
    // The same port again keeps the channel that is there, so the IDE does not see its connection
    // drop and come back.
    panel.initMerrowSimChannel();
    QCOMPARE(panel.ideChannel(), channel);

    // A later instance names another port: the channel moves there.
    QTcpServer second;
    QVERIFY(second.listen(QHostAddress::LocalHost, 0));
    StartupParameters sent;
    // No web app is named in this record, so the port is the one thing it changes.
    sent.idePort = second.serverPort();
    panel.requests().handOver(serializeStartupParameters(sent));
    QVERIFY(second.waitForNewConnection(5000));
    QVERIFY(panel.ideChannel());

    // The IDE of that port went and is back: a later instance naming the
    // port replaces the channel that lost it, and the new one connects at once.
    QTcpSocket *ide = second.nextPendingConnection();
    QVERIFY(ide);
    // Read before the close, since a server that no longer listens reports port 0.
    const quint16 port = second.serverPort();
    ide->close();
    second.close();
    // The channel learns of the lost connection through the event loop. Sent any earlier, the
    // message could find a channel that still believes it is connected.
    QTRY_VERIFY(!panel.ideChannel()->isConnected());
    QVERIFY(second.listen(QHostAddress::LocalHost, port));
    panel.requests().handOver(serializeStartupParameters(sent));
    // Checked without waiting: the new channel has to be connected by the time handOver returns.
    QVERIFY(panel.ideChannel()->isConnected());
}

void tst_TorvalineControlPanel::missingDefaultPageClosesThePhone()
{
    // The program's files without the start page.
    const QString program = m_dir.filePath(QStringLiteral("noStartPage"));
    QVERIFY(QDir().mkpath(program));
    for (const QString &entry : QDir(m_programFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
        // Leaves out the folder that holds the default page's manifest, while settings.xml is
        // linked, so the configuration still loads.
        if (entry != QLatin1String("RecentFiles"))
            QVERIFY(QFile::link(m_programFolder + QLatin1Char('/') + entry, program + QLatin1Char('/') + entry));
    }
    Platform::setProgramFolder(program);
    // The manager may still hold the path of an earlier test's app, which must not pass for the
    // current one.
    BrinWidgetManager::instance()->setManifestPath(QString());

    ScriptedDialogs dialogs;
    TorvalineControlPanel panel(freshRecord());
    // Unlike a failed open from the command line, a lost default page does not fail the
    // construction. The panel stays usable and only the phone is closed.
    QVERIFY(panel.isConstructed());
    QCOMPARE(dialogs.requests().size(), 1);
    QCOMPARE(dialogs.requests().at(0).title, QStringLiteral("Error"));
    QCOMPARE(dialogs.requests().at(0).text, QStringLiteral("Invalid Web App"));
    QVERIFY(!panel.phoneChrome()->phoneUi()->isVisible());
}

void tst_TorvalineControlPanel::reloadKeysNeedThePhone()
{
    ScriptedDialogs dialogs;
    TorvalineControlPanel panel(freshRecord());
    QVERIFY(panel.openWebAppChecked(writeDemoWebApp(m_dir.filePath(QStringLiteral("reloaded")))));
    BrinWidgetManager::instance()->setVeskApp(true);
    panel.show();
    QWidget *phone = panel.phoneChrome()->phoneUi();

    KeyRecorder recorder;
    recorder.show();
    QApplication::setActiveWindow(&recorder);
    // Activation is up to the window system and may take a moment. The reload keys depend on which
    // window is active, so the key has to wait for it.
    QTRY_VERIFY(recorder.isActiveWindow());
    QTest::keyClick(&recorder, Qt::Key_R, Qt::ControlModifier);
    // With another window active, Ctrl+R goes through to that window and nothing is reloaded.
    QVERIFY(recorder.keys.contains(Qt::Key_R));
    QVERIFY(!panel.isReloading());

    QApplication::setActiveWindow(phone);
    QTRY_VERIFY(phone->isActiveWindow());
    QTest::keyClick(phone, Qt::Key_F5);
    // Kept in a variable so that the manager's flag can be put back before a check that may leave
    // the function.
    const bool reloading = panel.isReloading();
    BrinWidgetManager::instance()->setVeskApp(false);
    QVERIFY(reloading);
}

void tst_TorvalineControlPanel::locationWindowIsMadeOnce()
{
    ScriptedDialogs dialogs;
    TorvalineControlPanel panel(freshRecord());
    QVERIFY(panel.openWebAppChecked(writeDemoWebApp(m_dir.filePath(QStringLiteral("located")))));
    QVERIFY(panel.locationButton->isEnabled());

    panel.locationClicked();
    MapLocation *location = panel.locationWindow();
    QVERIFY(location);
    QVERIFY(location->isVisible());
    QCOMPARE(location->parentWidget(), &panel);
    // The window has to work on the page shown in the phone, not on one of its own.
    QCOMPARE(location->webPage(), panel.phoneChrome()->currentPage());

    panel.locationClicked();
    QVERIFY(!location->isVisible());
    KeyRecorder recorder;
    recorder.show();
    // The shortcut brings back the window that the second click hid, and the same pointer shows
    // that it was not built again.
    QTest::keyClick(&recorder, Qt::Key_L, Qt::ControlModifier);
    QCOMPARE(panel.locationWindow(), location);
    QVERIFY(location->isVisible());
    QVERIFY(!recorder.keys.contains(Qt::Key_L));

    // Switched off, the button and the shortcut leave the window alone.
    panel.locationButton->setEnabled(false);
    // The slot looks at the button's state itself. With the button enabled, this call would have
    // hidden the window.
    panel.locationClicked();
    QVERIFY(location->isVisible());
}

void tst_TorvalineControlPanel::savedProxyReachesThePages()
{
    TorvalineControlPanel panel(freshRecord());
    // Values are stored as text. The system proxy is switched off so that the host and port stored
    // next are the ones used.
    QVERIFY(setSettingsValue(QStringLiteral("issystemproxy"), QStringLiteral("false")));
    QVERIFY(setSettingsValue(QStringLiteral("NetworkProxy"), QStringLiteral("127.0.0.1")));
    QVERIFY(setSettingsValue(QStringLiteral("NetworkPort"), QStringLiteral("3128")));
    // The values went straight into the store, past the settings window, so the signal that makes
    // the panel read them is sent by hand.
    emit TorvalineSettings::instance()->proxychanged();

    const QNetworkProxy proxy = VeskNetworkAccessManager::instance()->proxy();
    QCOMPARE(proxy.type(), QNetworkProxy::HttpProxy);
    QCOMPARE(proxy.hostName(), QStringLiteral("127.0.0.1"));
    QCOMPARE(proxy.port(), quint16(3128));
    // The network manager is shared, so the stored proxy is cleared and the change announced, or
    // later tests would go through a proxy at port 3128.
    StorageManager::instance()->clearAllEntries(QString(gSettingsGroup));
    emit TorvalineSettings::instance()->proxychanged();
}

void tst_TorvalineControlPanel::mapPageOpensTheSettings()
{
    TorvalineControlPanel panel(freshRecord());
    TorvalineSettings::instance()->hide();
    // The request comes from the map page's side, and the panel is what links it to the settings
    // window.
    TestConnection::instance()->showSettings();
    QVERIFY(TorvalineSettings::instance()->isVisible());
    TorvalineSettings::instance()->hide();
}

void tst_TorvalineControlPanel::deviceFormToggles()
{
    ScriptedDialogs dialogs;
    // The engine gets its device form from a registered factory, so this comes before the panel
    // that will ask for one.
    TorvalineDeviceUi::registerWithEngine();
    TorvalineControlPanel panel(freshRecord());
    QVERIFY(panel.openWebAppChecked(writeDemoWebApp(m_dir.filePath(QStringLiteral("device")))));

    KeyRecorder recorder;
    recorder.show();
    QTest::keyClick(&recorder, Qt::Key_D, Qt::ControlModifier);
    auto *form = panel.findChild<TorvalineDeviceUi *>();
    QVERIFY(form);
    QVERIFY(form->isVisible());
    // The form is a child of the panel, which is how findChild reaches it, and still a window of
    // its own.
    QVERIFY(form->isWindow());
    // Button and shortcut work on the same form, so a click hides what Ctrl+D has shown.
    panel.deviceButton->click();
    QVERIFY(!form->isVisible());

    // A reset of the toolbar closes the form.
    panel.settingsClicked();
    QVERIFY(form->isVisible());
    panel.resetToolbar(true);
    QVERIFY(!form->isVisible());
    // The factory is kept beyond the panel's life, so it is taken out again at the end.
    TorvalineDeviceEngine::setFormFactory(nullptr);
}

// The panel and its windows are widgets, so the test needs a full application object, which this
// macro creates.
QTEST_MAIN(tst_TorvalineControlPanel)
#include "tst_torvalinecontrolpanel.moc"
