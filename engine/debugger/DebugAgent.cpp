#include "DebugAgent.h"

#include "ChromeRequestHandler.h"
#include "ChromeServer.h"
#include "HttpServer.h"
#include "InspectorSocket.h"

#include <QDebug>

DebugAgent::DebugAgent(QNetworkAccessManager *nam, int httpPort, int chromePort)
    : QObject(nullptr)
{
    qDebug() << "******** new DebugAgent ********";
    qDebug() << "******** httpPort " << httpPort << " chromePort " << chromePort << " ********";
    m_httpServer = new HttpServer(this, nam, httpPort);
    m_httpServer->setParent(this);
    m_chromeServer = new ChromeServer(this, nam, chromePort);
    m_chromeServer->setParent(this);
    connect(m_httpServer->inspectorSocket(), &InspectorSocket::attached, this, &DebugAgent::browserInspectorAttached);
    connect(m_httpServer->inspectorSocket(), &InspectorSocket::detached, this, &DebugAgent::browserInspectorDetached);
}

DebugAgent::~DebugAgent()
{
    // The servers' connections write into this agent's fields while they go,
    // so they go first, while the fields still exist.
    delete m_chromeServer;
    delete m_httpServer;
}

void DebugAgent::forgetHandler(const DebugAgentRequestHandler *handler)
{
    if (m_chromeFrontend == handler)
        m_chromeFrontend = nullptr;
    if (m_chromeBackend == handler)
        m_chromeBackend = nullptr;
    if (m_httpFrontend == handler)
        m_httpFrontend = nullptr;
    if (m_httpBackend == handler)
        m_httpBackend = nullptr;
}

void DebugAgent::enqueueToHttpFrontend(const QByteArray &message)
{
    if (m_toHttpFrontendQueue.size() >= MaxQueuedMessages) {
        qWarning() << "DebugAgent: toHttpFrontend queue full, dropping the oldest message";
        m_toHttpFrontendQueue.removeFirst();
    }
    m_toHttpFrontendQueue.append(message);
}

QByteArray DebugAgent::takeToHttpFrontend()
{
    return m_toHttpFrontendQueue.isEmpty() ? QByteArray() : m_toHttpFrontendQueue.takeFirst();
}

void DebugAgent::enqueueToChromeFrontend(const QByteArray &message)
{
    if (m_toChromeFrontendQueue.size() >= MaxQueuedMessages) {
        qWarning() << "DebugAgent: toChromeFrontend queue full, dropping the oldest message";
        m_toChromeFrontendQueue.removeFirst();
    }
    m_toChromeFrontendQueue.append(message);
}

void DebugAgent::setOpenApp(const DebugApp &app)
{
    const bool closed = m_openApp.isOpen() && !app.isOpen();
    m_openApp = app;
    if (closed)
        m_httpServer->appClosed();
}

QVariantMap DebugAgent::jsObjectMap() const
{
    QVariantMap map;
    map.insert(QStringLiteral("_chromeConnection"), QVariant::fromValue<QObject *>(m_chromeServer));
    map.insert(QStringLiteral("_inspectorConnection"), QVariant::fromValue<QObject *>(m_httpServer));
    qDebug() << "DebugAgent::jsObjectMap" << map;
    return map;
}

void DebugAgent::debuggerStarted(long id, const QString &url)
{
    qDebug() << "DebugAgent::debuggerStarted" << "debuggerStartRequested" << m_debuggerStartRequested
             << "newTabConnected" << m_newTabConnected;
    m_tabId = id;
    m_tabUrl = url;
    m_debuggerStarted = true;
    if (m_chromeFrontend)
        m_chromeFrontend->debuggerStarted(id, url);
}

void DebugAgent::tabsListed(const DebugTabMap &tabList)
{
    m_tabs = tabList;
    if (m_chromeFrontend)
        m_chromeFrontend->tabsListed(m_tabs);
}

void DebugAgent::tabLaunched(long id, const QString &url)
{
    qDebug() << "DebugAgent::tabLaunched" << "tabLaunchRequested" << m_tabLaunchRequested << "newTabConnected"
             << m_newTabConnected;
    m_tabId = id;
    m_tabUrl = url;
    if (m_chromeFrontend)
        m_chromeFrontend->tabLaunched(id, url);
}

void DebugAgent::debuggerStopped(long tabid, const QString &url)
{
    qDebug() << "DebugAgent::debuggerStopped" << "debuggerStartRequested" << m_debuggerStartRequested
             << "newTabConnected" << m_newTabConnected;
    if (m_chromeFrontend)
        m_chromeFrontend->debuggerStopped(tabid, url);
}

void DebugAgent::detachDebugger()
{
    if (m_chromeBackend)
        m_chromeBackend->completeRequest(200, ChromeMessages::detachMessage());
}

void DebugAgent::chromeBackendConnected()
{
    qDebug() << "DebugAgent::chromeBackendConnected";
    if (m_chromeFrontend)
        m_chromeFrontend->backendConnected(nullptr);
}
