#ifndef KORDANE_WORKBENCH_APPRELOADPROMPT_H
#define KORDANE_WORKBENCH_APPRELOADPROMPT_H

#include "workbench/AppChangeWatcher.h"

#include <QCoreApplication>
#include <QString>

class AppReloadPromptHost;
class BrinWidgetManager;
class CheckboxMessageWindow;
class MessageBoxRaiser;
class QWidget;
class WebAppRequests;

// The panel's prompts about the open app's edited files: the reload prompt
// the IDE asks through (with its remembered answer), and the message the
// panel shows for the changes the file watcher saw.
class AppReloadPrompt
{
    // The texts are the panel's.
    Q_DECLARE_TR_FUNCTIONS(TorvalineControlPanel)

public:
    // The reload prompt is a child of `owner`; a reload or a close goes
    // through `requests`.
    AppReloadPrompt(QWidget *owner, AppReloadPromptHost &host, BrinWidgetManager *manager, AppChangeWatcher &changes,
                    WebAppRequests &requests, MessageBoxRaiser &boxes);

    CheckboxMessageWindow *prompt() const { return m_prompt; }
    bool isAskReload() const { return m_askReload; }
    bool reloadWebApp() const;
    bool askReloadWebApp();
    void updateReloadOption();
    void updateReloadStatus();
    // Shows what the watched changes call for, unless an open runs or a
    // message box is about to show.
    void showChangePrompt();

private:
    void offerReload(const AppChangeWatcher::Decision &decision, const QString &manifest);
    void closeGoneApp();

    AppReloadPromptHost &m_host;
    BrinWidgetManager *m_manager;
    AppChangeWatcher &m_changes;
    WebAppRequests &m_requests;
    MessageBoxRaiser &m_boxes;
    CheckboxMessageWindow *m_prompt;
    bool m_askReload = true;
};

#endif
