#ifndef PHONECHROME_H
#define PHONECHROME_H

#include <QList>
#include <QNetworkCookie>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

class BrinWidgetManager;
class CookieJar;
class PhoneUi;
class QNetworkCookieJar;
class QWebPage;
class StorageManager;

// The phone window and the only way into the phone. It hears the web-app
// manager open a web app and the device engine change the device settings,
// works out the device profile (skin, phone mode, resolution, language) and
// has its screen host rebuild the phone and load the start URL. Around page
// loads it carries the device-ID cookie between a persistent jar of its own
// and the page's jar, and names the web app in the control panel's title.
class PhoneChrome : public QWidget
{
    Q_OBJECT

public:
    // How a device change the user agreed to was applied.
    enum class DeviceChange {
        Rebuilt,
        // A local web app whose language changed, which picks its localized
        // start file when it is opened: it is to be opened again.
        ReopenApp,
        // The profile's skin cannot be used.
        Failed
    };

    PhoneChrome();
    ~PhoneChrome() override;

    // With `reload` true, reloads the page with the time-zone header.
    void reload(bool reload);
    QWebPage *currentPage() const;
    bool closeWebApp();
    bool closePhone();
    void executeWindowOnUnload();
    void setPhoneParent(QWidget *parent, Qt::WindowFlags flags);
    void setPhoneWindowFlags(Qt::WindowFlags flags);
    void removeDeviceIDCookie();
    bool hasDeviceID();
    void setDeviceIDCookie();
    void updateDeviceProfile();
    // Rebuilds the phone and loads the URL; false, with the reason for the
    // user in problem, when the profile's skin cannot be used.
    bool applyDeviceProfile(QString *problem);
    // A device change's step once the page has been unloaded: rebuilds the
    // phone as the device now chosen, the reason in problem when it fails.
    DeviceChange applyDeviceChange(QString *problem);
    void updateTitleBarText();
    void storeDeviceIDState();

    PhoneUi *phoneUi() const { return m_phoneUi; }
    QString url() const { return m_url; }
    int nonLocal() const { return m_nonLocal; }
    int mode() const { return m_mode; }
    int resolution() const { return m_resolution; }
    QString skinFile() const { return m_skinFile; }
    QString language() const { return m_language; }
    CookieJar *persistentCookieJar() const { return m_cookieJar; }

signals:
    void loadFinishedSignal();
    void loadStartedSignal();
    void downloadVeskConfigXMLSignal(const QString &launchPath);
    // The app whose configuration was awaited is no longer the one opened.
    void dropVeskConfigXMLSignal();
    void setTitleBarText(const QString &text);
    void showKeyBoard();
    void showWebInspector();
    void showControlPanel();

public slots:
    void open(const QString &path, const QString &scriptData);
    void deviceProfileChangedSlot(bool reload);
    void loadStartedSlot();
    void loadFinishedSlot(bool status);
    void showControlPanelOSX();
    // The configuration download that open() asked for has ended, whether
    // it brought the file or not: the held page of the app loads now.
    void veskConfigSettledSlot();

private:
    // Created on first use on the file "cookies.ini" of the data folder.
    CookieJar *persistentJar();
    // Keeps what the page jar holds: the sites' cookies in the persistent
    // jar, the local app's in its own file.
    void savePageCookies();
    // The page's own cookie jar; null while no web app page is shown.
    QNetworkCookieJar *pageCookieJar() const;
    // The page jar's cookies for the URL, written to the debug stream,
    // each after prefix when there is one.
    QList<QNetworkCookie> pageCookies(const char *heading, const char *prefix) const;

    BrinWidgetManager *m_widgetManager;
    QPointer<PhoneUi> m_phoneUi;
    StorageManager *m_storage;
    QString m_url;
    int m_nonLocal = 1;
    // An app from an address waits for its configuration before its first
    // page loads, so that page already gets the app's name and preferences.
    bool m_awaitingConfig = false;
    int m_mode = 0;
    int m_resolution = 0;
    QString m_skinFile;
    QString m_language;
    CookieJar *m_cookieJar = nullptr;
    // The page jar that has been given the kept cookies.
    QPointer<QNetworkCookieJar> m_seededJar;
    // Cookies a page changes reach their files this long after the first
    // change, however many follow: a kill loses no more than that.
    QTimer m_cookieSave;
};

#endif
