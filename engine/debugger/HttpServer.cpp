#include "HttpServer.h"

#include "DebugAgent.h"
#include "HttpRequestHandler.h"

#include <QDebug>
#include <QTcpServer>
#include <QTcpSocket>

HttpServer::HttpServer(DebugAgent *agent, QNetworkAccessManager *nam, int port)
    : m_nam(nam)
    , m_agent(agent)
    , m_tcpServer(new QTcpServer(this))
{
    qDebug() << "******** new HttpServer ********";
    qDebug() << "******** port " << port << " ********";
    if (!m_tcpServer->listen(QHostAddress::LocalHost, quint16(port)))
        qWarning() << "HttpServer: cannot listen on port" << port << m_tcpServer->errorString();
    connect(m_tcpServer, &QTcpServer::newConnection, this, &HttpServer::gotNewConnection);
}

HttpServer::~HttpServer()
{
    qDebug() << "******** delete ~HttpServer ********";
    m_tcpServer->close();
}

quint16 HttpServer::serverPort() const
{
    return m_tcpServer->isListening() ? m_tcpServer->serverPort() : 0;
}

void HttpServer::backendConnected()
{
    qDebug() << "HttpServer::backendConnected" << "JavaScript backend is running";
}

void HttpServer::backendSendResponse(const QString &resp)
{
    if (DebugAgentRequestHandler *frontend = m_agent->httpFrontend())
        frontend->backendSendResponse(resp);
    else
        qDebug() << "HttpServer::backendSendResponse" << "no httpFrontend";
}

void HttpServer::gotNewConnection()
{
    while (QTcpSocket *socket = m_tcpServer->nextPendingConnection()) {
        auto *handler = new HttpRequestHandler(m_agent, m_nam, socket, m_nextId++);
        // Queued, so the back-end page gets a message only after the request
        // that carried it has been answered.
        connect(handler, &HttpRequestHandler::backendRequestReceived, this,
                &HttpServer::backendRequestReceived, Qt::QueuedConnection);
        handler->setParent(this);
    }
}
