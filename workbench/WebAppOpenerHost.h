#ifndef KORDANE_WORKBENCH_WEBAPPOPENERHOST_H
#define KORDANE_WORKBENCH_WEBAPPOPENERHOST_H

#include <memory>

class QWidget;
struct StartupParameters;

// What the roads to an open app ask of the control panel, which implements
// this.
class WebAppOpenerHost
{
public:
    virtual ~WebAppOpenerHost() = default;

    // The start-up record the panel applies, and a later instance's one in
    // its place.
    virtual StartupParameters &startupRecord() = 0;
    virtual void setStartupRecord(std::unique_ptr<StartupParameters> record) = 0;

    // The window of the phone, which the failure boxes sit on, and its end.
    virtual QWidget *phoneWindow() const = 0;
    virtual void closePhone() = 0;
    // While an open runs, the file-change prompts wait.
    virtual void setOpening(bool opening) = 0;
    virtual bool isDebuggerConnected() const = 0;

    // The panel's windows and tools around an open.
    virtual void controlPanelButtonsDisplayDisable(bool disabled) = 0;
    virtual void resetToolbar(bool reset) = 0;
    virtual void closeInspectorWindow() = 0;
    virtual void raiseWindows() = 0;
    virtual void bringToFront() = 0;

    // What a start-up record asks for besides an app.
    virtual void refreshClicked() = 0;
    // The inspector shows, and stays, with the app that has just opened.
    virtual void showInspectorWithApp() = 0;
    virtual void initMerrowSimChannel() = 0;
};

#endif
