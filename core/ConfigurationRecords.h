#ifndef CONFIGURATIONRECORDS_H
#define CONFIGURATIONRECORDS_H

#include <QList>
#include <QString>

// The plain values that "settings.xml" is read into. A boolean attribute is
// true only for the exact text "true"; a missing text attribute is empty.

// One option of a runtime version's script list.
struct ScriptOption
{
    QString path;
    QString type;
};

// One screen resolution a runtime version offers, with its skin and devices.
struct ResolutionOption
{
    QString resolution;
    bool isTouchDevice = false;
    bool landscape = false;
    bool portrait = false;
    bool homeScreen = false;
    // May begin with "$TORVALINEPATH", the program's folder.
    QString skin;
    QString devices;
    QString deviceUrl;
    QString touchDeviceUrl;
};

// One runtime API version of a platform.
struct RuntimeVersionConfig
{
    QString label;
    QString apiFolderName;
    QString dataFolderName;
    bool events = false;
    QString disabledControlTabs;
    QString launchUrl;
    bool bypassBrin = false;
    bool fileSystemService = false;
    QList<ScriptOption> scripts;
    QList<ResolutionOption> resolutions;
};

// One phone platform the simulator imitates.
struct PlatformConfig
{
    QString name;
    QString userAgent;
    QList<RuntimeVersionConfig> versions;
};

// One kind of web app, with the platforms it runs on.
struct WidgetTypeConfig
{
    QString type;
    QList<PlatformConfig> platforms;
};

// Whether a script-library version supports one API.
struct PlimApiSupport
{
    QString name;
    bool supported = false;
};

// One script-library version with the APIs it supports.
struct PlimApiVersion
{
    QString version;
    QList<PlimApiSupport> apis;
};

#endif // CONFIGURATIONRECORDS_H
