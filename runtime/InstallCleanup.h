#ifndef KORDANE_RUNTIME_INSTALLCLEANUP_H
#define KORDANE_RUNTIME_INSTALLCLEANUP_H

#include <QString>

#include <functional>

// The work an install leaves behind: replaced installs and stages to delete,
// records to write. It runs on one thread of the lowest priority, in the
// order it was asked for, so that it never competes with the page being
// shown; what waits for the page is held until afterPageLoaded().
class InstallCleanup
{
public:
    // Runs work once the page of the new install has loaded.
    static void afterPage(std::function<void()> work);
    // Starts the work held for the page: the new install's page has loaded.
    static void afterPageLoaded();
    // Does all that work and waits until it is done.
    static void waitForCleanup();

    // Moves folder out of the way under a new name beside base; empty on failure.
    static QString moveAside(const QString &folder, const QString &base);
    // Deletes folder at low priority, starting now.
    static void removeOffThread(const QString &folder);
    // Deletes folder on the calling thread, one file after the other.
    static void removeTree(const QString &folder);
    // Deletes the installs that an earlier run replaced but did not finish
    // deleting; once per install folder and process.
    static void removeLeftovers(const QString &installFolder);
};

#endif
