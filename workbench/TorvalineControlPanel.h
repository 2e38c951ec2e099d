#ifndef KORDANE_WORKBENCH_TORVALINECONTROLPANEL_H
#define KORDANE_WORKBENCH_TORVALINECONTROLPANEL_H

#include "core/LocalPeer.h"
#include "core/TorvalineWidget.h"
#include "workbench/AppChangeWatcher.h"
#include "workbench/AppReloadPromptHost.h"
#include "workbench/IdeChannelKeeper.h"
#include "workbench/IdeChannelPanel.h"
#include "workbench/InspectorWindowHost.h"
#include "workbench/LocationWindowKeeper.h"
#include "workbench/MessageBoxRaiser.h"
#include "workbench/PanelShortcuts.h"
#include "workbench/SettingsWindowAdopter.h"
#include "workbench/ToolbarTools.h"
#include "workbench/ToolbarUi.h"
#include "workbench/WebAppRequests.h"
#include "workbench/WebAppRequestsHost.h"
#include "workbench/WindowDrag.h"

#include <QPoint>

#include <functional>
#include <memory>

class AppReloadPrompt;
class BrinWidgetManager;
class ChannelWrapper;
class CheckboxMessageWindow;
class DebugAppLink;
class InspectorWindowKeeper;
class DebugAgent;
class MapLocation;
class ParentInspector;
class PanelDebugHost;
class PausedPageGate;
class PhoneChrome;
class RemoteDebugCoordinator;
class QNetworkAccessManager;
class StorageManager;
struct StartupParameters;

// The simulator's main window: a frameless toolbar that owns the inspector
// window, the location window, the debug agent, the IDE channel and the
// reload prompt. Built once by start-up from the start-up record, which it
// owns from then on; it loads the configuration, opens the web app the
// record names (or else the default start page), applies the record of every
// later instance of the program and catches the application's shortcuts.
class TorvalineControlPanel : public TorvalineWidget,
                              public Ui::Toolbar,
                              public IdeChannelPanel,
                              public WebAppRequestsHost,
                              public InspectorWindowHost,
                              public AppReloadPromptHost
{
    Q_OBJECT

public:
    // Dirty flags of the open web app's files.
    enum DirtyFlag {
        ManifestChanged = AppChangeWatcher::ManifestChanged,
        PageFileChanged = AppChangeWatcher::PageFileChanged,
        FolderGone = AppChangeWatcher::FolderGone
    };

    explicit TorvalineControlPanel(StartupParameters *parameters, QWidget *parent = nullptr);
    ~TorvalineControlPanel() override;

    // False when construction failed (the configuration could not be read or
    // the command line's web app did not open); the user has been told why.
    bool isConstructed() const { return m_constructed; }
    const StartupParameters &startupParameters() const { return *m_parameters; }

    // The inspector window, built the first time it is needed.
    ParentInspector *inspectorWindow();
    PhoneChrome *phoneChrome() const { return m_phone; }
    MapLocation *locationWindow() const { return m_location.window(); }
    DebugAgent *debugAgent() const override { return m_debugAgent; }
    ChannelWrapper *ideChannel() const { return m_ide.channel(); }
    CheckboxMessageWindow *reloadPrompt() const;
    int dirtyFlags() const { return m_changes.flags(); }
    bool isOpening() const override { return m_requests->isOpening(); }
    bool isReloading() const { return m_requests->isReloading(); }

    // Why a later instance's text cannot be taken now (it is no start-up
    // record, a dialog or a debugging session stops it, or what it opens is
    // refused); empty when it can. The later instance tells its user.
    QString laterInstanceRefusal(const QString &message) const;

    void bringToFront() override;
    void raiseWindows() override;
    void resetToolbar(bool reset) override;
    void clearButtonFocus();
    bool doActivateConsoleActions();
    void initMerrowSimChannel() override;
    bool askReloadWebApp() override;

    // The one road of every request to open, reopen, reload or close an app.
    WebAppRequests &requests() { return *m_requests; }
    // A later instance's request; `answer` tells it how the request ended.
    void messageReceived(const QString &message, LocalPeer::Answer answer);

    // The IDE channel's view of the panel.
    void setOpening(bool opening) override { m_requests->setOpening(opening); }
    bool openWebAppChecked(const QString &configPath) override;
    bool openWebAppUrl(const QString &configPath, const QString &serverUrl) override;
    void closeWebApp() override;
    void closeInvalidWebApp() override;
    bool isAskReload() const override;
    bool reloadWebApp() const override;
    void reopenCurrentWebApp() override;
    void connectUpdateWebAppContents(ResMonitorController *controller) override;

    // The inspector window's state and end, for the opener and the panel.
    bool isDebuggerConnected() const override;
    void closeInspectorWindow() override;
    // The window of the phone that the phone frame holds; the shortcuts ask
    // whether it is active.
    QWidget *phoneWindow() const override;

    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    void updateWebAppContents(const QString &manifestPath);

public slots:
    void locationClicked();
    void refreshClicked() override;
    void settingsClicked();
    void networkClicked();
    void helpClicked();
    void keyboardClicked();
    void rotateClicked();
    void webInspectorClicked() override;
    void updateWebInspector();
    void setTitleBarText(const QString &text);
    void setDefaultPageSettings(bool opened);
    void startInspector();
    void startDebugger(const QString &inspectorUrl);
    void debuggerDisconnected();
    void minimizeWindow();
    void removeDeviceIDCookie();
    void resetWebInspector();
    void updateReloadOption();
    void updateReloadStatus();
    void setReloadStatus(bool reload) override;
    void closeApp();
    void loadStartedSlot();
    void loadFinishedSlot();
    void setWidgetDirty(const QString &path);
    void moveWindow(const QPoint &start, const QPoint &end);
    void listTabs();
    void traslateUi();
    void activateMessageBox();
    void showKeyBoardSlot();
    void showWebInspectorSlot();
    void controlPanelButtonsDisplayDisable(bool disabled) override;
    void displayPopupMessageBoxWhenDirtyAndNoPreviewing();
    void currentWebAppClosingSlot();
    void onActivateControlPanel();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // The requests', the inspector keeper's and the reload prompts' view of
    // the panel.
    StartupParameters &startupRecord() override { return *m_parameters; }
    void setStartupRecord(std::unique_ptr<StartupParameters> record) override;
    QWebPage *phonePage() const override;
    // Runs the page's unload handler and closes the phone window.
    void closePhone() override;
    void showInspectorWithApp() override;

    void createPhone();
    void connectSignals();
    void setUpDebugAgent();
    // resetToolbar, with the inspector window kept open when asked.
    void resetTools(bool reset, bool keepInspector);

    PhoneChrome *m_phone = nullptr;
    AppChangeWatcher m_changes;
    std::unique_ptr<StartupParameters> m_parameters;
    ToolbarTools m_tools;
    DebugAgent *m_debugAgent = nullptr;
    PausedPageGate *m_pausedPageGate = nullptr;
    RemoteDebugCoordinator *m_remoteDebug = nullptr;
    IdeChannelKeeper m_ide;
    bool m_constructed = true;
    WindowDrag m_drag;
    PanelShortcuts m_shortcuts{*this};
    LocationWindowKeeper m_location;
    SettingsWindowAdopter m_settingsWindow;
    MessageBoxRaiser m_boxes;
    StorageManager *m_storage = nullptr;
    BrinWidgetManager *m_BrinWidgetManager = nullptr;
    // An app was opened since the last page load started.
    bool m_appOpened = false;
    QNetworkAccessManager *m_networkManager = nullptr;
    // The inspector stays open over the page of the app that has just opened.
    bool m_inspectorWithApp = false;
    std::unique_ptr<WebAppRequests> m_requests;
    std::unique_ptr<AppReloadPrompt> m_reloadOffer;
    std::unique_ptr<InspectorWindowKeeper> m_inspectorKeeper;
    std::unique_ptr<PanelDebugHost> m_debugHost;
    std::unique_ptr<DebugAppLink> m_debugLink;
};

#endif
