#pragma once

#include <QString>

// The position the user picked for a web app on the Location window's map.
// It holds for that app, across reloads, re-opens and restarts, until the
// user picks another: kept in the key/value store, one entry per app (its
// "config.xml" path or its URL).
class ChosenLocation
{
public:
    // "longitude,latitude" as stored for the app, or an empty text when the
    // user has picked none.
    static QString forApp(const QString &app);
    // Keeps the position for the app; false when either text is not a
    // coordinate in range or the store refused it.
    static bool store(const QString &app, const QString &longitude, const QString &latitude);

    // The open web app's entry; empty while none is open.
    static QString currentApp();
};
