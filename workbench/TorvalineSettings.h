#ifndef KORDANE_WORKBENCH_TORVALINESETTINGS_H
#define KORDANE_WORKBENCH_TORVALINESETTINGS_H

#include "core/TorvalineWidget.h"
#include "workbench/ProxyRules.h"
#include "workbench/TorvalineSettingsUi.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QPointer>
#include <QProcess>
#include <QUrl>

#include <functional>
#include <memory>

class BoundedDownload;
class ConfigFileDownload;
class StorageManager;
class TorvalineSettingsStatusBar;

// The simulator's preferences window: how it reaches the network (no proxy,
// the system's configuration or a manual HTTP proxy) with a connectivity
// test, the download folder and whether a change of the open project's files
// asks before reloading. Its own network manager also fetches the platform
// configuration of web apps opened from a URL into the data folder.
class TorvalineSettings : public TorvalineWidget, public Ui::TorvalineSettings
{
    Q_OBJECT

public:
    // The one window of the process, created without a parent on first use.
    static TorvalineSettings *instance();
    static bool exists();
    // Called with the window right after instance() created it; one hook,
    // replaced by the next, removed by its owner.
    static void setCreationHook(QObject *owner, std::function<void(TorvalineSettings *)> hook);
    static void removeCreationHook(QObject *owner);

    // What the window stores at its start, without the window: the proxy
    // type (by default the system's configuration) and the switch that
    // follows from it.
    static void storeProxyDefaults();
    // The stored answers the window shows and keeps.
    static bool storedReloadOption();
    static bool storedReloadStatus();

    explicit TorvalineSettings(QWidget *parent = nullptr);
    ~TorvalineSettings() override;

    // Enables the proxy controls after a test, or disables them during one.
    void setProxyControlsEnabled(bool enable);
    void sendTestRequest();

    // The page the connectivity test fetches; tests point it at a local server.
    void setTestAddress(const QUrl &address);
    QUrl testAddress() const;
    // How long a test may take before it is stopped; tests shorten it.
    void setTestTimeout(int milliseconds);
    const QNetworkAccessManager &networkManager() const { return m_networkManager; }

signals:
    void proxychanged();
    void preferencesChanged();
    void downloadFinished();
    void myDownloadProgress(qint64 bytesReceived, qint64 bytesTotal);
    void veskConfigFileReady(const QString &path);
    void reloadOptionChanged();
    void reloadStatusChanged();
    // A configuration download has ended, after veskConfigFileReady when
    // it brought the file.
    void veskConfigDownloadEnded();

public slots:
    bool setInitialAutoUpdateSettings();
    void setFinalNetworkSettings();
    void updateProxy();
    bool testConnectionForProxy();
    void portTextChanged(const QString &text);
    void proxyTextChanged(const QString &text);
    void connectionCancel();
    void enablePort(const QString &text);
    void enableProxyType(bool checked);
    void updateProxyType(bool status);
    void enableTestConnection(const QString &text);
    void proxyReset();
    void closeit();
    void errordownload(QProcess::ProcessError error);
    void finishdownload(int iexit, QProcess::ExitStatus status);
    // Only the newest download counts: one still running is dropped.
    void downloadVeskConfigXML(const QString &address);
    // The running configuration download, if any, stops and reports nothing:
    // the app it was for is no longer the one opened.
    void dropVeskConfigDownload();
    void updateReloadOption(int state);
    bool getReloadOption();
    void setReloadOption(bool state);
    bool getReloadStatus();
    void setReloadStatus(bool state);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private slots:
    void slotSelectDownloadPath();

private:
    void initDownloadAndReloadOptions();
    // The stored proxy type; stores the default one when there is none.
    static int storedProxyType();

    // The settings group through the store; unwritten without one.
    bool storeSetting(const QString &key, const QVariant &value);

    QRadioButton *proxyTypeRadio(int type) const;
    QString addressPlaceholder() const;
    QString portPlaceholder() const;
    bool addressGiven() const;
    // True when the form names a proxy that can be saved or tested.
    bool selectionComplete() const;
    void applyStoredProxyRule(const QString &host, const QString &port);
    void restoreStoredProxy();
    void setSystemConfiguration(bool on);
    void refillManualFields();
    QString dataFilePath(const QString &name) const;
    void testFinished(BoundedDownload *download);

    StorageManager *m_storage = nullptr;
    QNetworkAccessManager m_networkManager;
    ProxyRules m_rules;
    // The running connection test, told apart from the configuration downloads.
    QPointer<BoundedDownload> m_testDownload;
    QPointer<ConfigFileDownload> m_configDownload;
    int m_testTimeoutMs = 30000;
    bool m_testRunning = false;
    TorvalineSettingsStatusBar *m_statusBar = nullptr;
    std::unique_ptr<QProcess> m_downloadProcess;
    bool m_reloadOption = false;
    bool m_reloadStatus = true;
    QUrl m_testAddress;
};

#endif
