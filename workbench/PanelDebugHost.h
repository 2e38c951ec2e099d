#ifndef KORDANE_WORKBENCH_PANELDEBUGHOST_H
#define KORDANE_WORKBENCH_PANELDEBUGHOST_H

#include "workbench/RemoteDebugHost.h"

class InspectorWindowKeeper;
class TorvalineControlPanel;

// Remote debugging's view of the control panel: the modes of its inspector
// window, the app on its phone, its tools and its input.
class PanelDebugHost : public RemoteDebugHost
{
public:
    PanelDebugHost(TorvalineControlPanel &panel, InspectorWindowKeeper &inspector);

    bool isRemoteDebugging() const override;
    void setRemoteDebugging(bool remote) override;
    bool isDebuggerConnected() const override;
    void setDebuggerConnected(bool connected) override;
    bool hasOpenApp() const override;
    QString manifestPath() const override;
    void updateWebInspector() override;
    void updateTools() override;
    void closeInspectorWindow() override;
    void setInputLocked(bool locked) override;

private:
    TorvalineControlPanel &m_panel;
    InspectorWindowKeeper &m_inspector;
};

#endif
