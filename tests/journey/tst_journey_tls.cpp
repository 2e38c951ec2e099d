#include "tests/journey/JourneyFixture.h"

#include "workbench/TorvalineControlPanel.h"

#include <QDir>
#include <QFile>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

namespace {

// A certificate that signs itself, as a developer's test server has one.
const QByteArray kKey = "-----BEGIN PRIVATE KEY-----\n"
                        "MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQgN5BNE541tks0ISpO\n"
                        "JR1NuPl7ikR4kHyhrSYOMBRuMM6hRANCAASQv+Y/eyCV2Yn+1DeEEXMbVWZ5y0lD\n"
                        "7eE6PhQf9t0r6DN1Rzh8rDP8f9Ekdkcaw0+Nkgxipj417XSrrG3ka9ux\n"
                        "-----END PRIVATE KEY-----\n";
const QByteArray kCertificate = "-----BEGIN CERTIFICATE-----\n"
                                "MIIBgDCCASWgAwIBAgIUVlrxQSxd9ezB9h8P979kBUC8rfkwCgYIKoZIzj0EAwIw\n"
                                "FDESMBAGA1UEAwwJMTI3LjAuMC4xMCAXDTI2MTIxMzEyMzIyOFoYDzIxMjYxMTE5\n"
                                "MTIzMjI4WjAUMRIwEAYDVQQDDAkxMjcuMC4wLjEwWTATBgcqhkjOPQIBBggqhkjO\n"
                                "PQMBBwNCAASQv+Y/eyCV2Yn+1DeEEXMbVWZ5y0lD7eE6PhQf9t0r6DN1Rzh8rDP8\n"
                                "f9Ekdkcaw0+Nkgxipj417XSrrG3ka9uxo1MwUTAdBgNVHQ4EFgQUWpSwNS85nhyC\n"
                                "wtwqkpz+9/S9MJQwHwYDVR0jBBgwFoAUWpSwNS85nhyCwtwqkpz+9/S9MJQwDwYD\n"
                                "VR0TAQH/BAUwAwEB/zAKBggqhkjOPQQDAgNJADBGAiEAwW/ofHh6Y1IBixeff02R\n"
                                "JKp74hr+ri8ZWB0eIHhdwlkCIQCQwnFziPtEYjy+sua09/9gUhof65p2xBoQojx6\n"
                                "3SuO5A==\n"
                                "-----END CERTIFICATE-----\n";

// Serves one script over TLS on 127.0.0.1 and counts the requests for it.
class TlsScriptServer : public QTcpServer
{
public:
    int served() const { return m_served; }

protected:
    void incomingConnection(qintptr descriptor) override
    {
        auto *socket = new QSslSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        socket->setLocalCertificate(QSslCertificate(kCertificate));
        socket->setPrivateKey(QSslKey(kKey, QSsl::Ec));
        connect(socket, &QSslSocket::readyRead, socket, [this, socket] {
            m_requests[socket] += socket->readAll();
            if (!m_requests[socket].contains("\r\n\r\n"))
                return;
            m_requests.remove(socket);
            ++m_served;
            const QByteArray body = "window.probe = 'over tls';";
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/javascript\r\nCache-Control: no-store\r\n"
                          "Connection: close\r\nContent-Length: "
                          + QByteArray::number(body.size()) + "\r\n\r\n" + body);
            socket->disconnectFromHost();
        });
        connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
        socket->startServerEncryption();
    }

private:
    QHash<QSslSocket *, QByteArray> m_requests;
    int m_served = 0;
};

// The app's page loads its script from the next server at every load: a
// connection that once had its errors ignored would ignore them again.
QString writeApp(const QString &folder, const QList<quint16> &ports)
{
    QDir().mkpath(folder);
    QFile config(folder + QStringLiteral("/config.xml"));
    QFile index(folder + QStringLiteral("/index.html"));
    if (!config.open(QIODevice::WriteOnly) || !index.open(QIODevice::WriteOnly))
        return QString();
    QByteArrayList portList;
    for (quint16 port : ports)
        portList.append(QByteArray::number(port));
    config.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                 "<widget xmlns=\"http://www.w3.org/ns/widgets\" id=\"http://journey.test/tls\" version=\"1.0\">\n"
                 "  <name>TlsApp</name>\n  <content src=\"index.html\"/>\n</widget>\n");
    index.write("<html><head><title>tls</title><script>\n"
                "var load = Number(window.name || 0);\n"
                "window.name = String(load + 1);\n"
                "var port = [" + portList.join(',') + "][load];\n"
                "document.write('<script src=\"https://127.0.0.1:' + port + '/probe.js\"></' + 'script>');\n"
                "</script></head><body>tls</body></html>\n");
    return config.fileName();
}

} // namespace

// An app that loads a script from a server whose certificate nothing
// vouches for (a developer's own test server) gets it, and still gets it
// after the user reloads the app.
class tst_JourneyTls : public QObject
{
    Q_OBJECT

private slots:
    void selfSignedServerAfterReload();
};

void tst_JourneyTls::selfSignedServerAfterReload()
{
    if (!QSslSocket::supportsSsl())
        QSKIP("no TLS library");
    TlsScriptServer servers[3];
    QList<quint16> ports;
    for (TlsScriptServer &server : servers) {
        QVERIFY(server.listen(QHostAddress::LocalHost));
        ports.append(server.serverPort());
    }
    QTemporaryDir folder;
    JourneyFixture program;
    QVERIFY(program.start());
    QVERIFY(program.waitForPage());
    QVERIFY(program.openApp(writeApp(folder.filePath(QStringLiteral("app")), ports)));
    QCOMPARE(servers[0].served(), 1);
    QCOMPARE(program.evaluate(QStringLiteral("window.probe")).toString(), QStringLiteral("over tls"));

    for (int reload = 1; reload <= 2; ++reload) {
        program.markPage();
        QTest::mouseClick(program.panel()->refreshButton, Qt::LeftButton);
        QVERIFY(program.waitForPage());
        QCOMPARE(servers[reload].served(), 1);
        QCOMPARE(program.evaluate(QStringLiteral("window.probe")).toString(), QStringLiteral("over tls"));
    }
}

JOURNEY_MAIN(tst_JourneyTls)
#include "tst_journey_tls.moc"
