#ifndef KORDANE_WORKBENCH_APPRELOADPROMPT_H
#define KORDANE_WORKBENCH_APPRELOADPROMPT_H

#include "workbench/AppChangeWatcher.h"

#include <QString>

class BrinWidgetManager;
class CheckboxMessageWindow;
class TorvalineControlPanel;

// The panel's prompts about the open app's edited files: the reload prompt
// the IDE asks through (with its remembered answer), and the message the
// panel shows for the changes the file watcher saw.
class AppReloadPrompt
{
public:
    AppReloadPrompt(TorvalineControlPanel &panel, BrinWidgetManager *manager);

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

    TorvalineControlPanel &m_panel;
    BrinWidgetManager *m_manager;
    CheckboxMessageWindow *m_prompt;
    bool m_askReload = true;
};

#endif
