/*
 * Formats byte counts, keeps the download and upload folders, and removes folders and reads files
 * with care for what a path really stands for. The two folder paths live in the settings, so they
 * outlast a single call, and the functions here hold no other state. prepareTempUploadDir() builds
 * on removeDirRecursively() to clear the upload folder. The file reader reports its outcome as a
 * RegularFileError, which regularFileErrorText() turns into a sentence.
 */
#include "core/FileHelpers.h"

#include "core/Constants.h"
#include "core/Platform.h"
#include "core/SettingsValue.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// These are the keys the paths are stored under; a renamed key would no longer find values saved
// earlier.
const QString gDownloadDirectoryKey = QStringLiteral("downloadDirectoryPath");
const QString gFileUploadKey = QStringLiteral("fileUploadPath");
const QString gUploadFolderName = QStringLiteral("TempFileUpload");
const qint64 gKilobyte = 1024;
const qint64 gMegabyte = 1048576;

// Only puts the path together; downloadDirectoryPath() creates the folder.
QString defaultDownloadFolder()
{
    const QString home = QStandardPaths::writableLocation(QStandardPaths::HomeLocation);
    return QDir::toNativeSeparators(home + QDir::separator() + gDownloadsFolder + QDir::separator()
                                    + gDownloadsSubfolder);
}

} // namespace

// Each unit starts exactly at its own size: 1023 gives "1023.00", 1024 gives "1.00" and 1536 gives
// "1.50".
QString fileSizeValue(qint64 bytes)
{
    float value = float(bytes);
    if (bytes >= gMegabyte)
        value /= float(gMegabyte);
    else if (bytes >= gKilobyte)
        value /= float(gKilobyte);
    return QString::number(value, 'f', 2);
}

QString fileSizeText(qint64 bytes)
{
    QString unit = QStringLiteral("bytes");
    // These limits must match the ones in fileSizeValue(), or the number and its unit would
    // disagree.
    if (bytes >= gMegabyte)
        unit = QStringLiteral("MB");
    else if (bytes >= gKilobyte)
        unit = QStringLiteral("KB");
    return fileSizeValue(bytes) + unit;
}

QString downloadsFolderName()
{
    return gDownloadsSubfolder;
}

QString downloadDirectoryPath()
{
    const QString stored = settingsValue(gDownloadDirectoryKey).toString();
    // The folder the user chose wins while it exists.
    if (!stored.isEmpty() && QFileInfo(stored).isDir())
        return stored;
    const QString folder = defaultDownloadFolder();
    if (!QDir().mkpath(folder))
        return stored;
    const QString path = QDir(folder).absolutePath();
    // Storing the path makes the next call return early through the stored folder.
    setDownloadDirectoryPath(path);
    return path;
}

void setDownloadDirectoryPath(const QString &path)
{
    setSettingsValue(gDownloadDirectoryKey, path);
}

QString fileUploadPath()
{
    return settingsValue(gFileUploadKey).toString();
}

void setFileUploadPath(const QString &path)
{
    setSettingsValue(gFileUploadKey, path);
}

QString tempUploadFolder()
{
    return gTempFolder() + QDir::separator() + gUploadFolderName;
}

bool prepareTempUploadDir()
{
    const QString temp = gTempFolder();
    if (!QFileInfo(temp).isDir())
        QDir().mkpath(temp);
    const QString folder = tempUploadFolder();
    // Every open asks for it: an empty folder is kept, and the stored path is
    // written only when it changes, as either costs the disk a commit.
    const QFileInfo info(folder);
    // A symbolic link to a folder also passes isDir(), so it is ruled out separately. The filter
    // counts hidden and system entries too, since a leftover hidden file also means the folder is
    // not empty.
    bool ready = info.isDir() && !info.isSymLink() && info.isWritable()
                 && QDir(folder).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    if (!ready) {
        // exists() follows links and is false for a dangling one, hence the extra isSymLink()
        // test: such a link must go before mkdir() can use the name.
        ready = !(info.exists() || info.isSymLink()) || removeDirRecursively(folder);
        ready = ready && QDir().mkdir(folder);
    }
    if (fileUploadPath() != folder)
        setFileUploadPath(folder);
    return ready;
}

bool removeDirRecursively(const QString &folder)
{
    const QFileInfo info(folder);
    // Tested before isDir(), which follows links: otherwise the contents of the link's target
    // would be deleted.
    if (info.isSymLink())
        return QFile::remove(folder);
    if (!info.isDir())
        return false;
    bool removedAll = true;
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System
                                                             | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        const QString path = entry.absoluteFilePath();
        // The removal stands left of && so that it still runs after an earlier failure; swapped
        // round, one stubborn entry would stop the removal of all that follow.
        if (entry.isDir() && !entry.isSymLink())
            removedAll = removeDirRecursively(path) && removedAll;
        else
            removedAll = QFile::remove(path) && removedAll;
    }
    // rmdir() removes only an empty folder, so it has to come last.
    return QDir().rmdir(folder) && removedAll;
}

bool readRegularFile(const QString &path, qint64 maxBytes, QByteArray *content)
{
    return readRegularFileChecked(path, maxBytes, content) == RegularFileError::None;
}

// *content is written only on success; after an error the caller's bytes are as they were.
RegularFileError readRegularFileChecked(const QString &path, qint64 maxBytes, QByteArray *content)
{
    // Opened without blocking, so that a FIFO put in the file's place cannot
    // hold us; only then is it known what the name stands for.
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        return RegularFileError::CannotOpen;
    QFile file;
    struct stat status {};
    // Asks about the open descriptor rather than the path, so the answer holds for the very file
    // that is read, even if the name is given to another meanwhile.
    if (::fstat(descriptor, &status) != 0) {
        ::close(descriptor);
        return RegularFileError::CannotOpen;
    }
    if (!S_ISREG(status.st_mode)) {
        ::close(descriptor);
        return RegularFileError::NotRegularFile;
    }
    if (status.st_size > maxBytes) {
        ::close(descriptor);
        return RegularFileError::TooLarge;
    }
    // Up to here each early return closes the descriptor by hand. Once open() succeeds,
    // AutoCloseHandle makes the QFile close it, so the returns below must not.
    if (!file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        return RegularFileError::CannotOpen;
    }
    // The size is read, not trusted: the file may grow meanwhile.
    const QByteArray bytes = file.read(maxBytes + 1);
    if (file.error() != QFileDevice::NoError)
        return RegularFileError::ReadFailed;
    // The one extra byte asked for tells a full file from one that is too large: with a limit of
    // 10, 11 bytes are requested, and getting 11 means the limit is passed.
    if (bytes.size() > maxBytes)
        return RegularFileError::TooLarge;
    *content = bytes;
    return RegularFileError::None;
}

QString regularFileErrorText(RegularFileError error, const QString &path, qint64 maxBytes)
{
    const QString name = QDir::toNativeSeparators(path);
    switch (error) {
    case RegularFileError::None:
        break;
    case RegularFileError::CannotOpen:
        return QCoreApplication::translate("FileHelpers", "%1 does not exist or cannot be opened.").arg(name);
    case RegularFileError::NotRegularFile:
        return QCoreApplication::translate("FileHelpers", "%1 is not a regular file.").arg(name);
    // The two-argument arg() fills both places in one pass, so a "%2" within the file name stays
    // as it is.
    case RegularFileError::TooLarge:
        return QCoreApplication::translate("FileHelpers", "%1 is larger than %2.")
            .arg(name, fileSizeText(maxBytes));
    case RegularFileError::ReadFailed:
        return QCoreApplication::translate("FileHelpers", "%1 cannot be read.").arg(name);
    }
    return QString();
}
