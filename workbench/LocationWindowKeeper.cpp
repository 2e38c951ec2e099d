/*
 * Builds the location window on demand and then drives the same MapLocation through showing,
 * hiding, page changes and release. The methods other than toggle() do nothing while m_window is
 * null.
 */
#include "workbench/LocationWindowKeeper.h"

#include "runtime/MapLocation.h"
#include "workbench/TorvalineSettings.h"

LocationWindowKeeper::LocationWindowKeeper(QWidget *owner)
    : m_owner(owner)
{
}

void LocationWindowKeeper::toggle(QWebPage *page)
{
    if (!m_window) {
        m_window = new MapLocation;
        m_window->setTorvalineWebPage(page);
        m_window->loadMap();
        // setParent() hides the widget, so show() has to come after it.
        m_window->setParent(m_owner, Qt::Window | Qt::FramelessWindowHint);
        m_window->setAttribute(Qt::WA_TranslucentBackground);
        m_window->show();
        QObject::connect(TorvalineSettings::instance(), &TorvalineSettings::proxychanged, m_window,
                         &MapLocation::refreshProxy);
        return;
    }
    m_window->setVisible(!m_window->isVisible());
    // The map is loaded again on each showing, not on hiding.
    if (m_window->isVisible())
        m_window->loadMap();
}

void LocationWindowKeeper::followPage(QWebPage *page)
{
    if (!m_window)
        return;
    // A new page also needs the proxy applied again; for the page already set, the map only
    // returns to the own location.
    if (m_window->webPage() != page) {
        m_window->setTorvalineWebPage(page);
        m_window->refreshProxy();
    } else {
        m_window->gotoMyMapLocation();
    }
}

void LocationWindowKeeper::hide()
{
    if (m_window)
        m_window->hide();
}

void LocationWindowKeeper::release(TorvalineSettings *settings)
{
    if (!m_window)
        return;
    if (settings)
        QObject::disconnect(settings, &TorvalineSettings::proxychanged, m_window, &MapLocation::refreshProxy);
    // Deletion waits for the event loop, so the proxy signal is disconnected first and the pointer
    // cleared at once.
    m_window->deleteLater();
    m_window = nullptr;
}
