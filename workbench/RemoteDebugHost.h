#ifndef KORDANE_WORKBENCH_REMOTEDEBUGHOST_H
#define KORDANE_WORKBENCH_REMOTEDEBUGHOST_H

#include <QString>

// What remote debugging asks of the control panel, which implements this;
// tests plug in their own.
class RemoteDebugHost
{
public:
    virtual ~RemoteDebugHost() = default;

    // The inspector window's remote mode (its inspector serves the back-end
    // page) and whether a debugger is attached through it. Reading never
    // builds the window: without one, both are false.
    virtual bool isRemoteDebugging() const = 0;
    virtual void setRemoteDebugging(bool remote) = 0;
    virtual bool isDebuggerConnected() const = 0;
    virtual void setDebuggerConnected(bool connected) = 0;

    // A web app (not the start page) is on the phone, and its manifest.
    virtual bool hasOpenApp() const = 0;
    virtual QString manifestPath() const = 0;

    // The inspector window follows the mode; the tools follow the mode.
    virtual void updateWebInspector() = 0;
    virtual void updateTools() = 0;
    virtual void closeInspectorWindow() = 0;
    // While the debugged page stands at a break, the panel takes no input.
    virtual void setInputLocked(bool locked) = 0;
};

#endif
