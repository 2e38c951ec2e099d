#ifndef KORDANE_WORKBENCH_WEBAPPREQUESTSHOST_H
#define KORDANE_WORKBENCH_WEBAPPREQUESTSHOST_H

#include <memory>

struct StartupParameters;

// What the requests' steps change in the control panel around the app they
// show; the panel implements this.
class WebAppRequestsHost
{
public:
    virtual ~WebAppRequestsHost() = default;

    // The start-up record the panel applies, and a later instance's one in
    // its place.
    virtual StartupParameters &startupRecord() = 0;
    virtual void setStartupRecord(std::unique_ptr<StartupParameters> record) = 0;

    // Runs the page's unload handler and closes the phone window.
    virtual void closePhone() = 0;
    virtual bool isDebuggerConnected() const = 0;

    // The panel's windows and tools around an open.
    virtual void controlPanelButtonsDisplayDisable(bool disabled) = 0;
    virtual void resetToolbar(bool reset) = 0;
    virtual void closeInspectorWindow() = 0;
    virtual void raiseWindows() = 0;
    virtual void bringToFront() = 0;

    // What a start-up record asks for besides an app: the inspector shows,
    // and stays, with the app that has just opened; the IDE's channel.
    virtual void showInspectorWithApp() = 0;
    virtual void initMerrowSimChannel() = 0;
};

#endif
