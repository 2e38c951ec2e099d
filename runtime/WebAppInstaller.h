#ifndef WEBAPPINSTALLER_H
#define WEBAPPINSTALLER_H

#include "runtime/FolderChangeTracker.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <sys/types.h>

#include <ctime>

// Puts a local web app into its install folder at the speed of a copy. The
// app is first staged in a fresh folder beside the install folder: a folder
// app is mirrored there with its files for the phone language, taking every
// file that has not changed since the last install from that install (a
// hard link, no copy); a bundle is unpacked there once. commit() swaps the
// stage in with a rename and deletes the previous install on a worker thread,
// so the install folder always holds one whole app. What a folder app's
// install holds is recorded beside it, so a later run reuses the install.
// Blocking, but it runs no event loop.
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

    // Mirrors the app folder, without hidden entries and "locales", each
    // file taken from its copy for language when it has one. When the
    // install folder holds all that already, nothing is staged and commit()
    // keeps it.
    Result stageFolder(const QString &appFolder, const QString &language);
    // True when the install folder holds the app folder's files for
    // language as they are now. While the app folder's change notifications
    // say nothing changed since it was installed, that costs nothing;
    // otherwise a listing of both.
    bool isUpToDate(const QString &appFolder, const QString &language);
    // Unpacks the bundle as it is, from a private copy in scratchFolder.
    Result stageBundle(const QString &bundlePath, const QString &scratchFolder);
    // Makes an unpacked bundle look like a mirrored folder: each file takes
    // the content of its copy for language, then hidden entries and
    // "locales" go.
    bool localizeStage(const QString &language);
    // Swaps the stage in; false leaves the install folder as it was.
    bool commit();
    // Drops the stage; the install folder stays as it was.
    void discard();

    // Why the last stage or commit failed, for the user; empty when it did not.
    QString problem() const { return m_problem; }

    // Waits until the replaced installs are deleted.
    static void waitForCleanup();

    struct FileStamp {
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        timespec modified = {};
        timespec changed = {};
    };
    // An installed file and the source file it was copied from.
    struct InstalledFile {
        FileStamp source;
        FileStamp installed;
    };

private:
    bool matchesInstall(const QString &root, const QStringList &files, const QStringList &localized) const;

    QString m_installFolder;
    int m_maxEntries;
    // What the install folder and the stage hold, by relative path; only
    // files mirrored from a folder are known.
    QHash<QString, InstalledFile> m_installed;
    QHash<QString, InstalledFile> m_staged;
    // The app folder the install, and the stage, were mirrored from; empty
    // for a bundle.
    QString m_installedRoot;
    QString m_stagedRoot;
    QString m_stagedLanguage;
    QString m_installedLanguage;
    // Armed on the app folder before it is listed, so that every change
    // after that listing is noticed.
    FolderChangeTracker m_changes;
    bool m_keepInstall = false;
    QString m_problem;
};

#endif // WEBAPPINSTALLER_H
