#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>

class BoundedDownload;
class QNetworkAccessManager;

// The "TestNetwork" object of the map page: finds out whether the network is
// reachable through the proxy chosen in the settings, and opens the settings
// window. Its requests go through a manager of its own, without the phone's
// headers and cookies, and are held to a size and a time: what the server
// sends goes to a scratch file, never into memory.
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
    // How long a test may take before it is stopped; tests shorten it.
    void setTimeout(int milliseconds);
    // Why the last test that ended was stopped for its size or its time;
    // "" when it was not.
    QString stopReason() const;

    static constexpr qint64 MaxAnswerBytes = 2 * 1024 * 1024;
    static constexpr int TimeoutMs = 30000;

signals:
    // code: the test request's network error (0 when it succeeded);
    // TimeoutError or UnknownContentError when it was stopped for its time or
    // its size.
    void emitConnectionStatus(int code, const QString &callbackName);

public slots:
    void testConnection(const QString &calbackfun);
    void showSettings();

private:
    TestConnection();
    void downloadFinished(BoundedDownload *download);

    QNetworkAccessManager *m_manager;
    QList<BoundedDownload *> m_pendingDownloads;
    QString m_stopReason;
    int m_timeoutMs = TimeoutMs;
    QString m_callbackName;
    QUrl m_testAddress;
};
