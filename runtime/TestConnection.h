#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>

class QNetworkAccessManager;
class QNetworkReply;

// The "TestNetwork" object of the map page: finds out whether the network is
// reachable through the proxy chosen in the settings, and opens the settings
// window. Its requests go through a manager of its own, without the phone's
// headers and cookies.
class TestConnection : public QObject
{
    Q_OBJECT

public:
    static TestConnection *instance();
    ~TestConnection() override;

    // The page fetched by the test; tests point it at a local server.
    void setTestAddress(const QUrl &address);
    QUrl testAddress() const;
    // How showSettings() opens the settings window; the window belongs to a
    // higher layer, which installs this.
    static void setSettingsOpener(std::function<void()> opener);

signals:
    // code: the test request's network error (0 when it succeeded).
    void emitConnectionStatus(int code, const QString &callbackName);

public slots:
    void downloadFinished(QNetworkReply *reply);
    void testConnection(const QString &calbackfun);
    void showSettings();

private:
    TestConnection();

    QNetworkAccessManager *m_manager;
    QList<QNetworkReply *> m_pendingReplies;
    QString m_callbackName;
    QUrl m_testAddress;
};
