/*
 * Gathers texts used across the program: keys, resource paths, user agents, URL schemes, labels,
 * SQL and defaults. The constants are built by one helper that takes the length from the literal's
 * type, and each only points at its literal, so copying one copies no characters. Being constexpr
 * at namespace scope, they can sit in a header included from many sources without clashing at link
 * time. The temporary folder is the exception: it is a function, asked for at run time. The bytes
 * are read as Latin-1, so a non-ASCII character saved as UTF-8 would come out wrong.
 */
#ifndef KORDANE_CORE_CONSTANTS_H
#define KORDANE_CORE_CONSTANTS_H

#include "core/Platform.h"

#include <QLatin1String>
#include <QString>

// The fixed texts the simulator shares between its parts. They are constant
// expressions, so they exist before any static initialiser runs and can be
// used from one safely. QLatin1String compares by content (two constants of
// equal text compare equal) and turns into a QString where one is expected;
// use .latin1() where a C string is needed (tr(), WriteLog).

namespace KordaneText {
// A literal as a QLatin1String whose length is known at compile time.
template <int N>
constexpr QLatin1String literal(const char (&text)[N])
{
    // N counts the terminating zero: "rtsp:" is an array of 6 and gives a length of 5. With N
    // itself the zero would belong to the text and comparisons would fail. The result keeps a
    // pointer into the array, so pass string literals, not a local buffer that goes away.
    return QLatin1String(text, N - 1);
}
} // namespace KordaneText

// Settings, paths, headers, user agents, schemes and short texts.
constexpr QLatin1String gSettingsGroup = KordaneText::literal("com.orvel.torvaline.settings");
constexpr QLatin1String gNetworkProxyKey = KordaneText::literal("NetworkProxy");
constexpr QLatin1String gNetworkPortKey = KordaneText::literal("NetworkPort");
constexpr QLatin1String gSystemProxyKey = KordaneText::literal("issystemproxy");
// Text, not a number; code that needs a port number has to convert it.
constexpr QLatin1String gDefaultProxyPort = KordaneText::literal("8080");
constexpr QLatin1String gDefaultCssPath = KordaneText::literal("/platformservices/api/vesk/default.css");
constexpr QLatin1String gOptionsText = KordaneText::literal("Options");
// Ends in a slash so that a file name can follow directly: with gPlimScript it makes
// "/platformservices/api/vesk/Plim/plim.js".
constexpr QLatin1String gPlimFolder = KordaneText::literal("/platformservices/api/vesk/Plim/");
constexpr QLatin1String gPlimScript = KordaneText::literal("plim.js");
constexpr QLatin1String gGeolocationScriptPath = KordaneText::literal(
    "/platformservices/api/vesk/geolocation.js");
constexpr QLatin1String gDialogBoxScriptPath = KordaneText::literal(
    "/platformservices/api/vesk/dialog_box.js");
constexpr QLatin1String gDialogBoxCssPath = KordaneText::literal("/platformservices/api/vesk/dialog_box.css");
constexpr QLatin1String gPlatformImagesPath = KordaneText::literal("/platformservices/api/vesk/images/");
constexpr QLatin1String gNonSupportedFilesPath = KordaneText::literal(
    "/platformservices/api/vesk/nonsupportedfiles.txt");
constexpr QLatin1String gWidgetObjectScriptPath = KordaneText::literal(
    "/platformservices/api/vesk/widgetobject.js");
constexpr QLatin1String gSansFontPath = KordaneText::literal("/eff-content-fonts-1.0/AppFonts/Orvel Sans");
constexpr QLatin1String gStandardMultiFontPath = KordaneText::literal(
    "/eff-content-fonts-1.0/AppFonts/Orvel Standard Multi");
// The two font paths above repeat this folder at their start, so a change here has to be made in
// them too.
constexpr QLatin1String gAppFontsFolder = KordaneText::literal("/eff-content-fonts-1.0/AppFonts/");
constexpr QLatin1String gDeviceIdHeader = KordaneText::literal("Halvern-Device-Id");
constexpr QLatin1String gHasDeviceIdKey = KordaneText::literal("hasDeviceID");
// Holds the same text as gDefaultAppType, so the two compare equal; a change to one alone ends
// that.
constexpr QLatin1String gVeskApplicationType = KordaneText::literal("Vesk Application");
constexpr QLatin1String gWindowTitlePrefix = KordaneText::literal("Kordane - ");
// The user agents differ only in the device part after "Veskline ", and each ends in "Kordane/"
// with nothing after the slash.
constexpr QLatin1String gUserAgentRow1 = KordaneText::literal(
    "VeskQaloBrowser/2.0.2.62.10 Profile/MIDP-2.1 Configuration/CLDC-1.1 Veskline OrvelR7-11/05.60 Kordane/");
constexpr QLatin1String gUserAgentRow2 = KordaneText::literal(
    "VeskQaloBrowser/2.0.2.62.10 Profile/MIDP-2.1 Configuration/CLDC-1.1 Veskline OrvelR5-20/04.25 Kordane/");
constexpr QLatin1String gUserAgentRow3 = KordaneText::literal(
    "VeskQaloBrowser/2.0.2.62.10 Profile/MIDP-2.1 Configuration/CLDC-1.1 Veskline OrvelM2-40/tw92_10w35 Kordane/");
// The same text as gUserAgentRow1, kept apart: the web page picks them for different devices.
constexpr QLatin1String gUserAgentRow4 = KordaneText::literal(
    "VeskQaloBrowser/2.0.2.62.10 Profile/MIDP-2.1 Configuration/CLDC-1.1 Veskline OrvelR7-11/05.60 Kordane/");
constexpr QLatin1String gRtspScheme = KordaneText::literal("rtsp:");
constexpr QLatin1String gHttpScheme = KordaneText::literal("http:");
constexpr QLatin1String gHttpsScheme = KordaneText::literal("https:");
constexpr QLatin1String gFileScheme = KordaneText::literal("file:");
constexpr QLatin1String gSmsScheme = KordaneText::literal("sms:");
constexpr QLatin1String gMailtoScheme = KordaneText::literal("mailto:");
constexpr QLatin1String gDownloadingText = KordaneText::literal("Downloading...");
constexpr QLatin1String gOkText = KordaneText::literal("Ok");
constexpr QLatin1String gErrorPrefix = KordaneText::literal("Error : ");
constexpr QLatin1String gCancelText = KordaneText::literal("Cancel");
constexpr QLatin1String gYesText = KordaneText::literal("Yes");
constexpr QLatin1String gNoText = KordaneText::literal("No");
constexpr QLatin1String gNeverText = KordaneText::literal("Never");
constexpr QLatin1String gCloseWebAppText = KordaneText::literal("Close WebApp");
// Six rules separated by runs of blanks, kept as they are.
constexpr QLatin1String gMenuStyleSheet = KordaneText::literal(
    "QMenu{border: 1px solid rgb(41, 36, 41);background-color: rgb(55, 55, 55);color: rgb(255, 255, 255);padding: 5px;}"
    "              "
    "QMenu::item {width: 95px;border-radius: 3px;border: 2px solid rgb(55, 55, 55);"
    "             "
    "font-weight:bold;padding-left: 10px; font-size:11px;}"
    "              "
    "QMenu::item:selected {border-radius: 3px;border: 2px solid rgb(0, 174, 222);"
    "              "
    "background-color: qlineargradient(spread:pad, x1:0.5, y1:0.653, x2:0.502632, y2:0, stop:0 rgba(55, 55, 55, 255), stop:1 rgba(124, 124, 124, 255));}"
    "             "
    "QMenu#MainMenu::item {padding: 5px;height: 20px;}");
// The private per-user temporary folder, no trailing slash (Platform::tempFolder()).
inline QString gTempFolder()
{
    // A run-time QString cannot be a constexpr QLatin1String, hence a function; each call asks
    // Platform again.
    return Platform::tempFolder();
}
// Has no slash at either end, and gTempFolder() has none at its end, so joining them needs one in
// between.
constexpr QLatin1String gDownloadsSubfolder = KordaneText::literal("Kordane_Downloads");
constexpr QLatin1String gDownloadsFolder = KordaneText::literal("Downloads");
// The %1 is the place for arg() to fill; a translation has to keep it or the location is missing
// from the message.
constexpr QLatin1String gDownloadedMessage = KordaneText::literal("File has been downloaded to %1.");
constexpr QLatin1String gResizingText = KordaneText::literal("Resizing...");
constexpr QLatin1String gUploadingText = KordaneText::literal("Uploading...");
constexpr QLatin1String gTempElementId = KordaneText::literal("tXmp-ElemXntX9874x12");

// The defaults of the current web app.
constexpr QLatin1String gDefaultAppType = KordaneText::literal("Vesk Application");
constexpr QLatin1String gDefaultPlatform = KordaneText::literal("Veskline Local");
constexpr QLatin1String gDefaultRuntimeVersion = KordaneText::literal("1.0");
constexpr QLatin1String gDefaultResolution = KordaneText::literal("240x320");

// Constants of single parts of the program.
constexpr QLatin1String gTableNameAlphabet = KordaneText::literal(
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_");
constexpr QLatin1String gWebAppSettingsConnection = KordaneText::literal("WebAppSettings");
// SQLite keeps this integer in the database file, where a new database has 0. The query below
// therefore returns 101 once this statement has run on the file. The number exists here only as
// part of the SQL text, so code that compares versions has to be changed along with it.
constexpr QLatin1String gSetUserVersionSql = KordaneText::literal("PRAGMA user_version = 101");
constexpr QLatin1String gGetUserVersionSql = KordaneText::literal("PRAGMA user_version");
// SQLite answers with a single row "ok" when it finds no damage and with rows describing the
// problems otherwise, so the rows must be read: a query that merely runs proves nothing.
constexpr QLatin1String gIntegrityCheckSql = KordaneText::literal("PRAGMA integrity_check");
// The one text CommandLineHandler::parse() reports for its failures; the log tells most of them
// apart.
constexpr QLatin1String gInvalidArgsText = KordaneText::literal("Invalid Args: Options are not valid");
constexpr QLatin1String gTestPageUrl = KordaneText::literal("http://www.google.com/");
constexpr QLatin1String gDefaultLatitude = KordaneText::literal("12.981119994074106");
constexpr QLatin1String gDefaultLongitude = KordaneText::literal("77.596820024773");
constexpr QLatin1String gProtocolVersion = KordaneText::literal("0.1");
// Each entry keeps its leading dot, so an ends-with test accepts "example.com" but not "telecom".
// The array's size comes from the list, so an entry can be added without changing a count.
constexpr QLatin1String gTopLevelDomains[] = {
    KordaneText::literal(".com"), KordaneText::literal(".edu"), KordaneText::literal(".net"),
    KordaneText::literal(".org"), KordaneText::literal(".gov"), KordaneText::literal(".mil"),
    KordaneText::literal(".int")};

#endif
