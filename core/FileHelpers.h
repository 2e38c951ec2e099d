#ifndef KORDANE_CORE_FILEHELPERS_H
#define KORDANE_CORE_FILEHELPERS_H

#include <QString>

// A byte count in bytes, KB or MB with two decimals ("512.00", "1.50").
QString fileSizeValue(qint64 bytes);
// The same followed directly by its unit ("512.00bytes", "1.50MB").
QString fileSizeText(qint64 bytes);

// "Kordane_Downloads", the last part of the default download folder.
QString downloadsFolderName();
// The folder downloads go to: the one the user stored while it exists, else
// ~/Downloads/Kordane_Downloads, created and stored; "" when neither exists.
QString downloadDirectoryPath();
void setDownloadDirectoryPath(const QString &path);

// Where the web page's file chooser puts its copies; "" until one was set.
QString fileUploadPath();
void setFileUploadPath(const QString &path);
// The upload folder: the temporary folder followed by "TempFileUpload".
QString tempUploadFolder();
// Leaves the upload folder empty, made anew unless it is an empty folder
// already, and stores it; false when it could not be emptied or created.
bool prepareTempUploadDir();

// Removes a folder with everything in it, hidden entries included. A
// symbolic link is removed itself, never followed. True only when the folder
// is gone.
bool removeDirRecursively(const QString &folder);

// Reads a whole regular file of at most maxBytes into *content. False, and
// without waiting, for a missing or unreadable file, for anything that is
// not a regular file (a FIFO, a device, a folder) and for a larger file.
bool readRegularFile(const QString &path, qint64 maxBytes, QByteArray *content);

// What kept readRegularFile() from reading a file.
enum class RegularFileError { None, CannotOpen, NotRegularFile, TooLarge, ReadFailed };
RegularFileError readRegularFileChecked(const QString &path, qint64 maxBytes, QByteArray *content);
// A sentence for the user naming the file and what is wrong with it ("" for None).
QString regularFileErrorText(RegularFileError error, const QString &path, qint64 maxBytes);

#endif
