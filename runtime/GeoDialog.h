#pragma once

#include <QString>
#include <QWidget>

// The "gdialogobj" object of web-app pages: tells the geolocation script how
// the app is previewed and which location access the device settings chose.
// Never shown.
class GeoDialog : public QWidget
{
    Q_OBJECT

public:
    explicit GeoDialog(QWidget *parent = nullptr);
    ~GeoDialog() override;

    // "local" for a web app opened from a local folder or bundle, else "server".
    Q_INVOKABLE QString previewType();
    // 0 always ask, 1 always allow, 2 never allow.
    Q_INVOKABLE int getSelectedAccessPoint();
    // "longitude,latitude" that the user picked for the app on the Location
    // window's map, or an empty text; the script starts from it.
    Q_INVOKABLE QString getChosenLocation();
    Q_INVOKABLE QString getWebAppName();
    Q_INVOKABLE void setWebAppName(const QString &name);

private:
    QString m_webAppName;
};
