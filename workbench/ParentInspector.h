#ifndef KORDANE_WORKBENCH_PARENTINSPECTOR_H
#define KORDANE_WORKBENCH_PARENTINSPECTOR_H

#include "core/TorvalineWidget.h"

#include <QPoint>
#include <QUrl>

class QWebPage;
class WebInspector;

// The frameless window around the web inspector. In the local mode it shows
// the web engine's own inspector for the page on the phone screen; in the
// remote mode the inspector loads the debug back-end page instead, which
// serves a remote debugger, and the window keeps out of sight. The control
// panel owns the window, switches its mode, keeps the remote debugger's
// state in it and parks it off-screen while a debugger is attached.
class ParentInspector : public TorvalineWidget
{
    Q_OBJECT

public:
    ParentInspector();

    WebInspector *inspector() const { return m_inspector; }

    // The inspector loads the debug back-end page instead of the engine's
    // front end; takes effect at the next page.
    bool isRemoteDebugging() const { return m_remoteDebugging; }
    void setRemoteDebugging(bool remote) { m_remoteDebugging = remote; }
    bool isDebuggerConnected() const { return m_debuggerConnected; }
    void setDebuggerConnected(bool connected) { m_debuggerConnected = connected; }
    // Where the window was before it was moved out of sight.
    QPoint savedPosition() const { return m_savedPosition; }
    void setSavedPosition(const QPoint &position) { m_savedPosition = position; }
    bool isOnScreen() const { return m_onScreen; }
    void setOnScreen(bool onScreen) { m_onScreen = onScreen; }
    // While a remote debugger uses the back-end page the window is shown,
    // for the page runs in it, but parked out of sight; then it returns.
    void parkOutOfSight();
    void returnToScreen();
    // Placed beside `anchor` inside `area`, and that place remembered.
    void placeBesideWindow(const QRect &anchor, const QRect &area);

    // Inspects the page with the front end of the current mode. A null page,
    // or the page already inspected in the current mode, changes nothing.
    void setPage(QWebPage *page);

    static QUrl remoteFrontendUrl();

signals:
    // The inspector was asked to close; the web app is to be reloaded.
    void reload();
    void inspectorClose();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildFrame();

    WebInspector *m_inspector = nullptr;
    bool m_remoteDebugging = false;
    bool m_debuggerConnected = false;
    QPoint m_savedPosition;
    bool m_onScreen = true;
    // The mode the current front end was loaded in.
    bool m_frontendRemote = false;
};

#endif
