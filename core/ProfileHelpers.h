#ifndef KORDANE_CORE_PROFILEHELPERS_H
#define KORDANE_CORE_PROFILEHELPERS_H

#include <QString>
#include <QStringList>


// The device profile of the current web app (its resolution and touch type)
// turned into the sizes, folders and fonts the phone screen needs.

// The phone's screen resolution; any unknown text or code is Res240x320.
// A fixed underlying type: codes come from stored settings, and an unknown
// one must stay a value the type can hold.
enum ScreenResolution : int {
    Res240x320 = 0,
    Res320x240 = 1,
    Res240x400 = 2
};

// The phone's input mode; any unknown text or code is TouchAndType.
enum PhoneMode : int {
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

// The platform's scripts, style sheet and images beside the program.
QString geolocationScriptPath();
QString dialogBoxScriptPath();
QString dialogBoxStylePath();
QString platformImagesPath();
QString widgetObjectScriptPath();

// Whether the script library of the current app's runtime version offers
// geolocation.
bool isGeolocationSupported();

#endif
