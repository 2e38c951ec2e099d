#ifndef FOLDERTREE_H
#define FOLDERTREE_H

#include <QString>
#include <QStringList>

enum class FolderCollection {
    Collected,
    TooManyFiles, // files would hold more than maxFiles paths
    Unreachable   // a folder cannot be listed, or a path is too long for the file system
};

// Appends the absolute paths of the files under folder to files, depth first
// in name order. Hidden entries and every entry whose base name is "locales"
// are left out. A link whose target lies outside appFolder is left out (and
// logged); every real folder is walked once, under the first name met, so
// link loops and fans end. Stops at the first entry that is too many
// (maxFiles negative: no limit) or that cannot be reached; for the latter
// *unreachable (when given) names it.
FolderCollection collectAppFiles(const QString &appFolder, const QString &folder, QStringList &files,
                                 int maxFiles = -1, QString *unreachable = nullptr);

// True when the file system can take path: at most PATH_MAX bytes in all and
// NAME_MAX in each part.
bool fitsFileSystem(const QString &path);

// collectAppFiles of folder as its own app folder.
void collectFolderFiles(const QString &folder, QStringList &files);

// Deletes everything inside folder, hidden entries included, and keeps the
// folder. Symbolic links are removed, never followed. Returns false when
// folder is not a folder or something in it could not be removed; a folder
// that does not exist is already empty.
bool removeFolderRecursively(const QString &folder);

#endif // FOLDERTREE_H
