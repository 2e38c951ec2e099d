/*
 * Turns the texts and codes of a device profile into sizes, folders and fonts through two constant
 * tables whose rows are indexed by the enum values. Text is matched exactly against the rows to
 * give a code, and a code picks its row after a range check. The functions that take no profile
 * ask WebAppManager for the current app on each call, so their results follow a change of app. The
 * path functions append a fixed part to Platform::programFolder() and so follow
 * setProgramFolder().
 */
#include "core/ProfileHelpers.h"

#include "core/Constants.h"
#include "core/DialogService.h"
#include "core/Platform.h"
#include "core/TorvalineConfiguration.h"
#include "core/WebAppManager.h"

#include <QCoreApplication>
#include <QFile>

namespace {

struct ResolutionSpec
{
    const char *text;
    int width;
    int height;
};

// Indexed by ScreenResolution, so the rows must keep the order of the enum. The look-ups stop at
// Res240x400: a row added after it is not reached until those bounds move too.
const ResolutionSpec gResolutions[] = {
    {"240x320", 240, 320},
    {"320x240", 320, 240},
    {"240x400", 240, 400},
};

struct PhoneModeSpec
{
    const char *text;
    const char *folder;
    const char *font;
};

// Indexed by PhoneMode in the same way; FullTouch is the upper bound of its look-ups.
const PhoneModeSpec gPhoneModes[] = {
    {"Touch and Type", "TT", "Orvel Sans"},
    {"Non touch", "NT", "Orvel Sans"},
    {"Full Touch", "FT", "Orvel Standard Multi"},
};

// Codes arrive as plain ints from the views; an unknown one reads as the
// first entry instead of past the end of the table.
const ResolutionSpec &resolutionSpec(int code)
{
    return code >= Res240x320 && code <= Res240x400 ? gResolutions[code] : gResolutions[Res240x320];
}

const PhoneModeSpec &phoneModeSpec(int mode)
{
    return mode >= TouchAndType && mode <= FullTouch ? gPhoneModes[mode] : gPhoneModes[TouchAndType];
}

// Empty when no web app is current; that text matches no row, so the width and height texts then
// read "240" and "320".
QString currentResolution()
{
    const WebAppManager *manager = WebAppManager::current();
    return manager ? manager->resolution() : QString();
}

} // namespace

ScreenResolution resolutionFromString(const QString &text)
{
    for (int code = Res240x320; code <= Res240x400; ++code) {
        if (text == QLatin1String(gResolutions[code].text))
            return ScreenResolution(code);
    }
    return Res240x320;
}

QString resolutionText(ScreenResolution resolution)
{
    return QLatin1String(resolutionSpec(resolution).text);
}

int screenWidthForResolution(int resolution)
{
    return resolutionSpec(resolution).width;
}

int screenHeightForResolution(int resolution)
{
    return resolutionSpec(resolution).height;
}

QString screenWidthText()
{
    return QString::number(screenWidthForResolution(resolutionFromString(currentResolution())));
}

QString screenHeightText()
{
    return QString::number(screenHeightForResolution(resolutionFromString(currentResolution())));
}

PhoneMode phoneModeFromString(const QString &text)
{
    for (int mode = TouchAndType; mode <= FullTouch; ++mode) {
        if (text == QLatin1String(gPhoneModes[mode].text))
            return PhoneMode(mode);
    }
    return TouchAndType;
}

QString phoneModeText(PhoneMode mode)
{
    return QLatin1String(phoneModeSpec(mode).text);
}

QString phoneModeFolder(PhoneMode mode)
{
    return QLatin1String(phoneModeSpec(mode).folder);
}

QString phoneModeFont(PhoneMode mode)
{
    return QLatin1String(phoneModeSpec(mode).font);
}

QStringList resolutionsForDeviceType(const QStringList &resolutions, const QString &deviceType)
{
    const auto is = [&deviceType](const char *name) {
        return deviceType.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
    };
    // The choice counts from the end of the list. Of four options a, b, c, d, a full-touch phone
    // gets d, a touch-and-type phone c, and a non-touch phone a and b. With a single option only
    // the full-touch phone gets one. The qMax matters for the non-touch case: mid() takes a length
    // of -1 as "to the end", so one option would otherwise be returned whole.
    const int n = resolutions.size();
    QStringList chosen;
    if (is("Full Touch"))
        chosen = resolutions.mid(qMax(0, n - 1));
    else if (is("Touch and Type") || is("Touch"))
        chosen = n >= 2 ? resolutions.mid(n - 2, 1) : QStringList();
    else if (is("Non touch"))
        chosen = resolutions.mid(0, qMax(0, n - 2));
    chosen.removeDuplicates();
    return chosen;
}

QString geolocationScriptPath()
{
    return Platform::programFolder() + gGeolocationScriptPath;
}

QString dialogBoxScriptPath()
{
    return Platform::programFolder() + gDialogBoxScriptPath;
}

QString dialogBoxStylePath()
{
    return Platform::programFolder() + gDialogBoxCssPath;
}

QString platformImagesPath()
{
    return Platform::programFolder() + gPlatformImagesPath;
}

QString widgetObjectScriptPath()
{
    return Platform::programFolder() + gWidgetObjectScriptPath;
}

bool isGeolocationSupported()
{
    const WebAppManager *manager = WebAppManager::current();
    const QString version = manager ? manager->runtimeVersion() : QString();
    return TorvalineConfiguration::instance()->isApiSupported(version, QStringLiteral("geolocation"));
}

