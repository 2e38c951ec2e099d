#pragma once

#include "ui_Location.h"

#include "core/TorvalineWidget.h"

#include <QPointer>
#include <QString>
#include <QVariant>

class PublishAndSubscribe;
class QWebPage;
class TestConnection;

// The "Location" tool window: shows the map page next to the phone and
// passes a position picked on it to the web app's page, which it also asks
// for the current position. The map page and the app page never talk
// directly.
class MapLocation : public TorvalineWidget, private Ui::Location
{
    Q_OBJECT

public:
    explicit MapLocation(QWidget *parent = nullptr);
    ~MapLocation() override;

    QWebPage *webPage() const;
    QWebView *mapView() const;
    QString statusText() const;

public slots:
    void setAsCurrentMapLocation();
    void gotoMyMapLocation();
    void resetJsObjects();
    void pnSTriggered(const QString &inter, const QVariant &dataMap);
    void refreshProxy();
    void loadMap();
    void moveMapLocationMarker();
    void setTorvalineWebPage(QWebPage *page);
    void returnConnectionState(int status, const QString &callbackName);
    void injectObject();

private:
    // The app page's current location, "longitude,latitude", or an invalid
    // value when the page does not tell.
    QVariant appLocation() const;
    void showLocation(const QString &latitude, const QString &longitude);

    PublishAndSubscribe *m_publisher;
    TestConnection *m_networkTest;
    // The phone rebuilds its pages on every open: this one may be gone.
    QPointer<QWebPage> m_appPage;
};
