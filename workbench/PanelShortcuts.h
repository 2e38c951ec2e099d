#ifndef KORDANE_WORKBENCH_PANELSHORTCUTS_H
#define KORDANE_WORKBENCH_PANELSHORTCUTS_H

class QKeyEvent;
class TorvalineControlPanel;

// Carries out the application's shortcuts on the control panel: the key's
// action in the shortcut table runs as the panel's slot of that tool, just
// as its button would.
class PanelShortcuts
{
public:
    explicit PanelShortcuts(TorvalineControlPanel &panel);

    // True when the key was a shortcut, which its window must then not get.
    bool handle(const QKeyEvent &event) const;

private:
    TorvalineControlPanel &m_panel;
};

#endif
