/*
 * Forwards each call of the debug host interface to the panel, its inspector keeper or the widget
 * manager. It keeps no state of its own beyond two references, so panel and keeper must outlive
 * it.
 */
#include "workbench/PanelDebugHost.h"

#include "runtime/BrinWidgetManager.h"
#include "workbench/DebugAppLink.h"
#include "workbench/InspectorWindowKeeper.h"
#include "workbench/ParentInspector.h"
#include "workbench/TorvalineControlPanel.h"

PanelDebugHost::PanelDebugHost(TorvalineControlPanel &panel, InspectorWindowKeeper &inspector)
    : m_panel(panel)
    , m_inspector(inspector)
{
}

bool PanelDebugHost::isRemoteDebugging() const
{
    return m_inspector.isRemoteDebugging();
}

void PanelDebugHost::setRemoteDebugging(bool remote)
{
    // The modes are read through the keeper but set on the window itself.
    m_inspector.window()->setRemoteDebugging(remote);
}

bool PanelDebugHost::isDebuggerConnected() const
{
    return m_inspector.isDebuggerConnected();
}

void PanelDebugHost::setDebuggerConnected(bool connected)
{
    m_inspector.window()->setDebuggerConnected(connected);
}

bool PanelDebugHost::hasOpenApp() const
{
    return DebugAppLink::hasOpenApp(BrinWidgetManager::instance(), m_panel.phoneChrome());
}

QString PanelDebugHost::manifestPath() const
{
    return BrinWidgetManager::instance()->manifestPath();
}

void PanelDebugHost::updateWebInspector()
{
    m_panel.updateWebInspector();
}

void PanelDebugHost::updateTools()
{
    m_panel.resetToolbar(false);
}

void PanelDebugHost::closeInspectorWindow()
{
    m_inspector.close();
}

void PanelDebugHost::setInputLocked(bool locked)
{
    // Disabling the panel disables its child widgets too, so a lock must be followed by a call
    // with false to bring them back.
    m_panel.setEnabled(!locked);
}
