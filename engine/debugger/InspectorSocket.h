#pragma once

#include "engine/debugger/BufferBudget.h"

#include <QList>
#include <QMultiHash>
#include <QObject>
#include <QPointer>
#include <QString>

class QTcpSocket;
class QWebSocket;
class QWebSocketServer;

// The WebSocket through which a browser's inspector interface talks to the
// open web app's page: one browser at a time, the one that came last. It takes over connections
// whose upgrade request the HTTP server has checked and left unread, and
// holds the browser's messages back until an engine connection takes them.
class InspectorSocket : public QObject
{
    Q_OBJECT

public:
    // Close codes the interface page acts on: start again on the new page,
    // wait for a web app, or stay without one, since a newer interface
    // has the page.
    static constexpr int PageReplacedCode = 4000;
    static constexpr int AppClosedCode = 4001;
    static constexpr int ReplacedCode = 4002;
    // How long a browser told to go may take to end its connection.
    static constexpr int CloseWaitMs = 5000;
    // A message of the interface is small; a larger one ends the connection.
    static constexpr int MaxMessageBytes = 4 * 1024 * 1024;
    static constexpr int MaxHeldMessages = 1024;

    // The budget, when given, is the HTTP server's: the messages held back,
    // those the engine has not yet answered and those not yet sent count
    // against it, and a browser that would pass it is detached.
    explicit InspectorSocket(BufferBudget *budget = nullptr, QObject *parent = nullptr);
    ~InspectorSocket() override;

    bool isAttached() const { return !m_socket.isNull(); }
    // Takes the socket over; its upgrade request must still be unread.
    void accept(QTcpSocket *socket);

    // While no engine connection takes messages, they are held back.
    void setBackendReady(bool ready);
    bool isBackendReady() const { return m_backendReady; }
    // True once a message of this browser has gone to an engine connection.
    bool hasReachedBackend() const { return m_reachedBackend; }

    void send(const QString &message);
    // Tells the interface that the page is gone (Inspector.detached) and
    // closes the connection with the code.
    void detach(int code, const QString &reason);

signals:
    void attached();
    void detached();
    void messageReceived(const QString &message);

private:
    void takeConnection();
    void receive(const QString &message);
    // A message goes to the engine, which answers it later: it is counted
    // until its answer goes out. False, and the browser detached, when the
    // budget would be passed.
    bool forward(const QString &message);
    // The answer to a request has come from the engine.
    void answered(const QString &message);
    // The browser went, or was sent away: the page is free at once.
    void lose();
    // False, and the browser detached, when the budget would be passed.
    bool account();

    QWebSocketServer *m_server;
    QPointer<QWebSocket> m_socket;
    QList<QString> m_held;
    qint64 m_heldBytes = 0;
    // The sizes of the requests the engine works on, by their ids.
    QMultiHash<qint64, qint64> m_unanswered;
    qint64 m_unansweredBytes = 0;
    BudgetShare m_share;
    bool m_backendReady = false;
    bool m_reachedBackend = false;
};
