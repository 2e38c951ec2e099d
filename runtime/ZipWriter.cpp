/*
 * Packs a folder's files into a new zip archive through minizip, without compressing them.
 * zipFolder() opens the archive, has writeEntry() copy the files one after another in blocks, then
 * closes the last entry and the archive. m_archive is set only while an archive is open, and a
 * failure after opening removes the file.
 */
#include "runtime/ZipWriter.h"

#include "runtime/WebAppPacker.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>

#include <minizip/zip.h>

namespace {

constexpr int kWriteChunkSize = 64 * 1024;

zip_fileinfo entryInfo(const QDateTime &stamp)
{
    // The zeroed dosDate makes minizip take the date from tmz_date, whose months count from 0:
    // March is 3 in QDate and 2 here. The year is passed in full.
    zip_fileinfo info = {};
    const QDate date = stamp.date();
    const QTime time = stamp.time();
    info.tmz_date.tm_year = uInt(date.year());
    info.tmz_date.tm_mon = uInt(date.month() - 1);
    info.tmz_date.tm_mday = uInt(date.day());
    info.tmz_date.tm_hour = uInt(time.hour());
    info.tmz_date.tm_min = uInt(time.minute());
    info.tmz_date.tm_sec = uInt(time.second());
    return info;
}

// Copies one source file into a new stored entry; opening an entry closes
// the one before it. The source is read, not mapped: a file that the
// developer shortens meanwhile must not bring the program down.
bool writeEntry(zipFile archive, const QString &entryName, const QString &sourcePath,
                const zip_fileinfo &info)
{
    // Opened before the entry is begun, so an unreadable source adds no entry.
    QFile source(sourcePath);
    if (!source.open(QIODevice::ReadOnly)) {
        qWarning() << "ZipWriter: cannot read" << sourcePath;
        return false;
    }
    // Method 0 and level 0 store the data as it is.
    if (zipOpenNewFileInZip(archive, entryName.toUtf8().constData(), &info, nullptr, 0,
                            nullptr, 0, "", 0, 0) != ZIP_OK)
        return false;

    QByteArray block(kWriteChunkSize, Qt::Uninitialized);
    for (;;) {
        const qint64 read = source.read(block.data(), block.size());
        if (read < 0)
            return false;
        // End of file; an empty source gives an entry without data. The entry is left open for the
        // next one, or for zipFolder(), to close.
        if (read == 0)
            return true;
        if (zipWriteInFileInZip(archive, block.constData(), unsigned(read)) != ZIP_OK)
            return false;
    }
}

} // namespace

ZipWriter::~ZipWriter()
{
    if (m_archive)
        zipClose(m_archive, nullptr);
}

bool ZipWriter::zipFolder(const QString &folder, const QStringList &relativeFiles,
                          const QStringList &localizedFiles, const QString &archivePath)
{
    qDebug() << "ZipFileNam" << archivePath;
    if (!m_archive) {
        // Creating truncates a file that already stands at archivePath, so a failure later on does
        // not bring the earlier archive back.
        m_archive = zipOpen(QFile::encodeName(archivePath).constData(), APPEND_STATUS_CREATE);
        if (!m_archive) {
            qDebug() << "error creating file";
            return false;
        }
    }

    // Taken once, so the entries of a bundle share one time stamp.
    const zip_fileinfo info = entryInfo(QDateTime::currentDateTime());
    const QString root = QDir(folder).absolutePath();
    const QString folderName = QDir(folder).dirName();
    for (const QString &relativePath : relativeFiles) {
        // Only the content may come from a localized file; the entry keeps the name relativePath.
        const QString source = root + QLatin1Char('/') + WebAppPacker::localizedSource(relativePath, localizedFiles);
        qDebug() << " ZIPPING FILE" << folderName + QLatin1Char('/') + relativePath;
        if (!writeEntry(m_archive, relativePath, source, info))
            return fail(archivePath);
    }

    // Without files there is no open entry and minizip reports an error for closing one, hence the
    // exception for an empty list.
    const bool closed = zipCloseFileInZip(m_archive) == ZIP_OK || relativeFiles.isEmpty();
    // Runs even if closing the entry failed, because it also frees the handle. The text becomes
    // the archive's comment.
    const bool finished = zipClose(m_archive, "Closing") == ZIP_OK;
    m_archive = nullptr;
    if (closed && finished)
        return true;
    QFile::remove(archivePath);
    return false;
}

// Needs an open archive. The handle is cleared after closing so that the destructor does not close
// it a second time.
bool ZipWriter::fail(const QString &archivePath)
{
    zipClose(m_archive, nullptr);
    m_archive = nullptr;
    QFile::remove(archivePath);
    return false;
}
