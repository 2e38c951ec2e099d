#include "workbench/InspectorWindowKeeper.h"

#include "core/DialogService.h"
#include "engine/debugger/DebugAgent.h"
#include "phone/PhoneChrome.h"
#include "phone/PhoneUi.h"
#include "workbench/ParentInspector.h"
#include "workbench/TorvalineControlPanel.h"
#include "workbench/WebInspector.h"

#include <QGuiApplication>
#include <QScreen>

namespace {

// Delay before a message box that is about to show is brought forward.
const int kBoxActivationDelay = 10;

// The panel's own tool windows have no frame of their own.
const Qt::WindowFlags kToolWindowFlags = Qt::Window | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint;

QRect availableArea()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

} // namespace

InspectorWindowKeeper::InspectorWindowKeeper(TorvalineControlPanel &panel)
    : m_panel(panel)
{
}

void InspectorWindowKeeper::release()
{
    m_window->deleteLater();
    m_window = nullptr;
}

ParentInspector *InspectorWindowKeeper::window()
{
    if (m_window)
        return m_window;
    m_window = new ParentInspector;
    QObject::connect(m_window, &ParentInspector::reload, &m_panel, &TorvalineControlPanel::refreshClicked);
    m_window->resize(750, 300);
    const QRect desktop = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->virtualGeometry()
                                                            : QRect();
    m_window->move(desktop.width() / 2 - m_window->width() / 2,
                   desktop.height() - m_window->height() - 50);
    m_window->setParent(&m_panel, kToolWindowFlags);
    m_window->setAttribute(Qt::WA_TranslucentBackground);
    m_window->setStyleSheet(QStringLiteral("QWidget{background-image: url(:/Window-assets/tarnsperant.png);}"));
    // Where the window returns after it was parked out of sight.
    m_window->setSavedPosition(m_window->pos());
    if (m_panel.m_debugAgent)
        m_window->inspector()->setProperty("_q_inspectorJavaScriptWindowObjects", m_panel.m_debugAgent->jsObjectMap());
    m_window->setPage(m_panel.m_phone->currentPage());
    return m_window;
}

void InspectorWindowKeeper::toggle()
{
    if (!window()->isRemoteDebugging()) {
        if (!m_window->isVisible() && m_window->isOnScreen())
            placeBesidePhone();
        m_window->setVisible(!m_window->isVisible());
        return;
    }
    m_panel.showBoxSoon(kBoxActivationDelay);
    DialogService::information(m_panel.phoneWindow(), TorvalineControlPanel::tr("Web Inspector disabled"),
                               TorvalineControlPanel::tr("Web Inspector disabled while debugger connected."));
    m_panel.m_messageBoxPending = false;
}

void InspectorWindowKeeper::placeBesidePhone()
{
    m_window->placeBesideWindow(m_panel.phoneWindow()->frameGeometry(), availableArea());
}

void InspectorWindowKeeper::followPage()
{
    // An inspector that was never opened has no page or state to follow;
    // it takes the current page when it is built.
    if (!m_window)
        return;
    m_window->setPage(m_panel.m_phone->currentPage());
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
    m_window->returnToScreen();
}

bool InspectorWindowKeeper::isRemoteDebugging() const
{
    return m_window && m_window->isRemoteDebugging();
}

bool InspectorWindowKeeper::isDebuggerConnected() const
{
    return m_window && m_window->isDebuggerConnected();
}
