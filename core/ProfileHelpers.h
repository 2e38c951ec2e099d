#ifndef KORDANE_CORE_PROFILEHELPERS_H
#define KORDANE_CORE_PROFILEHELPERS_H

#include <QString>
#include <QStringList>

class QWebView;
class QWidget;

// The device profile of the current web app (its resolution and touch type)
// turned into the sizes, folders, fonts and forms the phone screen needs.

// The phone's screen resolution; any unknown text or code is Res240x320.
enum ScreenResolution {
    Res240x320 = 0,
    Res320x240 = 1,
    Res240x400 = 2
};

// The phone's input mode; any unknown text or code is TouchAndType.
enum PhoneMode {
    TouchAndType = 0,
    NonTouch = 1,
    FullTouch = 2
};

ScreenResolution resolutionFromString(const QString &text);
QString resolutionText(ScreenResolution resolution);
int screenWidthForResolution(int resolution);
int screenHeightForResolution(int resolution);
// Width and height of the current web app's resolution as decimal text.
QString screenWidthText();
QString screenHeightText();

PhoneMode phoneModeFromString(const QString &text);
QString phoneModeText(PhoneMode mode);
// The folder of the per-device forms: "TT", "NT" or "FT".
QString phoneModeFolder(PhoneMode mode);
QString phoneModeFont(PhoneMode mode);

// The resolutions a device type can have among a platform version's
// resolution options, which run from the non-touch phones to the
// touch-and-type phone and the full-touch one, last. "Touch" is a
// touch-and-type phone. Each resolution is named once.
QStringList resolutionsForDeviceType(const QStringList &resolutions, const QString &deviceType);

// Builds the form ":/forms/<resolution>/<TT|NT|FT>/<formFile>" of the current
// device as a child of `parent`. None without a parent; none, after a warning
// box, when the device has no such form.
QWidget *loadDeviceForm(const QString &formFile, QWidget *parent);

// The platform's scripts, style sheet and images beside the program.
QString geolocationScriptPath();
QString dialogBoxScriptPath();
QString dialogBoxStylePath();
QString platformImagesPath();
QString widgetObjectScriptPath();

// Whether the script library of the current app's runtime version offers
// geolocation.
bool isGeolocationSupported();

// Gives a page view the platform font of its resolution at size 14; any other
// code leaves the view as it is.
void applyWebViewFonts(int resolution, QWebView *view);

#endif
