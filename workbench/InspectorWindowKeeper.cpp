/*
 * Builds the inspector window on first use and steers it for the panel. window() creates and
 * remembers it, and toggle() goes through window(), so it can be the call that builds it;
 * followPage(), close() and the state queries leave an unbuilt window unbuilt. release() cuts the
 * window off from the owner, schedules its deletion and forgets it.
 */
#include "workbench/InspectorWindowKeeper.h"

#include "core/DialogService.h"
#include "engine/debugger/DebugAgent.h"
#include "workbench/InspectorWindowHost.h"
#include "workbench/FrontendWatch.h"
#include "workbench/MessageBoxRaiser.h"
#include "workbench/ParentInspector.h"
#include "workbench/ToolWindow.h"
#include "workbench/WebInspector.h"

#include <QGuiApplication>
#include <QScreen>

InspectorWindowKeeper::InspectorWindowKeeper(QWidget *owner, InspectorWindowHost &host, MessageBoxRaiser &boxes)
    : m_owner(owner)
    , m_host(host)
    , m_boxes(boxes)
{
}

void InspectorWindowKeeper::release()
{
    if (!m_window)
        return;
    // The deletion is deferred, so without this a reload signal could still reach the keeper in
    // the meantime.
    QObject::disconnect(m_window, nullptr, m_owner, nullptr);
    m_window->deleteLater();
    m_window = nullptr;
}

ParentInspector *InspectorWindowKeeper::window()
{
    if (m_window)
        return m_window;
    m_window = new ParentInspector;
    // The owner is the receiver, which is what lets release() find and cut this connection.
    QObject::connect(m_window, &ParentInspector::reload, m_owner, [this] { m_host.refreshClicked(); });
    m_window->resize(750, 300);
    const QRect desktop = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->virtualGeometry()
                                                            : QRect();
    // Centred, 50 above the bottom: a 750 by 300 window on a 1920 by 1080 desktop goes to x 585, y
    // 730.
    m_window->move(desktop.width() / 2 - m_window->width() / 2,
                   desktop.height() - m_window->height() - 50);
    // Changing the parent also leaves the window hidden, so building it does not show it.
    m_window->setParent(m_owner, ToolWindow::Flags);
    m_window->setAttribute(Qt::WA_TranslucentBackground);
    m_window->setStyleSheet(QStringLiteral("QWidget{background-image: url(:/Window-assets/tarnsperant.png);}"));
    // Where the window returns after it was parked out of sight.
    m_window->setSavedPosition(m_window->pos());
    if (DebugAgent *agent = m_host.debugAgent())
        m_window->inspector()->setProperty("_q_inspectorJavaScriptWindowObjects", agent->jsObjectMap());
    m_window->setPage(m_host.phonePage());
    return m_window;
}

void InspectorWindowKeeper::toggle()
{
    // window() builds the inspector if need be, so m_window is set from here on.
    if (!window()->isRemoteDebugging()) {
        // A page stopped at a break keeps the debugger that can resume it
        // on screen: the window comes forward instead of going.
        if (m_window->isVisible() && m_window->inspector()->frontendWatch()->isPaused()) {
            m_window->raise();
            m_window->activateWindow();
            return;
        }
        if (!m_window->isVisible() && m_window->isOnScreen())
            placeBesidePhone();
        m_window->setVisible(!m_window->isVisible());
        return;
    }
    m_boxes.expect(MessageBoxRaiser::SoonMs);
    DialogService::information(m_host.phoneWindow(), tr("Web Inspector disabled"),
                               tr("Web Inspector disabled while debugger connected."));
    m_boxes.done();
}

void InspectorWindowKeeper::placeBesidePhone()
{
    m_window->placeBesideWindow(m_host.phoneWindow()->frameGeometry(), ToolWindow::availableArea());
}

void InspectorWindowKeeper::followPage()
{
    // An inspector that was never opened has no page or state to follow;
    // it takes the current page when it is built.
    if (!m_window)
        return;
    m_window->setPage(m_host.phonePage());
    // Both conditions must hold to park the window; once either fails, the next call brings it
    // back.
    if (m_window->isDebuggerConnected() && m_window->isRemoteDebugging())
        m_window->parkOutOfSight();
    else
        m_window->returnToScreen();
}

void InspectorWindowKeeper::close()
{
    if (!m_window)
        return;
    m_window->close();
    // Undoes any parking, so a window closed while parked does not keep that position.
    m_window->returnToScreen();
}

bool InspectorWindowKeeper::isRemoteDebugging() const
{
    // Without a window the answer is false, and asking does not build one.
    return m_window && m_window->isRemoteDebugging();
}

bool InspectorWindowKeeper::isDebuggerConnected() const
{
    return m_window && m_window->isDebuggerConnected();
}
