#ifndef KORDANE_WORKBENCH_WEBAPPOPENER_H
#define KORDANE_WORKBENCH_WEBAPPOPENER_H

#include <QCoreApplication>
#include <QString>

class AppChangeWatcher;
class BrinWidgetManager;
class MessageBoxRaiser;
class OpenRequestQueue;
class QWidget;
class WebAppOpenerHost;

// The panel's roads to an open app: the command line and a later
// instance's start-up record, the IDE's preview, the open dialog and the
// reopen from the app's folder. Each one refuses while a dialog or a
// debugging session is in the way and tells the user when the app did not
// open.
class WebAppOpener
{
    // The texts are the panel's.
    Q_DECLARE_TR_FUNCTIONS(TorvalineControlPanel)

public:
    // `owner` is the parent of the open dialog and of the refusals.
    WebAppOpener(QWidget *owner, WebAppOpenerHost &host, BrinWidgetManager *manager, OpenRequestQueue &requests,
                 AppChangeWatcher &changes, MessageBoxRaiser &boxes);

    void openClicked();
    bool openWebAppChecked(const QString &configPath);
    bool openWebAppUrl(const QString &configPath, const QString &serverUrl);
    void messageReceived(const QString &message);
    QString laterInstanceRefusal(const QString &message) const;
    bool doActivateConsoleActions();
    // Opens the current folder app again from its folder with the phone's language.
    bool reopenFromFolder();
    // The user is told that the app did not open, the box brought forward
    // after `activationDelay` ms; then the default page, and the phone
    // closes when even that fails.
    void reportOpenFailure(int activationDelay);
    void openDefaultPageOrClose();
    // The user is told that nothing opened; then the phone closes.
    void reportFailureAndClose(int activationDelay);
    // Shows the panel's refusal unless one is already up.
    void refuse(const QString &text);

private:
    bool openWebAppCheckedNow(const QString &configPath);
    bool openWebAppUrlNow(const QString &configPath, const QString &serverUrl);
    // Refuses, naming the modal window in the log, while any modal window is open.
    bool refuseWhileDialogOpen();
    void applyLaterInstance(const QString &message);
    // The command line's app did not open: the user is told why and the phone closes.
    void reportCommandLineFailure();

    QWidget *m_owner;
    WebAppOpenerHost &m_host;
    BrinWidgetManager *m_manager;
    OpenRequestQueue &m_requests;
    AppChangeWatcher &m_changes;
    MessageBoxRaiser &m_boxes;
    QString m_lastFolder;
    bool m_refusalShown = false;
};

#endif
