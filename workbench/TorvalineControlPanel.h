#ifndef KORDANE_WORKBENCH_TORVALINECONTROLPANEL_H
#define KORDANE_WORKBENCH_TORVALINECONTROLPANEL_H

#include "core/TorvalineWidget.h"
#include "workbench/AppChangeWatcher.h"
#include "workbench/IdeChannelPanel.h"
#include "workbench/OpenRequestQueue.h"
#include "workbench/RemoteDebugHost.h"
#include "workbench/ToolbarTools.h"
#include "workbench/ToolbarUi.h"

#include <QPoint>

#include <functional>
#include <memory>

class AppReloadPrompt;
class BrinWidgetManager;
class ChannelWrapper;
class CheckboxMessageWindow;
class InspectorWindowKeeper;
class DebugAgent;
class MapLocation;
class TorvalineSettings;
class WebAppOpener;
class ParentInspector;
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
                              public RemoteDebugHost
{
    Q_OBJECT

public:
    // Which modal windows count as an open dialog that an open must not
    // replace: each road into the panel has its own rule.
    enum class DialogRule { AnyDialog, MessageOrInput, MessageOnly };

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
    MapLocation *locationWindow() const { return m_location; }
    DebugAgent *debugAgent() const { return m_debugAgent; }
    ChannelWrapper *ideChannel() const { return m_channel.get(); }
    CheckboxMessageWindow *reloadPrompt() const;
    int dirtyFlags() const { return m_changes.flags(); }
    bool isOpening() const { return m_opening; }
    bool isReloading() const { return m_reloading; }

    // The application's active modal window counts as an open dialog.
    static bool hasOpenDialog(DialogRule rule);
    // Why a later instance's text cannot be taken now (it is no start-up
    // record, a dialog or a debugging session stops it, or what it opens is
    // refused); empty when it can. The later instance tells its user.
    QString laterInstanceRefusal(const QString &message) const;

    void bringToFront() override;
    void raiseWindows();
    void resetToolbar(bool reset);
    void clearButtonFocus();
    bool doActivateConsoleActions();
    void initMerrowSimChannel();
    bool askReloadWebApp() override;
    bool closeCurrentWebApp();

    // The one road of every request to open an app (the open dialog, the
    // command line, a later instance, the IDE, the debugger): the request
    // runs now or, when it arrives while another one runs, right after it,
    // in the order asked. It must hold its own copies of what it needs.
    // Returns the request's result, or true for one that waits.
    bool requestOpen(std::function<bool()> request);

    // The IDE channel's view of the panel.
    void setOpening(bool opening) override { m_opening = opening; }
    bool openWebAppChecked(const QString &configPath) override;
    bool openWebAppUrl(const QString &configPath, const QString &serverUrl) override;
    void closeWebApp() override;
    void closeInvalidWebApp() override;
    bool isAskReload() const override;
    bool reloadWebApp() const override;
    void reopenCurrentWebApp() override;
    void connectUpdateWebAppContents(ResMonitorController *controller) override;

    // Remote debugging's view of the panel.
    bool isRemoteDebugging() const override;
    void setRemoteDebugging(bool remote) override;
    bool isDebuggerConnected() const override;
    void setDebuggerConnected(bool connected) override;
    bool hasOpenApp() const override;
    QString manifestPath() const override;
    void updateTools() override;
    void closeInspectorWindow() override;
    void setInputLocked(bool locked) override;

    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    void updateWebAppContents(const QString &manifestPath);

public slots:
    void openClicked();
    void locationClicked();
    void refreshClicked() override;
    void settingsClicked();
    void networkClicked();
    void helpClicked();
    void keyboardClicked();
    void rotateClicked();
    void webInspectorClicked() override;
    void updateWebInspector() override;
    void setTitleBarText(const QString &text);
    void setDefaultPageSettings(bool opened);
    void startInspector();
    void startDebugger(const QString &inspectorUrl);
    void launchTab(const QString &url);
    void debuggerDisconnected();
    void openDefaultWidget();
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
    // A later instance's start-up record in its text form.
    void messageReceived(const QString &message);
    void listTabs();
    void traslateUi();
    void activateMessageBox();
    void showKeyBoardSlot();
    void showWebInspectorSlot();
    void controlPanelButtonsDisplayDisable(bool disabled);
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
    friend class AppReloadPrompt;
    friend class InspectorWindowKeeper;
    friend class WebAppOpener;

    bool handleShortcut(const QKeyEvent *event);
    // The window of the phone that the phone frame holds.
    QWidget *phoneWindow() const;
    // Runs the page's unload handler and closes the phone window.
    void closePhone();
    void createPhone();
    void showBoxSoon(int delay);
    void placeSettingsWindow();
    void adoptSettingsWindow(TorvalineSettings *settings);
    void connectSignals();
    void setUpDebugAgent();
    // resetToolbar, with the inspector window kept open when asked.
    void resetTools(bool reset, bool keepInspector);
    // The open app's config.xml as a URL.
    QUrl manifestUrl() const;
    // Tells the debug agent which app the phone shows, if any.
    void reportOpenApp();
    static void bringForward(QWidget *window);

    PhoneChrome *m_phone = nullptr;
    AppChangeWatcher m_changes;
    std::unique_ptr<StartupParameters> m_parameters;
    ToolbarTools m_tools;
    DebugAgent *m_debugAgent = nullptr;
    PausedPageGate *m_pausedPageGate = nullptr;
    RemoteDebugCoordinator *m_remoteDebug = nullptr;
    std::unique_ptr<ChannelWrapper> m_channel;
    int m_channelPort = 0;
    bool m_constructed = true;
    bool m_dragging = false;
    QPoint m_dragPosition;
    MapLocation *m_location = nullptr;
    bool m_messageBoxPending = false;
    StorageManager *m_storage = nullptr;
    BrinWidgetManager *m_BrinWidgetManager = nullptr;
    bool m_reloading = false;
    // An app was opened since the last page load started.
    bool m_appOpened = false;
    QNetworkAccessManager *m_networkManager = nullptr;
    bool m_opening = false;
    OpenRequestQueue m_openRequests;
    std::unique_ptr<WebAppOpener> m_opener;
    std::unique_ptr<AppReloadPrompt> m_reloadOffer;
    std::unique_ptr<InspectorWindowKeeper> m_inspectorKeeper;
};

#endif
