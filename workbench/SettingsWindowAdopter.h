#ifndef KORDANE_WORKBENCH_SETTINGSWINDOWADOPTER_H
#define KORDANE_WORKBENCH_SETTINGSWINDOWADOPTER_H

#include <functional>

class BrinWidgetManager;
class QWidget;
class TorvalineSettings;

// Makes the settings window, which lives as long as the process, a tool
// window of the panel: now when it exists, else when it is first built
// (what it would store at its start is stored at once, for the pages'
// proxy). The window does not go with the panel.
class SettingsWindowAdopter
{
public:
    // `adopted` makes the owner's own connections to the window.
    SettingsWindowAdopter(QWidget *owner, std::function<void(TorvalineSettings *)> adopted);

    // The window's configuration files reach `manager`.
    void place(BrinWidgetManager *manager);
    // A settings window built from now on is no longer the owner's.
    void stopWaiting();
    // The window leaves the owner; `settings` is null when it was never built.
    void release(TorvalineSettings *settings);

private:
    void adopt(TorvalineSettings *settings);

    QWidget *m_owner;
    std::function<void(TorvalineSettings *)> m_adopted;
    BrinWidgetManager *m_manager = nullptr;
};

#endif
