#ifndef KORDANE_TESTS_JOURNEYIDE_H
#define KORDANE_TESTS_JOURNEYIDE_H

#include <QByteArray>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

#include <memory>

// The IDE's end of the channel, for journeys: it listens on the port the
// simulator was given and takes the simulator's connection.
class Ide
{
public:
    // The IDE's channel runs on a thread of its own, which may be slow on a
    // busy machine; every wait ends as soon as its condition holds.
    static constexpr int WaitMs = 120000;

    // A local port on which nothing listens yet.
    static quint16 freePort()
    {
        QTcpServer server;
        server.listen(QHostAddress::LocalHost);
        return server.serverPort();
    }

    bool listen(quint16 port) { return m_server.listen(QHostAddress::LocalHost, port); }
    // Waits for the simulator and for its "Connected" text.
    bool simulatorConnected()
    {
        if (!m_server.hasPendingConnections() && !m_server.waitForNewConnection(WaitMs))
            return false;
        m_simulator.reset(m_server.nextPendingConnection());
        while (!m_received.contains("Simulator Connected")) {
            if (!m_simulator->waitForReadyRead(WaitMs))
                return false;
            m_received += m_simulator->readAll();
        }
        return true;
    }
    void send(const QByteArray &message)
    {
        m_simulator->write(message);
        m_simulator->flush();
    }
    // The IDE's cloud preview of an app served at these addresses.
    void cloudPreview(const QUrl &config, const QUrl &page)
    {
        send(R"({"type":"SimCoreMessage","id":2,"method":"CloudPreviewWebApp","params":{"config":")"
             + config.toEncoded() + R"(","url":")" + page.toEncoded() + "\"}}\n");
    }
    // What the simulator wrote so far.
    QByteArray received()
    {
        m_received += m_simulator->readAll();
        return m_received;
    }
    // The IDE ends: its connection and its listener go.
    void quit()
    {
        m_simulator->close();
        m_server.close();
    }

private:
    QTcpServer m_server;
    std::unique_ptr<QTcpSocket> m_simulator;
    QByteArray m_received;
};

#endif
