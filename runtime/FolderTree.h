#ifndef FOLDERTREE_H
#define FOLDERTREE_H

#include <QString>
#include <QStringList>

// Appends the absolute paths of the files under folder to files, depth first
// in name order. Hidden entries and every entry whose base name is "locales"
// are left out. A link whose target lies outside appFolder is left out (and
// logged); every real folder is walked once, under the first name met, so
// link loops and fans end. Returns false, and stops, once files would hold
// more than maxFiles paths (negative: no limit).
bool collectAppFiles(const QString &appFolder, const QString &folder, QStringList &files, int maxFiles = -1);

// collectAppFiles of folder as its own app folder.
void collectFolderFiles(const QString &folder, QStringList &files);

// Deletes everything inside folder, hidden entries included, and keeps the
// folder. Symbolic links are removed, never followed. Returns false when
// folder is not a folder or something in it could not be removed; a folder
// that does not exist is already empty.
bool removeFolderRecursively(const QString &folder);

#endif // FOLDERTREE_H
