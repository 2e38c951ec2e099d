#ifndef KORDANE_CORE_STARTUPPARAMETERS_H
#define KORDANE_CORE_STARTUPPARAMETERS_H

#include <QString>
#include <QStringList>

// What the simulator was started with: the parsed command line and the
// ports of the debug servers. A second instance hands it to the running one
// as a JSON array of fourteen values.
struct StartupParameters
{
    bool fromCommandLine = false;
    QString webAppPath;
    // Reserved: nothing sets or acts on them, but they travel in the text form.
    int reserved1 = -1;
    int reserved2 = -1;
    int reserved3 = -1;
    int reserved4 = -1;
    int reserved5 = -1;
    bool reserved6 = false;
    int reserved7 = -1;
    bool refresh = false;
    int chromePort = 9222;
    int httpPort = 6847;
    bool cloudPreview = false;
    QString url;
    bool debug = false;
    int idePort = -1;
};

// The text form: a compact JSON array of fromCommandLine, webAppPath,
// reserved7, reserved6, reserved4, reserved5, reserved1, reserved2,
// reserved3, refresh, cloudPreview, url, debug, idePort; the two texts are
// JSON strings (any character, commas and line breaks included), every other
// value a number (booleans 0 or 1). The ports of the debug servers are not
// part of it.
QString serializeStartupParameters(const StartupParameters &parameters);

// Reads the text form into `parameters`, keeping its debug ports. Returns
// false, leaving `parameters` unchanged, unless the text is an array of
// exactly fourteen values with texts at the path and URL and whole numbers
// in int range everywhere else.
bool parseStartupParameters(const QString &text, StartupParameters &parameters);

// Fills `parameters` from the program's arguments (the program first), as
// start-up does when arguments are given: each argument is logged, the
// command line is parsed, and on success the record takes the web app (a
// relative path made absolute in the current folder), URL, debug flag and
// IDE port. On failure `error` holds the text to show and
// `parameters` is left unchanged.
bool applyCommandLine(const QStringList &arguments, StartupParameters &parameters, QString &error);

#endif
