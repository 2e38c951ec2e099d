#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

// One connection of a debug server, as the other connections see it: it can
// be answered, and told that a debugger back end has connected.
class DebugAgentRequestHandler : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Answers whatever this connection waits for; 200 means success.
    virtual void completeRequest(int status, const QByteArray &data) = 0;
    // A back end has connected; backend is its connection, or null when it
    // lives in the simulator's own page.
    virtual void backendConnected(DebugAgentRequestHandler *backend) = 0;

    void backendSendResponse(const QString &text);
};
