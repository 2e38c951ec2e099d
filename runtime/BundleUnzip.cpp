#include "runtime/BundleUnzip.h"

#include "core/Diagnostics.h"
#include "runtime/BundleEntryName.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QVector>
#include <QtConcurrent>

#include <minizip/unzip.h>
#include <zlib.h>

#include <memory>

namespace {

constexpr int kReadBlockSize = 256 * 1024;
// Stored entries are written on the thread pool in batches of at most this
// many files or bytes.
constexpr int kBatchFiles = 64;
constexpr quint64 kBatchBytes = 8 * 1024 * 1024;

struct ArchiveCloser {
    void operator()(void *handle) const { unzClose(handle); }
};
using ArchiveHandle = std::unique_ptr<void, ArchiveCloser>;

struct EntryPlan {
    QString target;
    quint64 declaredSize = 0;
    quint64 compressedSize = 0;
    quint32 crc = 0;
    bool encrypted = false; // the entry's bytes are encrypted: there is no password to read them
    bool stored = false; // plain bytes in the mapped archive
    quint64 dataOffset = 0; // where a stored entry's bytes start in the archive
    unz64_file_pos position = {}; // where a compressed entry is found again
    bool intact = false; // a stored entry's bytes match its check value
    bool written = false;
    // What the system said when the entry could not be written (a full disk).
    QString writeError;
};

// Says why an archive is refused: on the warning channel and, when asked, to the user.
class Refusal
{
public:
    explicit Refusal(QString *problem) : m_problem(problem) {}

    int operator()(const char *reason, const QString &detail = QString()) const
    {
        qCWarning(lcRuntime) << "unzipBundle:" << reason << detail;
        qCDebug(lcRuntime) << "cannot unzip";
        if (m_problem)
            *m_problem = QCoreApplication::translate("BundleUnzip", "The bundle cannot be unpacked: %1 %2")
                             .arg(QCoreApplication::translate("BundleUnzip", reason), detail)
                             .trimmed();
        return -1;
    }

private:
    QString *m_problem;
};

// A file that could not be written, and why when the system said.
QString withReason(const QString &target, const QString &writeError)
{
    return writeError.isEmpty() ? target : target + QStringLiteral(": ") + writeError;
}

// Reads the current entry's name at its full length.
bool currentEntry(unzFile archive, QString *name, EntryPlan *entry)
{
    unz_file_info64 info;
    if (unzGetCurrentFileInfo64(archive, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
        return false;
    QByteArray rawName(int(info.size_filename), Qt::Uninitialized);
    if (unzGetCurrentFileInfo64(archive, &info, rawName.data(), uLong(rawName.size()),
                                nullptr, 0, nullptr, 0) != UNZ_OK
        || unzGetFilePos64(archive, &entry->position) != UNZ_OK)
        return false;
    *name = QString::fromUtf8(rawName);
    entry->declaredSize = info.uncompressed_size;
    entry->compressedSize = info.compressed_size;
    entry->crc = quint32(info.crc);
    // Traditional or strong encryption.
    entry->encrypted = (info.flag & (0x0001 | 0x0040)) != 0;
    entry->stored = info.compression_method == 0;
    return true;
}

// Finds where a stored entry's bytes lie in the mapped archive; false when
// they do not lie wholly inside it.
bool locateStoredEntry(unzFile archive, quint64 mappedSize, EntryPlan *entry)
{
    if (entry->compressedSize != entry->declaredSize || unzOpenCurrentFile(archive) != UNZ_OK)
        return false;
    entry->dataOffset = unzGetCurrentFileZStreamPos64(archive);
    unzCloseCurrentFile(archive);
    return entry->dataOffset <= mappedSize && mappedSize - entry->dataOffset >= entry->declaredSize;
}

// An archive may name a file more than once; written one after the other the
// last one would stay, so only the last one is kept.
QVector<EntryPlan> lastOfEachName(const QVector<EntryPlan> &plan)
{
    QHash<QString, int> last;
    for (int index = 0; index < plan.size(); ++index)
        last.insert(plan.at(index).target, index);
    QVector<EntryPlan> kept;
    for (int index = 0; index < plan.size(); ++index) {
        if (last.value(plan.at(index).target) == index)
            kept.append(plan.at(index));
    }
    return kept;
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

void checkStoredEntry(const uchar *mapped, EntryPlan &entry)
{
    if (entry.stored)
        entry.intact = crc32_z(crc32_z(0, nullptr, 0), mapped + entry.dataOffset, z_size_t(entry.declaredSize))
            == entry.crc;
}

// A stored entry, already checked, is written straight from the mapped
// archive, without the decoder's copy loop.
void writeStoredEntry(const uchar *mapped, EntryPlan &entry)
{
    QFile out(entry.target);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        entry.writeError = out.errorString();
        return;
    }
    const char *data = reinterpret_cast<const char *>(mapped + entry.dataOffset);
    for (quint64 done = 0; done < entry.declaredSize; done += kReadBlockSize) {
        const qint64 piece = qint64(qMin<quint64>(kReadBlockSize, entry.declaredSize - done));
        if (out.write(data + done, piece) != piece) {
            entry.writeError = out.errorString();
            return;
        }
    }
    entry.written = true;
}

bool extractCompressedEntry(unzFile archive, const EntryPlan &entry, QString *writeError)
{
    if (unzGoToFilePos64(archive, &entry.position) != UNZ_OK || unzOpenCurrentFile(archive) != UNZ_OK)
        return false;
    QFile out(entry.target);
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
        ok = written <= entry.declaredSize && out.write(block.constData(), read) == read;
    }
    // The check value is only compared once the whole entry was read.
    const bool checked = unzCloseCurrentFile(archive) == UNZ_OK;
    out.close();
    if (out.error() != QFileDevice::NoError)
        *writeError = out.errorString();
    return ok && checked && written == entry.declaredSize && out.error() == QFileDevice::NoError;
}

} // namespace

int unzipBundle(const QString &archivePath, const QString &destinationFolder, qint64 maxUnpackedBytes,
                QString *problem)
{
    qCDebug(lcRuntime) << "unzipBundle....";
    qCDebug(lcRuntime) << "unzipBundle: " << archivePath;
    const Refusal refuse(problem);

    ArchiveHandle archive(unzOpen64(QFile::encodeName(archivePath).constData()));
    unz_global_info64 global;
    if (!archive || unzGetGlobalInfo64(archive.get(), &global) != UNZ_OK)
        return refuse(QT_TRANSLATE_NOOP("BundleUnzip", "it is no zip archive, or a damaged one."));

    const QString root = QDir::cleanPath(QDir(destinationFolder).absolutePath());
    QFile archiveFile(archivePath);
    const uchar *mapped = archiveFile.open(QIODevice::ReadOnly) && archiveFile.size() > 0
        ? archiveFile.map(0, archiveFile.size())
        : nullptr;
    const quint64 mappedSize = mapped ? quint64(archiveFile.size()) : 0;

    // Every name, the total size and every stored entry's bytes are checked
    // before the first byte is written.
    QVector<EntryPlan> plan;
    quint64 total = 0;
    for (quint64 index = 0; index < global.number_entry; ++index) {
        if (index > 0 && unzGoToNextFile(archive.get()) != UNZ_OK)
            return refuse(QT_TRANSLATE_NOOP("BundleUnzip", "damaged directory"));
        QString name;
        EntryPlan entry;
        if (!currentEntry(archive.get(), &name, &entry))
            return refuse(QT_TRANSLATE_NOOP("BundleUnzip", "damaged entry"));
        if (entry.encrypted)
            return refuse(QT_TRANSLATE_NOOP("BundleUnzip", "encrypted entry, which cannot be read without its password:"),
                          name);
        entry.target = bundleEntryTarget(root, name);
        if (entry.target.isEmpty())
            return refuse(QT_TRANSLATE_NOOP("BundleUnzip", "entry outside the folder:"), name);
        total += entry.declaredSize;
        if (entry.declaredSize > quint64(maxUnpackedBytes) || total > quint64(maxUnpackedBytes))
            return refuse(QT_TRANSLATE_NOOP("BundleUnzip", "unpacked size over the limit:"), name);
        // Without a mapping every entry goes through the decoder.
        entry.stored = entry.stored && mapped;
        if (entry.stored && !locateStoredEntry(archive.get(), mappedSize, &entry))
            return refuse(QT_TRANSLATE_NOOP("BundleUnzip", "damaged entry"), name);
        plan.append(entry);
    }
    plan = lastOfEachName(plan);
    // Only the mapped archive is read on the thread pool.
    QtConcurrent::blockingMap(plan, [mapped](EntryPlan &entry) { checkStoredEntry(mapped, entry); });
    for (const EntryPlan &entry : qAsConst(plan)) {
        if (entry.stored && !entry.intact)
            return refuse(QT_TRANSLATE_NOOP("BundleUnzip", "check value does not match:"), entry.target);
    }

    // Folders are made in archive order; what lands in them is written afterwards.
    QVector<EntryPlan> files;
    for (const EntryPlan &entry : qAsConst(plan)) {
        qCDebug(lcRuntime) << entry.target;
        if (passesThroughLink(root, entry.target))
            return refuse(QT_TRANSLATE_NOOP("BundleUnzip", "entry through a symbolic link:"), entry.target);
        const QString parent = entry.target.left(entry.target.lastIndexOf(QLatin1Char('/')));
        if (!parent.isEmpty() && !QDir().mkpath(parent))
            return refuse(QT_TRANSLATE_NOOP("BundleUnzip", "cannot create folder"), parent);
        if (!QFileInfo(entry.target).isDir())
            files.append(entry);
    }

    for (int first = 0; first < files.size();) {
        if (!files.at(first).stored) {
            QString writeError;
            if (!extractCompressedEntry(archive.get(), files.at(first), &writeError))
                return refuse(QT_TRANSLATE_NOOP("BundleUnzip", "cannot extract"),
                              withReason(files.at(first).target, writeError));
            ++first;
            continue;
        }
        // Files are independent of each other, so a batch is written in parallel.
        int end = first;
        quint64 bytes = 0;
        while (end < files.size() && files.at(end).stored && end - first < kBatchFiles && bytes < kBatchBytes)
            bytes += files.at(end++).declaredSize;
        QtConcurrent::blockingMap(files.begin() + first, files.begin() + end,
                                  [mapped](EntryPlan &entry) { writeStoredEntry(mapped, entry); });
        for (; first < end; ++first) {
            if (!files.at(first).written)
                return refuse(QT_TRANSLATE_NOOP("BundleUnzip", "cannot extract"),
                              withReason(files.at(first).target, files.at(first).writeError));
        }
    }
    return 0;
}
