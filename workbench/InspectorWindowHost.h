#ifndef KORDANE_WORKBENCH_INSPECTORWINDOWHOST_H
#define KORDANE_WORKBENCH_INSPECTORWINDOWHOST_H

class DebugAgent;
class QWebPage;
class QWidget;

// What the inspector window's keeper asks of the control panel, which
// implements this.
class InspectorWindowHost
{
public:
    virtual ~InspectorWindowHost() = default;

    // The phone's window, which the inspector window goes beside, and the
    // page it shows, which the inspector inspects.
    virtual QWidget *phoneWindow() const = 0;
    virtual QWebPage *phonePage() const = 0;
    // Null until the panel has built it.
    virtual DebugAgent *debugAgent() const = 0;
    // The inspector's reload button reloads the app as the panel's does.
    virtual void refreshClicked() = 0;
};

#endif
