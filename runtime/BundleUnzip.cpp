#include "runtime/BundleUnzip.h"

#include "runtime/BundleEntryName.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QVector>

#include <minizip/unzip.h>
#include <zlib.h>

#include <memory>

namespace {

constexpr int kReadBlockSize = 256 * 1024;

struct ArchiveCloser {
    void operator()(void *handle) const { unzClose(handle); }
};
using ArchiveHandle = std::unique_ptr<void, ArchiveCloser>;

struct EntryPlan {
    QString target;
    quint64 declaredSize = 0;
    quint64 compressedSize = 0;
    quint32 crc = 0;
    bool stored = false; // plain, unencrypted bytes in the archive
};

int refuse(const char *reason, const QString &detail = QString())
{
    qWarning() << "unzipBundle:" << reason << detail;
    qDebug() << "cannot unzip";
    return -1;
}

// Reads the current entry's name at its full length.
bool currentEntry(unzFile archive, QString *name, EntryPlan *entry)
{
    unz_file_info64 info;
    if (unzGetCurrentFileInfo64(archive, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
        return false;
    QByteArray rawName(int(info.size_filename), Qt::Uninitialized);
    if (unzGetCurrentFileInfo64(archive, &info, rawName.data(), uLong(rawName.size()),
                                nullptr, 0, nullptr, 0) != UNZ_OK)
        return false;
    *name = QString::fromUtf8(rawName);
    entry->declaredSize = info.uncompressed_size;
    entry->compressedSize = info.compressed_size;
    entry->crc = quint32(info.crc);
    entry->stored = info.compression_method == 0 && (info.flag & 1) == 0;
    return true;
}

// True when a folder or file between root and target is a symbolic link, which
// would let a write land outside root.
bool passesThroughLink(const QString &root, const QString &target)
{
    const QStringList parts = target.mid(root.size() + 1).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString path = root;
    for (const QString &part : parts) {
        path += QLatin1Char('/') + part;
        if (QFileInfo(path).isSymLink())
            return true;
    }
    return false;
}

// A stored entry is checked and written straight from the mapped archive,
// without the decoder's copy loop.
bool extractStoredEntry(unzFile archive, const uchar *mapped, quint64 mappedSize, const EntryPlan &entry)
{
    if (entry.compressedSize != entry.declaredSize || unzOpenCurrentFile(archive) != UNZ_OK)
        return false;
    const quint64 offset = unzGetCurrentFileZStreamPos64(archive);
    unzCloseCurrentFile(archive);
    if (offset > mappedSize || mappedSize - offset < entry.declaredSize)
        return false;

    // Checking and writing piece by piece keeps each piece in the cache.
    QFile out(entry.target);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        return false;
    const uchar *data = mapped + offset;
    uLong crc = crc32_z(0, nullptr, 0);
    for (quint64 done = 0; done < entry.declaredSize; done += kReadBlockSize) {
        const qint64 piece = qint64(qMin<quint64>(kReadBlockSize, entry.declaredSize - done));
        crc = crc32_z(crc, data + done, z_size_t(piece));
        if (out.write(reinterpret_cast<const char *>(data + done), piece) != piece)
            return false;
    }
    return crc == entry.crc;
}

bool extractCurrentEntry(unzFile archive, const QString &target, quint64 declaredSize)
{
    if (unzOpenCurrentFile(archive) != UNZ_OK)
        return false;
    QFile out(target);
    bool ok = out.open(QIODevice::WriteOnly | QIODevice::Truncate);
    quint64 written = 0;
    QByteArray block(kReadBlockSize, Qt::Uninitialized);
    while (ok) {
        const int read = unzReadCurrentFile(archive, block.data(), unsigned(block.size()));
        if (read < 0) {
            ok = false;
            break;
        }
        if (read == 0)
            break;
        written += quint64(read);
        ok = written <= declaredSize && out.write(block.constData(), read) == read;
    }
    // The check value is only compared once the whole entry was read.
    const bool checked = unzCloseCurrentFile(archive) == UNZ_OK;
    out.close();
    return ok && checked && written == declaredSize && out.error() == QFileDevice::NoError;
}

} // namespace

int unzipBundle(const QString &archivePath, const QString &destinationFolder, qint64 maxUnpackedBytes)
{
    qDebug() << "unzipBundle....";
    qDebug() << "unzipBundle: " << archivePath;

    ArchiveHandle archive(unzOpen64(QFile::encodeName(archivePath).constData()));
    unz_global_info64 global;
    if (!archive || unzGetGlobalInfo64(archive.get(), &global) != UNZ_OK) {
        qDebug() << "cannot unzip";
        return -1;
    }

    const QString root = QDir::cleanPath(QDir(destinationFolder).absolutePath());

    // Every name and the total size are checked before the first byte is written.
    QVector<EntryPlan> plan;
    quint64 total = 0;
    for (quint64 index = 0; index < global.number_entry; ++index) {
        if (index > 0 && unzGoToNextFile(archive.get()) != UNZ_OK)
            return refuse("damaged directory");
        QString name;
        EntryPlan entry;
        if (!currentEntry(archive.get(), &name, &entry))
            return refuse("damaged entry");
        entry.target = bundleEntryTarget(root, name);
        if (entry.target.isEmpty())
            return refuse("entry outside the folder:", name);
        total += entry.declaredSize;
        if (entry.declaredSize > quint64(maxUnpackedBytes) || total > quint64(maxUnpackedBytes))
            return refuse("unpacked size over the limit:", name);
        plan.append(entry);
    }

    if (global.number_entry > 0 && unzGoToFirstFile(archive.get()) != UNZ_OK)
        return refuse("damaged directory");
    QFile archiveFile(archivePath);
    const uchar *mapped = archiveFile.open(QIODevice::ReadOnly) && archiveFile.size() > 0
        ? archiveFile.map(0, archiveFile.size())
        : nullptr;
    const quint64 mappedSize = mapped ? quint64(archiveFile.size()) : 0;
    for (int index = 0; index < plan.size(); ++index) {
        if (index > 0 && unzGoToNextFile(archive.get()) != UNZ_OK)
            return refuse("damaged directory");
        const EntryPlan &entry = plan.at(index);
        qDebug() << entry.target;
        if (passesThroughLink(root, entry.target))
            return refuse("entry through a symbolic link:", entry.target);

        const QString parent = entry.target.left(entry.target.lastIndexOf(QLatin1Char('/')));
        if (!parent.isEmpty() && !QDir().mkpath(parent))
            return refuse("cannot create folder", parent);
        if (QFileInfo(entry.target).isDir())
            continue;

        if (QCoreApplication::instance())
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        const bool extracted = mapped && entry.stored
            ? extractStoredEntry(archive.get(), mapped, mappedSize, entry)
            : extractCurrentEntry(archive.get(), entry.target, entry.declaredSize);
        if (!extracted)
            return refuse("cannot extract", entry.target);
    }
    return 0;
}
