/*
 * Joins a QApplication to one LocalPeer made from the same identifier: calls are passed to the
 * peer, and its signals come out again as signals of this object.
 */
#include "core/SingleApplication.h"

#include <QWidget>

SingleApplication::SingleApplication(const QString &identifier, int &argc, char **argv)
    : QApplication(argc, argv)
    , m_id(identifier)
    , m_peer(new LocalPeer(identifier, this))
{
    // Connected before any activation window can be set, so a direct receiver of messageReceived()
    // runs before the window is raised.
    connect(m_peer, &LocalPeer::messageReceived, this, &SingleApplication::messageReceived);
    connect(m_peer, &LocalPeer::messageRefused, this, &SingleApplication::messageRefused);
}

bool SingleApplication::isRunning()
{
    return m_peer->isClient();
}

bool SingleApplication::sendMessage(const QString &message, int timeout)
{
    return m_peer->sendMessage(message, timeout);
}

LocalPeer::HandOver SingleApplication::handOver(const QString &message, int timeout, QString *reason,
                                                int resultTimeout, const LocalPeer::Waiting &waiting)
{
    return m_peer->handOver(message, timeout, reason, resultTimeout, waiting);
}

void SingleApplication::setMessageCheck(LocalPeer::MessageCheck check)
{
    m_peer->setMessageCheck(std::move(check));
}

void SingleApplication::setMessageHandler(LocalPeer::MessageHandler handler)
{
    m_peer->setMessageHandler(std::move(handler));
}

void SingleApplication::setActivationWindow(QWidget *window, bool activateOnMessage)
{
    m_window = window;
    // Dropping the previous connection keeps repeated calls from activating the window several
    // times for one message; with activateOnMessage false it stays dropped.
    disconnect(m_activation);
    if (activateOnMessage)
        m_activation = connect(m_peer, &LocalPeer::messageReceived, this, &SingleApplication::activateWindow);
}

void SingleApplication::activateWindow()
{
    if (!m_window)
        return;
    // Clears only the minimised bit, so a window that was maximised comes back maximised.
    m_window->setWindowState(m_window->windowState() & ~Qt::WindowMinimized);
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}
