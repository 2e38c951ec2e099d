#ifndef KORDANE_WORKBENCH_IDECHANNELPANEL_H
#define KORDANE_WORKBENCH_IDECHANNELPANEL_H

#include <QString>

class ResMonitorController;

// What the IDE channel's controllers ask of the control panel, which
// implements this; tests plug in their own panel.
class IdeChannelPanel
{
public:
    virtual ~IdeChannelPanel() = default;

    // The flag the panel's own open operation sets while it opens.
    virtual void setOpening(bool opening) = 0;
    virtual bool openWebAppChecked(const QString &configPath) = 0;
    virtual bool openWebAppUrl(const QString &configPath, const QString &serverUrl) = 0;
    virtual void webInspectorClicked() = 0;
    virtual void refreshClicked() = 0;
    virtual void bringToFront() = 0;

    // The phone frame closes the current web app; closeInvalidWebApp then
    // tells the user and finishes the closing.
    virtual void closeWebApp() = 0;
    virtual void closeInvalidWebApp() = 0;

    // The reload prompt and its remembered answer.
    virtual bool isAskReload() const = 0;
    virtual bool askReloadWebApp() = 0;
    virtual bool reloadWebApp() const = 0;
    virtual void setReloadStatus(bool reload) = 0;
    // Opens the current web app again from its manifest path.
    virtual void reopenCurrentWebApp() = 0;

    // Connects the panel's updateWebAppContents(const QString &) signal to
    // the controller's updateWebAppContentsSlot.
    virtual void connectUpdateWebAppContents(ResMonitorController *controller) = 0;
};

#endif
