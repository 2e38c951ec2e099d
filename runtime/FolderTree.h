#ifndef FOLDERTREE_H
#define FOLDERTREE_H

#include <QString>
#include <QStringList>

// Appends the absolute paths of the files under folder to files, depth first
// in name order. Hidden entries and every entry whose base name is "locales"
// are left out. Links are followed, but a link back to a folder that is
// being walked is not, so a link loop ends.
void collectFolderFiles(const QString &folder, QStringList &files);

// Deletes everything inside folder, hidden entries included, and keeps the
// folder. Symbolic links are removed, never followed. Returns false when
// folder is not a folder or something in it could not be removed; a folder
// that does not exist is already empty.
bool removeFolderRecursively(const QString &folder);

#endif // FOLDERTREE_H
