#ifndef KORDANE_WORKBENCH_WEBAPPOPENER_H
#define KORDANE_WORKBENCH_WEBAPPOPENER_H

#include "workbench/WebAppRequests.h"

#include <QCoreApplication>
#include <QString>

#include <functional>

class AppChangeWatcher;
class BrinWidgetManager;
class MessageBoxRaiser;
class QWidget;
class WebAppOpenerHost;

// The panel's requests that open an app, each with its own steps, all on
// the one road of WebAppRequests: the command line and a later instance's
// start-up record, the IDE's preview, the open dialog and the reopen of the
// shown app.
class WebAppOpener
{
    // The texts are the panel's.
    Q_DECLARE_TR_FUNCTIONS(TorvalineControlPanel)

public:
    // `owner` is the parent of the open dialog.
    WebAppOpener(QWidget *owner, WebAppOpenerHost &host, BrinWidgetManager *manager, WebAppRequests &requests,
                 AppChangeWatcher &changes, MessageBoxRaiser &boxes);

    void openClicked();
    bool openWebAppChecked(const QString &configPath);
    bool openWebAppUrl(const QString &configPath, const QString &serverUrl);
    // A later instance's start-up record in its text form; `answer` hears
    // the outcome.
    void messageReceived(const QString &message, WebAppRequests::Answer answer = {});
    QString laterInstanceRefusal(const QString &message) const;
    // Applies the start-up record: on the road, as the steps of the request
    // that brought it.
    WebAppRequests::Outcome doActivateConsoleActions();
    // Opens the shown app again: from its folder with the phone's language
    // (keepLanguage), or anew with the language reset.
    bool reopen(const char *what, bool keepLanguage);
    void openDefaultPageOrClose();
    // The user is told that nothing opened; then the phone closes.
    void reportFailureAndClose(int activationDelay);

private:
    WebAppRequests::Outcome openWebAppCheckedNow(const QString &configPath);
    WebAppRequests::Outcome openWebAppUrlNow(const QString &configPath, const QString &serverUrl);
    WebAppRequests::Outcome applyLaterInstance(const QString &message);

    QWidget *m_owner;
    WebAppOpenerHost &m_host;
    BrinWidgetManager *m_manager;
    WebAppRequests &m_requests;
    AppChangeWatcher &m_changes;
    MessageBoxRaiser &m_boxes;
    QString m_lastFolder;
};

#endif
