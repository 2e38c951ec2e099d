/*
 * Builds the simulator's main window and passes its events to the objects that do the work:
 * m_requests opens, reloads and closes web apps, m_inspectorKeeper owns the inspector window,
 * m_reloadOffer handles changed files, and m_phone shows the page. Most slots only forward a call;
 * the panel's own part is the order of construction and teardown, and the state of the toolbar
 * while pages load. An opened app sets m_appOpened, loadStartedSlot() uses it up and resets the
 * tools, and loadFinishedSlot() enables them again.
 */
#include "workbench/TorvalineControlPanel.h"

#include "core/Diagnostics.h"
#include "core/DialogService.h"
#include "core/KeyboardLauncher.h"
#include "core/Log.h"
#include "core/Platform.h"
#include "core/ProgramConfiguration.h"
#include "core/StartupParameters.h"
#include "core/StorageManager.h"
#include "core/TorvalineConfiguration.h"
#include "core/TorvalineDeviceEngine.h"
#include "phone/PhoneChrome.h"
#include "phone/PhoneUi.h"
#include "engine/debugger/DebugAgent.h"
#include "engine/debugger/RemoteDebugAccess.h"
#include "runtime/BrinWidgetManager.h"
#include "runtime/TestConnection.h"
#include "runtime/VeskNetworkAccessManager.h"
#include "workbench/AppReloadPrompt.h"
#include "workbench/ApplicationFonts.h"
#include "workbench/DebugAppLink.h"
#include "workbench/InspectorWindowKeeper.h"
#include "workbench/ParentInspector.h"
#include "workbench/PanelDebugHost.h"
#include "workbench/PausedPageGate.h"
#include "workbench/RemoteDebugCoordinator.h"
#include "workbench/ResMonitorController.h"
#include "workbench/ToolWindow.h"
#include "workbench/FrontendWatch.h"
#include "workbench/WebInspector.h"
#include "workbench/TorvalineSettings.h"

#include <QAction>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QLabel>
#include <QMouseEvent>
#include <QNetworkAccessManager>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QWebSettings>

namespace {

const char *const kTag = "TorvalineControlPanel";
const char *const kActionsTag = "TorvalineControlPanel ";

} // namespace

// The order of the steps matters: the storage and the manager come first, then the form, the
// phone, the reload offer, the signals and the debug agent, and only then is an app opened. Both
// early returns set m_constructed to false and leave later members unset, which is why the
// destructor tests the agent, the network manager and the phone before using them.
TorvalineControlPanel::TorvalineControlPanel(StartupParameters *parameters, QWidget *parent)
    : TorvalineWidget(parent)
    , m_parameters(parameters)
    , m_tools(this)
    , m_ide(this)
    , m_drag([this](const QPoint &from, const QPoint &to) { moveWindow(from, to); })
    , m_location(this)
    , m_settingsWindow(this, [this](TorvalineSettings *settings) {
        connect(settings, &TorvalineSettings::reloadOptionChanged, this, &TorvalineControlPanel::updateReloadOption);
        connect(settings, &TorvalineSettings::reloadStatusChanged, this, &TorvalineControlPanel::updateReloadStatus);
    })
{
    WriteLog(4, kTag, "Constructing...\n");
    // The data folder and the application's own settings live under these
    // names, so they come before anything that stores or reads.
    QCoreApplication::setApplicationName(tr("Kordane"));
    QCoreApplication::setOrganizationName(tr("Orvel"));
    m_storage = StorageManager::instance();
    // What construction stores (defaults on a first start, the opened app's
    // device settings) reaches the file in one write.
    const StorageBatch batch(m_storage);
    // Fetched early, so the manager's own connections run before the panel's.
    m_BrinWidgetManager = BrinWidgetManager::instance();
    // The phone does not exist yet, so the requests get a function that looks its window up when
    // needed. It must not be called before createPhone(), because phoneWindow() uses m_phone
    // unchecked.
    m_requests = std::make_unique<WebAppRequests>(this, m_BrinWidgetManager, m_boxes, [this] { return phoneWindow(); });
    m_inspectorKeeper = std::make_unique<InspectorWindowKeeper>(this, *this, m_boxes);
    // Takes a reference to the keeper, so the keeper has to be built first.
    m_debugHost = std::make_unique<PanelDebugHost>(*this, *m_inspectorKeeper);
    // Before the phone's own connection, which starts the app's first page.
    connect(m_BrinWidgetManager, &WebAppManager::openWidget, this, [this] { m_appOpened = true; });

    setWindowTitle(tr("Kordane"));
    setupUi(this);
    setWindowFlags(ToolWindow::Flags);
    setAttribute(Qt::WA_TranslucentBackground);
    const QRect area = ToolWindow::availableArea();
    // Centred across the screen: with 1920 pixels of room and a panel 570 wide, the left edge
    // lands at 960 - 285 = 675.
    move(area.width() / 2 - width() / 2, 30);

    if (!loadProgramConfiguration(TorvalineConfiguration::instance())) {
        QCoreApplication::exit(0);
        m_constructed = false;
        return;
    }

    createPhone();
    m_requests->setPanel(this, m_phone, &m_changes);
    // The panel's top is at 30, so height() + 30 is its lower edge: with a height of 103, the
    // phone starts at 133, directly below.
    phoneWindow()->move(area.width() / 2 - m_phone->width() / 4, height() + 30);
    m_phone->setPhoneParent(this, ToolWindow::Flags);
    // Appended to the sheet from setupUi(), whose rules by object name must stay in force.
    setStyleSheet(styleSheet() + QStringLiteral("QWidget, QLabel, QPushButton, QToolButton{font: 8pt \"Helvetica\";}"));
    phoneWindow()->hide();
    m_settingsWindow.place(m_BrinWidgetManager);

    // Uses the requests, and must exist before updateReloadOption() and updateReloadStatus()
    // below, which call it without a check.
    m_reloadOffer =
        std::make_unique<AppReloadPrompt>(this, *this, m_BrinWidgetManager, m_changes, *m_requests, m_boxes);
    propertyButton->hide();
    connectSignals();
    // Installed on the application, so eventFilter() sees the events of every window, not just the
    // panel's. It comes after m_requests and m_phone are set, as the filter uses both.
    QCoreApplication::instance()->installEventFilter(this);
    updateReloadOption();
    updateReloadStatus();
    clearButtonFocus();
    // Needs the phone, the requests, the inspector keeper and the debug host, all built above.
    setUpDebugAgent();
    QWebSettings::globalSettings()->setAttribute(QWebSettings::PluginsEnabled, true);

    // Without a positive port no IDE channel is started, and the panel then offers changed files
    // by itself in onActivateControlPanel().
    if (m_parameters->idePort > 0)
        initMerrowSimChannel();
    if (m_parameters->fromCommandLine && !m_requests->startUp()) {
        // The user has been told why; nothing is left to show.
        closePhone();
        m_constructed = false;
        return;
    }
    // An empty manifest path means that no app was opened so far, so the start page is opened
    // instead. Only when that fails too is the failure reported and the panel closed.
    if (m_BrinWidgetManager->manifestPath().isEmpty() && !m_BrinWidgetManager->openDefaultPage())
        m_requests->reportFailureAndClose(MessageBoxRaiser::SoonMs);
    // The inspector that "-debug" asked for stays with the app, as it does
    // for a later instance's "-debug".
    resetTools(true, m_parameters->debug);

    // These three share their places with the keyboard, device and reload buttons, which become
    // fully visible and clickable once they are hidden.
    accelerometerButton->hide();
    eventsButton->hide();
    openButton->hide();
    loadApplicationFonts(Platform::programFolder() + QStringLiteral("/eff-content-fonts-1.0/AppFonts/"));
}

// Takes the panel apart so that nothing can call back into it. Objects that go through
// deleteLater() are disconnected first, because they may live on for a while and their signals
// would reach a half-destroyed panel. Their pointers are then cleared, which the null checks in
// the other methods rely on.
TorvalineControlPanel::~TorvalineControlPanel()
{
    m_parameters.reset();
    m_settingsWindow.stopWaiting();
    // Not built for the sake of the panel's end.
    TorvalineSettings *settings = TorvalineSettings::exists() ? TorvalineSettings::instance() : nullptr;
    m_location.release(settings);
    if (m_debugAgent) {
        disconnect(m_debugAgent, nullptr, this, nullptr);
        disconnect(m_debugAgent, nullptr, m_remoteDebug, nullptr);
        // The link was built on the agent, so it goes before the agent is given up.
        m_debugLink.reset();
        m_debugAgent->deleteLater();
        m_debugAgent = nullptr;
    }
    if (m_networkManager) {
        m_networkManager->disconnect();
        m_networkManager->deleteLater();
        m_networkManager = nullptr;
    }
    m_inspectorKeeper->release();
    if (m_phone) {
        disconnect(m_phone, nullptr, this, nullptr);
        m_phone->deleteLater();
        m_phone = nullptr;
    }
    m_ide.shutDown();
    // The settings window lives as long as the process: it must not go with
    // its parent.
    m_settingsWindow.release(settings);
    WriteLog(4, kTag, "Destructing...\n");
}

// The frame is created without a parent; the constructor passes the panel to it later, through
// setPhoneParent(). The connections are made here, ahead of any app, so the load signals of the
// first page already reach the panel.
void TorvalineControlPanel::createPhone()
{
    m_phone = new PhoneChrome;
    connect(m_phone, &PhoneChrome::loadStartedSignal, this, &TorvalineControlPanel::loadStartedSlot);
    connect(m_phone, &PhoneChrome::loadFinishedSignal, this, &TorvalineControlPanel::loadFinishedSlot);
    connect(m_phone, &PhoneChrome::showControlPanel, this, &QWidget::showNormal);
    // The settings window, which fetches the file, is built on first use.
    connect(m_phone, &PhoneChrome::downloadVeskConfigXMLSignal, this, [this](const QString &address) {
        TorvalineSettings *settings = TorvalineSettings::instance();
        // This runs for every download request, and the unique connection keeps a second request
        // from making the phone's slot run twice.
        connect(settings, &TorvalineSettings::veskConfigDownloadEnded, m_phone, &PhoneChrome::veskConfigSettledSlot,
                Qt::UniqueConnection);
        settings->downloadVeskConfigXML(address);
    });
    connect(m_phone, &PhoneChrome::dropVeskConfigXMLSignal, this, [] {
        // With no settings window there can be no download to drop, so none is built just for
        // this.
        if (TorvalineSettings::exists())
            TorvalineSettings::instance()->dropVeskConfigDownload();
    });
    connect(m_phone, &PhoneChrome::setTitleBarText, this, &TorvalineControlPanel::setTitleBarText);
    connect(m_phone, &PhoneChrome::showKeyBoard, this, &TorvalineControlPanel::showKeyBoardSlot);
    connect(m_phone, &PhoneChrome::showWebInspector, this, &TorvalineControlPanel::showWebInspectorSlot);
}

// Two slots are named differently from their buttons: the device button leads to
// settingsClicked(), which shows the device form, and the settings button leads to
// networkClicked(), which shows or hides the settings window.
void TorvalineControlPanel::connectSignals()
{
    connect(deviceButton, &QToolButton::clicked, this, &TorvalineControlPanel::settingsClicked);
    connect(settingsButton, &QToolButton::clicked, this, &TorvalineControlPanel::networkClicked);
    connect(keyboardButton, &QToolButton::clicked, this, &TorvalineControlPanel::keyboardClicked);
    connect(helpButton, &QToolButton::clicked, this, &TorvalineControlPanel::helpClicked);
    connect(webInspectorButton, &QToolButton::clicked, this, &TorvalineControlPanel::webInspectorClicked);
    connect(locationButton, &QToolButton::clicked, this, &TorvalineControlPanel::locationClicked);
    connect(refreshButton, &QToolButton::clicked, this, &TorvalineControlPanel::refreshClicked);

    connect(m_BrinWidgetManager, &WebAppManager::manifestModified, this, &TorvalineControlPanel::setWidgetDirty);
    connect(m_BrinWidgetManager, &WebAppManager::setTitleBarText, this, &TorvalineControlPanel::setTitleBarText);
    connect(m_BrinWidgetManager, &WebAppManager::defaultPageOpened, this,
            &TorvalineControlPanel::setDefaultPageSettings);
    connect(m_BrinWidgetManager, &WebAppManager::currentWebAppClosing, this,
            &TorvalineControlPanel::currentWebAppClosingSlot);
    connect(m_BrinWidgetManager, &BrinWidgetManager::deviceChangeRequested, this,
            [this] { m_requests->changeDevice(); });
    connect(m_BrinWidgetManager, &BrinWidgetManager::closeRequested, this, [this] { m_requests->close(); });

    // A singleton's own connection: made once, however many panels a
    // process builds.
    connect(m_BrinWidgetManager, &WebAppManager::installationSucceed, m_BrinWidgetManager,
            &BrinWidgetManager::prepareVeskProperties, Qt::UniqueConnection);
    // The pages' network manager exists from the start, proxy applied.
    VeskNetworkAccessManager::instance();
    // The function captures nothing, so it stays valid after this panel is gone.
    TestConnection::setSettingsOpener([] { TorvalineSettings::instance()->show(); });

    connect(events_close_btn, &QToolButton::clicked, this, &QWidget::close);
    connect(events_minimize_btn, &QToolButton::clicked, this, &TorvalineControlPanel::minimizeWindow);
    connect(this, &TorvalineWidget::languageChanged, this, &TorvalineControlPanel::traslateUi);
}

// Builds the debugging parts in the order they depend on each other: the network manager, the
// agent that uses it, the coordinator and the gate that use the agent, and last the link that ties
// the agent to the manager and the phone. Until the link exists m_debugLink is null, so the slots
// that use it check first.
void TorvalineControlPanel::setUpDebugAgent()
{
    m_networkManager = new QNetworkAccessManager(this);
    m_debugAgent = new DebugAgent(m_networkManager, m_parameters->httpPort, m_parameters->chromePort,
                                  RemoteDebugAccess::configuredAddress());
    m_debugAgent->setParent(this);
    m_remoteDebug = new RemoteDebugCoordinator(m_debugAgent, m_debugHost.get(), this);
    connect(m_debugAgent, &DebugAgent::launchTabRequested, this,
            [this](const QString &url) { m_requests->launchDebugger(url); });
    m_requests->setDebugAgent(m_debugAgent);
    // Every debugger reaches the page through the inspector window's front end.
    m_pausedPageGate = new PausedPageGate(
        [this] {
            // Looked up at each question, since the inspector window may be built or closed at any
            // time; with no window the page counts as not paused.
            ParentInspector *inspector = m_inspectorKeeper ? m_inspectorKeeper->existing() : nullptr;
            return inspector && inspector->inspector()->frontendWatch()->isPaused();
        },
        m_debugAgent, this);
    m_requests->holdWhilePausedBy(m_pausedPageGate);
    if (PhoneUi *phone = m_phone->phoneUi()) {
        // The phone may keep this function longer than the gate lives. The guarded pointer turns
        // null when the gate is destroyed, and the function then answers false, meaning that the
        // action is not held back.
        phone->setPausedHold([gate = QPointer<PausedPageGate>(m_pausedPageGate)](const char *what,
                                                                                 std::function<void()> action) {
            return gate && gate->holdWhilePaused(what, std::move(action));
        });
    }
    m_debugLink = std::make_unique<DebugAppLink>(m_debugAgent, m_BrinWidgetManager, m_phone);
}

// Gives the window the user sees as the phone: the PhoneUi while there is one, otherwise the
// frame. Callers must have a phone, because m_phone is not checked here.
QWidget *TorvalineControlPanel::phoneWindow() const
{
    // The host lives as long as the frame, unless it was torn down first.
    if (PhoneUi *phone = m_phone->phoneUi())
        return phone;
    return m_phone;
}

QWebPage *TorvalineControlPanel::phonePage() const
{
    return m_phone->currentPage();
}

void TorvalineControlPanel::closePhone()
{
    m_phone->closePhone();
    // The phone window left the frame for the panel: it closes on its own.
    phoneWindow()->close();
}

// Takes ownership of the new record and frees the old one, so pointers kept to the earlier record
// become invalid.
void TorvalineControlPanel::setStartupRecord(std::unique_ptr<StartupParameters> record)
{
    m_parameters = std::move(record);
}

// m_appOpened is true between the opening of an app and the start of its first page. Called in
// that gap, this marks the coming load so that loadStartedSlot() does not hide the inspector
// again; called later, the flag stays false, as a page's own navigation keeps the inspector
// anyway.
void TorvalineControlPanel::showInspectorWithApp()
{
    // The app's first page, still to come, keeps the inspector open.
    m_inspectorWithApp = m_appOpened;
    showWebInspectorSlot();
}

// Window behaviour

void TorvalineControlPanel::minimizeWindow()
{
    showMinimized();
}

void TorvalineControlPanel::moveWindow(const QPoint &start, const QPoint &end)
{
    // Shifts the window by the distance dragged: from 675, 30, a drag from 100, 10 to 110, 25
    // moves it to 685, 45.
    move(frameGeometry().topLeft() + end - start);
}

void TorvalineControlPanel::activateMessageBox()
{
    m_boxes.activate();
}

void TorvalineControlPanel::bringToFront()
{
    ToolWindow::bringToFront(this, phoneWindow());
}

void TorvalineControlPanel::raiseWindows()
{
    ToolWindow::raiseInactive(this, phoneWindow());
}

// The drag helper sees the event first, and the base class still gets it; the release and move
// handlers do the same.
void TorvalineControlPanel::mousePressEvent(QMouseEvent *event)
{
    m_drag.press(*event);
    TorvalineWidget::mousePressEvent(event);
}

void TorvalineControlPanel::mouseReleaseEvent(QMouseEvent *event)
{
    m_drag.release(*event);
    TorvalineWidget::mouseReleaseEvent(event);
}

void TorvalineControlPanel::mouseMoveEvent(QMouseEvent *event)
{
    m_drag.move(*event, ToolWindow::availableArea());
    TorvalineWidget::mouseMoveEvent(event);
}

void TorvalineControlPanel::closeEvent(QCloseEvent *event)
{
    // The app stands at a break: every debugger lets it go, and the
    // simulator closes once it runs.
    if (m_requests->holdWindowClose("Closing the simulator", this)) {
        // Ends the sessions that keep the page at its break, both the remote ones and the
        // inspector's own front end, and then refuses this close event.
        m_debugAgent->endDebuggerSession();
        if (ParentInspector *inspector = m_inspectorKeeper->existing())
            inspector->inspector()->closeFrontend();
        event->ignore();
        return;
    }
    closePhone();
    if (ParentInspector *inspector = m_inspectorKeeper->existing())
        inspector->close();
    // The application is the timer's context, so the quit still comes if the panel is destroyed
    // within the 100 milliseconds.
    QTimer::singleShot(100, QCoreApplication::instance(), &QCoreApplication::quit);
    event->accept();
}

// The constructor leaves the phone hidden; it appears here together with the panel, and again each
// time the panel is shown.
void TorvalineControlPanel::showEvent(QShowEvent *event)
{
    phoneWindow()->show();
    TorvalineWidget::showEvent(event);
}

// Returning true stops the event before it reaches its window, so a shortcut that was handled is
// not typed into the page as well. Everything else goes on to the base class.
bool TorvalineControlPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && m_shortcuts.handle(*static_cast<QKeyEvent *>(event)))
        return true;
    // The phone window shows the page: closed at a break, it waits.
    if (event->type() == QEvent::Close && m_phone && watched == phoneWindow()
        && m_requests->holdWindowClose("Closing the phone", phoneWindow())) {
        // Marks the close as refused in addition to filtering it, so whoever sent the event sees
        // that the window did not accept it.
        event->ignore();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Toolbar

void TorvalineControlPanel::setTitleBarText(const QString &text)
{
    // The shadow is a label of its own behind the title, so both must always carry the same text.
    WindowTitle->setText(text);
    WindowTitleShadow->setText(text);
}

void TorvalineControlPanel::traslateUi()
{
    helpButton->setText(tr("Help"));
    qCDebug(lcWorkbench) << helpButton->text();
    repaint();
}

void TorvalineControlPanel::helpClicked()
{
    QUrl url(QStringLiteral("//developer.orvel.com/vesk/web-apps/"));
    url.setScheme(QStringLiteral("http"));
    QDesktopServices::openUrl(url);
}

void TorvalineControlPanel::clearButtonFocus()
{
    m_tools.clearFocus();
}

void TorvalineControlPanel::controlPanelButtonsDisplayDisable(bool disabled)
{
    // Remote debugging is asked for at each call, so the inspector and reload buttons follow its
    // present state.
    m_tools.show(disabled, m_inspectorKeeper->isRemoteDebugging());
}

void TorvalineControlPanel::resetToolbar(bool reset)
{
    // A reload of a platform app rebuilds the views under the inspector.
    resetTools(reset, m_requests->isReloading());
}

// With reset set, the tools of the previous page are put away: the device form and the location
// window go, and so does the inspector unless keepInspector is set. The same flag is passed on as
// "disabled", so the buttons stay off until loadFinishedSlot() passes false. On the start page the
// tools are switched off whatever the arguments are.
void TorvalineControlPanel::resetTools(bool reset, bool keepInspector)
{
    if (reset) {
        ParentInspector *inspector = m_inspectorKeeper->existing();
        if (inspector && !keepInspector)
            inspector->hide();
        TorvalineDeviceEngine::instance()->closeDeviceUi();
        m_location.hide();
    }
    if (m_BrinWidgetManager->isDefaultPageOpened())
        m_tools.disableAll();
    else
        controlPanelButtonsDisplayDisable(reset);
}

// Opening web apps

bool TorvalineControlPanel::openWebAppChecked(const QString &configPath)
{
    return m_requests->open(configPath);
}

bool TorvalineControlPanel::openWebAppUrl(const QString &configPath, const QString &serverUrl)
{
    return m_requests->preview(configPath, serverUrl);
}

void TorvalineControlPanel::messageReceived(const QString &message, LocalPeer::Answer answer)
{
    // The answer is captured by value, so it is still there if the outcome arrives after this
    // method has returned. Empty text means success, which is why a failure without a reason is
    // given a general message.
    m_requests->handOver(message, [answer](const WebAppRequests::Outcome &outcome) {
        if (outcome.kind == WebAppRequests::Outcome::Done)
            answer(QString());
        else
            answer(outcome.reason.isEmpty() ? tr("The web app did not open.") : outcome.reason);
    });
}

QString TorvalineControlPanel::laterInstanceRefusal(const QString &message) const
{
    return m_requests->handOverRefusal(message);
}

// Only the opening of the start page matters: its tools are reset and the debug link lets go of
// the last app. False changes nothing.
void TorvalineControlPanel::setDefaultPageSettings(bool opened)
{
    if (opened) {
        resetToolbar(true);
        if (m_debugLink)
            m_debugLink->forgetApp();
    }
}

void TorvalineControlPanel::currentWebAppClosingSlot()
{
    // The page's unload handlers run first, while the app is still the current one, and then the
    // debug link forgets it.
    m_phone->executeWindowOnUnload();
    if (m_debugLink)
        m_debugLink->forgetApp();
}

// Clears away the tools around the app, but does not close the app itself; closeWebApp() asks
// m_requests for that.
void TorvalineControlPanel::closeApp()
{
    closeInspectorWindow();
    resetToolbar(true);
}

void TorvalineControlPanel::closeInvalidWebApp()
{
    // Only tells the user; the closing itself is done by closeWebApp().
    DialogService::information(phoneWindow(), tr("Web app invalid"), tr("The web app is closed because it is invalid."));
}

void TorvalineControlPanel::closeWebApp()
{
    m_requests->close("Closing the invalid web app");
}

// Runs when the user comes back to the panel. While an app is opening nothing is done. Otherwise a
// local app other than the start page has its manifest path sent out through updateWebAppContents,
// which reaches a controller joined by connectUpdateWebAppContents().
void TorvalineControlPanel::onActivateControlPanel()
{
    if (m_requests->isOpening())
        return;
    WriteLog(4, kActionsTag, "onActivateControlPanel \n");
    if (m_BrinWidgetManager->isLocalWebApp() && !m_BrinWidgetManager->isDefaultPageOpened()) {
        emit updateWebAppContents(m_BrinWidgetManager->manifestPath());
        WriteLog(4, kActionsTag, "onActivateControlPanel emit updateWebAppContents \n");
    }
    // Back from editing the app's files: without an IDE, which reports its
    // own changes, the changes the file watcher saw are offered now.
    if (!m_ide.channel())
        displayPopupMessageBoxWhenDirtyAndNoPreviewing();
}

// File changes and reload

void TorvalineControlPanel::setWidgetDirty(const QString &path)
{
    // Only records the change; the user is asked later, through
    // displayPopupMessageBoxWhenDirtyAndNoPreviewing().
    m_changes.noteChange(path, m_BrinWidgetManager->manifestPath());
}

void TorvalineControlPanel::displayPopupMessageBoxWhenDirtyAndNoPreviewing()
{
    m_reloadOffer->showChangePrompt();
}

void TorvalineControlPanel::updateReloadOption()
{
    m_reloadOffer->updateReloadOption();
}

void TorvalineControlPanel::updateReloadStatus()
{
    m_reloadOffer->updateReloadStatus();
}

// Null until the reload offer is built, so callers have to check the result.
CheckboxMessageWindow *TorvalineControlPanel::reloadPrompt() const
{
    return m_reloadOffer ? m_reloadOffer->prompt() : nullptr;
}

// Before the reload offer exists this answers true while reloadWebApp() answers false: ask first,
// and do not reload unasked.
bool TorvalineControlPanel::isAskReload() const
{
    return !m_reloadOffer || m_reloadOffer->isAskReload();
}

bool TorvalineControlPanel::reloadWebApp() const
{
    return m_reloadOffer && m_reloadOffer->reloadWebApp();
}

// Unlike the two queries above, this needs the reload offer to exist already.
bool TorvalineControlPanel::askReloadWebApp()
{
    return m_reloadOffer->askReloadWebApp();
}

void TorvalineControlPanel::setReloadStatus(bool reload)
{
    TorvalineSettings::instance()->setReloadStatus(reload);
}

void TorvalineControlPanel::reopenCurrentWebApp()
{
    // The IDE's changed files: opened anew, the phone language reset.
    m_requests->reopenAfterChanges("Reopening the app the IDE changed", m_BrinWidgetManager->manifestPath(), false);
}

void TorvalineControlPanel::connectUpdateWebAppContents(ResMonitorController *controller)
{
    connect(this, &TorvalineControlPanel::updateWebAppContents, controller,
            &ResMonitorController::updateWebAppContentsSlot);
}

void TorvalineControlPanel::refreshClicked()
{
    // Serves the reload button and the IDE's reload request alike; loadFinishedSlot() tells
    // m_requests when the page is done.
    m_requests->reload();
}

// Debugging, inspector and tools

void TorvalineControlPanel::startDebugger(const QString &inspectorUrl)
{
    qCDebug(lcWorkbench) << "TorvalineControlPanel::startDebugger" << "inspectorUrl" << inspectorUrl;
    m_remoteDebug->startDebugger();
}

void TorvalineControlPanel::listTabs()
{
    m_remoteDebug->listTabs();
}

void TorvalineControlPanel::debuggerDisconnected()
{
    m_remoteDebug->debuggerDisconnected();
}

void TorvalineControlPanel::startInspector()
{
    qCDebug(lcWorkbench) << "TorvalineControlPanel::startInspector";
    // Ends the remote mode on the inspector window, whose state
    // controlPanelButtonsDisplayDisable() takes into account for the buttons.
    inspectorWindow()->setRemoteDebugging(false);
}

// The result is used without a null check, as in startInspector(); code that can do without the
// window asks the keeper's existing() instead, which may return null.
ParentInspector *TorvalineControlPanel::inspectorWindow()
{
    return m_inspectorKeeper->window();
}

void TorvalineControlPanel::webInspectorClicked()
{
    m_inspectorKeeper->toggle();
}

void TorvalineControlPanel::updateWebInspector()
{
    m_inspectorKeeper->followPage();
}

void TorvalineControlPanel::closeInspectorWindow()
{
    m_inspectorKeeper->close();
}

bool TorvalineControlPanel::isDebuggerConnected() const
{
    return m_inspectorKeeper->isDebuggerConnected();
}

// webInspectorClicked() toggles the window, so calling it on a visible inspector would hide it;
// the test makes this a plain "show".
void TorvalineControlPanel::showWebInspectorSlot()
{
    if (!inspectorWindow()->isVisible())
        webInspectorClicked();
}

void TorvalineControlPanel::resetWebInspector()
{
    closeInspectorWindow();
}

// Runs at the start of every page load and decides which tools survive it. The first load after an
// app was opened finds m_appOpened true, so the inspector stays only for a reload or when
// showInspectorWithApp() asked for it. A link followed later finds it false and keeps the
// inspector. Both flags are cleared here, so they count for one load only.
void TorvalineControlPanel::loadStartedSlot()
{
    qCDebug(lcWorkbench) << "\nTorvalineControlPanel :: Load Startedslot";
    // The app's own navigation (a link, a script) keeps the inspector on
    // the app, as a reload does; an app just opened starts without it.
    const bool ownNavigation = !m_appOpened;
    m_appOpened = false;
    // The reset applies to platform apps only; for others the device form and the location window
    // stay open and the buttons are not switched off for the load.
    resetTools(m_BrinWidgetManager->isVeskApp(), m_requests->isReloading() || ownNavigation || m_inspectorWithApp);
    m_inspectorWithApp = false;
    // The start page has no location tool, so the tool is pointed at a page only when an app is
    // open.
    if (!m_BrinWidgetManager->isDefaultPageOpened())
        m_location.followPage(m_phone->currentPage());
    if (m_debugLink)
        m_debugLink->reportOpenApp();
    updateWebInspector();
}

// Counterpart of loadStartedSlot(): ends a running reload and enables the tools that the app
// allows. The start page keeps them all off.
void TorvalineControlPanel::loadFinishedSlot()
{
    m_requests->reloadEnded();
    if (m_BrinWidgetManager->isDefaultPageOpened())
        m_tools.disableAll();
    else
        controlPanelButtonsDisplayDisable(false);
}

void TorvalineControlPanel::locationClicked()
{
    // A disabled button sends no clicks, so this test is for callers that come by another way than
    // the button.
    if (locationButton->isEnabled())
        m_location.toggle(m_phone->currentPage());
}

void TorvalineControlPanel::settingsClicked()
{
    TorvalineDeviceEngine::instance()->showDeviceUi(this, ToolWindow::Flags);
}

void TorvalineControlPanel::networkClicked()
{
    TorvalineSettings *settings = TorvalineSettings::instance();
    // Asking for the instance builds the window on first use; after that, each click shows or
    // hides the same one.
    settings->setVisible(!settings->isVisible());
}

void TorvalineControlPanel::rotateClicked()
{
    // A phone whose skin cannot turn has the action disabled: nothing happens.
    if (PhoneUi *phone = m_phone->phoneUi())
        phone->rotateAction()->trigger();
}

// Also reached from the phone through showKeyBoardSlot(), so the button's state is tested here: an
// app whose keyboard tool is switched off cannot open the keyboard that way either.
void TorvalineControlPanel::keyboardClicked()
{
    if (keyboardButton->isEnabled())
        launchOnScreenKeyboard();
}

void TorvalineControlPanel::showKeyBoardSlot()
{
    keyboardClicked();
}

void TorvalineControlPanel::removeDeviceIDCookie()
{
    // The destructor sets m_phone to null, and an early return from the constructor may leave it
    // unset; the call then does nothing.
    if (m_phone)
        m_phone->removeDeviceIDCookie();
}

void TorvalineControlPanel::initMerrowSimChannel()
{
    // The constructor calls this only for a positive port, and before the command line's app is
    // opened, so the channel has been started by then.
    m_ide.start(m_parameters->idePort);
}
