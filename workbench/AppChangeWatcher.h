#ifndef KORDANE_WORKBENCH_APPCHANGEWATCHER_H
#define KORDANE_WORKBENCH_APPCHANGEWATCHER_H

#include <QString>

// Collects what the file watcher reports about the open web app's files
// and decides, when the user comes back to the simulator, which prompt the
// changes call for. It shows nothing: the panel shows the prompt and acts
// on the answer.
class AppChangeWatcher
{
public:
    enum Flag { ManifestChanged = 1, PageFileChanged = 2, FolderGone = 8 };

    enum class Prompt {
        None,
        // The app's folder was moved or renamed: the app closes.
        FolderGone,
        // The changed file is gone: the app closes.
        FileGone,
        // The app may be reloaded for one changed file, or for many.
        ReloadOne,
        ReloadMany,
    };

    struct Decision
    {
        Prompt prompt = Prompt::None;
        // The app's folder and the changed file's name, for the prompt's text.
        QString folder;
        QString fileName;
        // On reload: only the manifest changed, and that changed file opens
        // anew as a new app; otherwise the current app is opened again.
        bool reopenManifest = false;
        QString changedFile;
    };

    // A file changed: `manifestPath` is the open app's config.xml.
    void noteChange(const QString &path, const QString &manifestPath);
    int flags() const { return m_flags; }
    // Changes seen so far belong to an app that is gone or shown anew.
    void forgetChanges() { m_flags = 0; }
    // The prompt for the changes seen since the last one, which are then
    // forgotten.
    Decision takeDecision(const QString &manifestPath);

private:
    int m_flags = 0;
    QString m_lastChangedFile;
};

#endif
