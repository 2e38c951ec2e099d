/*
 * Gathers file changes as flag bits in noteChange() until takeDecision() turns them into one
 * prompt and clears them. The last reported path is kept beside the flags to name the file in the
 * prompt.
 */
#include "workbench/AppChangeWatcher.h"

#include "core/PathInside.h"

#include <QFileInfo>

void AppChangeWatcher::noteChange(const QString &path, const QString &manifestPath)
{
    const QString folder = QFileInfo(manifestPath).absolutePath();
    m_lastChangedFile = path;
    // Only the open app's own manifest counts, so a config.xml elsewhere in the folder sets no
    // flag.
    if (!(m_flags & ManifestChanged)
        && (path.endsWith(QLatin1String("Info.plist"), Qt::CaseInsensitive)
            || path.endsWith(QLatin1String("config.xml"), Qt::CaseInsensitive))
        && path == manifestPath)
        m_flags |= ManifestChanged;
    if (!(m_flags & PageFileChanged) && path.endsWith(QLatin1String(".html"), Qt::CaseInsensitive)
        && isPathInsideFolder(path, folder))
        m_flags |= PageFileChanged;
    if (!(m_flags & FolderGone) && !QFileInfo::exists(folder))
        m_flags |= FolderGone;
}

AppChangeWatcher::Decision AppChangeWatcher::takeDecision(const QString &manifestPath)
{
    const int flags = m_flags;
    m_flags = 0;
    Decision decision;
    if (flags == 0)
        return decision;
    // A single kind equals one flag exactly; manifest and page together give 1 + 2 = 3, which
    // equals none of them.
    const bool several = flags != ManifestChanged && flags != PageFileChanged && flags != FolderGone;
    // Changes of several kinds without a file to name: nothing to offer.
    if (several && m_lastChangedFile.isEmpty())
        return decision;

    const QFileInfo changed(m_lastChangedFile);
    decision.folder = QFileInfo(manifestPath).absolutePath();
    decision.fileName = changed.fileName();
    decision.changedFile = m_lastChangedFile;
    decision.reopenManifest = flags == ManifestChanged;
    // Applies when the folder's loss is the only flag. With a page change as well (2 + 8 = 10),
    // the check for the changed file decides instead.
    if (flags == FolderGone)
        decision.prompt = Prompt::FolderGone;
    else if (!changed.exists())
        decision.prompt = Prompt::FileGone;
    else
        decision.prompt = several ? Prompt::ReloadMany : Prompt::ReloadOne;
    return decision;
}
