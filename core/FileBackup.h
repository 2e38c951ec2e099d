#ifndef KORDANE_CORE_FILEBACKUP_H
#define KORDANE_CORE_FILEBACKUP_H

#include <QString>

// Moves a file of user data that the program cannot use out of the way
// instead of overwriting it: "<file>.bak" becomes the newest backup, older
// ones shift to ".bak.1", ".bak.2" and so on, and the oldest goes when all
// `maxBackups` names are taken. A database's journal and write-ahead files
// go with it, under the backup's name. Returns the backup's path, or an empty text
// when the file could not be moved (it is then left where it was).
QString moveToNumberedBackup(const QString &filePath, int maxBackups);

#endif
