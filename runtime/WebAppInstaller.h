#ifndef WEBAPPINSTALLER_H
#define WEBAPPINSTALLER_H

#include "runtime/FolderChangeTracker.h"
#include "runtime/InstallRecordUpdater.h"
#include "runtime/InstalledFile.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

// Puts a local web app into its install folder at the speed of a copy. An
// app that the install folder does not hold yet is staged in a fresh folder
// beside it (a folder app mirrored there with its files for the phone
// language, a bundle unpacked there once); commit() swaps the stage in with a
// rename, so the install folder always holds one whole app, and the replaced
// install is deleted at low priority (InstallCleanup) once the new one is
// shown. An install of the same app folder is brought up to date in place,
// file by file: only the names that the folder's change notifications report
// are looked at, and a listing of the folder stands in when they cannot name
// every change. What a folder app's install holds is recorded beside it
// (InstallRecordUpdater), so a later run reuses the install.
class WebAppInstaller
{
public:
    enum class Result { Staged, Failed, TooManyEntries };

    // The most files a folder app, or entries a bundle, may hold.
    static constexpr int MaxEntries = 65535;

    explicit WebAppInstaller(const QString &installFolder, int maxEntries = MaxEntries);
    ~WebAppInstaller();
    WebAppInstaller(const WebAppInstaller &) = delete;
    WebAppInstaller &operator=(const WebAppInstaller &) = delete;

    QString installFolder() const { return m_installFolder; }
    QString stagingFolder() const;
    // Where the staged app can be read before commit(): the stage, or the
    // install folder when that holds the app already.
    QString stagedAppFolder() const { return m_keepInstall ? m_installFolder : stagingFolder(); }

    // How an install of the same app folder is checked before it is kept.
    enum class Check {
        // Every file of the folder and of the install is looked at: an open
        // trusts nothing that happened while the app was not shown.
        EveryFile,
        // Only what the folder's change notifications named since the install
        // was last brought up to date, as a reload does; the folder is listed
        // when they cannot name every change. For an app that stays shown.
        ReportedChanges
    };

    // Mirrors the app folder, without hidden entries and "locales", each
    // file taken from its copy for language when it has one. When the
    // install folder holds this app already, it is brought up to date in
    // place, after the check asked for, and commit() keeps it.
    Result stageFolder(const QString &appFolder, const QString &language, Check check = Check::EveryFile);
    // Brings the install of the app folder up to date in place with what
    // changed since it was installed, and names the files it replaced,
    // added or removed in *changed. False when the install folder does not
    // hold that app for language or could not be brought up to date: the app
    // is to be staged anew.
    bool bringUpToDate(const QString &appFolder, const QString &language, QSet<QString> *changed);
    // Unpacks the bundle as it is, from a private copy in scratchFolder, on
    // a thread of its own; meanwhile events other than user input are
    // processed, so the window keeps painting.
    Result stageBundle(const QString &bundlePath, const QString &scratchFolder);
    // Makes an unpacked bundle look like a mirrored folder: each file takes
    // the content of its copy for language, then hidden entries and
    // "locales" go.
    bool localizeStage(const QString &language);
    // Swaps the stage in; false leaves the install folder as it was.
    bool commit();
    // Drops the stage; the install folder stays as it was.
    void discard();

    // Why the last stage, update or commit failed, for the user; empty when it did not.
    QString problem() const { return m_problem; }

private:
    // What an install holds, or a stage will.
    struct Mirror {
        // The app folder it was mirrored from; empty for a bundle.
        QString root;
        QString language;
        // The files under "locales" for language, relative to root.
        QStringList localized;
        // Only files mirrored from a folder are known.
        QHash<QString, InstalledFile> files;
        // Sources with another hard link: a change made through that link
        // is not reported under root, so they are always compared.
        QSet<QString> shared;
    };

    // Without trustNotifications, or when they cannot name every change,
    // the folder is listed and every file compared. *restage tells a
    // failure because most files changed: a new stage is cheaper then.
    Result updateInPlace(const QString &language, bool trustNotifications, QSet<QString> *changed,
                         bool *restage);
    // Sorts the reported names into copies and removals; false when one of
    // them needs a listing of the folder.
    bool sortReported(const QSet<QString> &names, QStringList *copies, QStringList *removals);
    Result sortListed(const QString &language, QStringList *copies, QStringList *removals);
    // Every file of the app under root, or why they cannot all be had.
    Result listApp(const QString &root, QStringList *files);
    // Whether the install holds relative as its source is now; notes shared sources.
    bool isCurrent(const QString &relative, const QString &source);
    bool removeInstalled(const QString &relative);
    bool placeInInstall(const QStringList &relatives);

    QString m_installFolder;
    InstallRecordUpdater m_record;
    int m_maxEntries;
    Mirror m_installed;
    Mirror m_staged;
    // Armed on the app folder before it is listed, so that every change
    // after that listing is noticed.
    FolderChangeTracker m_changes;
    bool m_keepInstall = false;
    // A bundle unpacks with events processed: nothing else runs meanwhile.
    bool m_busy = false;
    QString m_problem;
};

#endif // WEBAPPINSTALLER_H
