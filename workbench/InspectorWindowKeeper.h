#ifndef KORDANE_WORKBENCH_INSPECTORWINDOWKEEPER_H
#define KORDANE_WORKBENCH_INSPECTORWINDOWKEEPER_H

#include <QCoreApplication>

class InspectorWindowHost;
class MessageBoxRaiser;
class ParentInspector;
class QWidget;

// The panel's inspector window: built the first time it is needed, shown
// beside the phone, kept on the phone's page, parked out of sight while a
// remote debugger holds the page.
class InspectorWindowKeeper
{
    // The texts are the panel's.
    Q_DECLARE_TR_FUNCTIONS(TorvalineControlPanel)

public:
    // The window is a tool window of `owner`.
    InspectorWindowKeeper(QWidget *owner, InspectorWindowHost &host, MessageBoxRaiser &boxes);

    ParentInspector *window();
    // The window if it was built, else null.
    ParentInspector *existing() const { return m_window; }
    // Lets the window, if any, go with the owner's end.
    void release();
    // Shows or hides the window; while a debugger is attached the user is told
    // why not. At a break it stays shown.
    void toggle();
    void followPage();
    void close();
    bool isRemoteDebugging() const;
    bool isDebuggerConnected() const;

private:
    void placeBesidePhone();

    QWidget *m_owner;
    InspectorWindowHost &m_host;
    MessageBoxRaiser &m_boxes;
    ParentInspector *m_window = nullptr;
};

#endif
