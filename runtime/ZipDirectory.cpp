/*
 * Checks the structure of a zip archive without unpacking it. readZipDirectory() opens and maps
 * the file, and walk() works on the mapped bytes alone: it finds the end record from the back,
 * takes the Zip64 values if there are some, and steps through the directory entries. The entries
 * must use up the declared size and match the declared count. Offsets come from the file itself,
 * so each is checked against the known bounds before it is read through.
 */
#include "runtime/ZipDirectory.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QtEndian>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The signatures are compared as little-endian numbers: 0x06054b50 stands in the file as the bytes
// 50 4b 05 06.
constexpr quint32 kEndSignature = 0x06054b50;
constexpr quint32 kZip64LocatorSignature = 0x07064b50;
constexpr quint32 kZip64EndSignature = 0x06064b50;
constexpr quint32 kDirectoryEntrySignature = 0x02014b50;
// The sizes cover the fixed part of a record; the end record's comment and an entry's name, extra
// field and comment come on top.
constexpr qint64 kEndRecordSize = 22;
constexpr qint64 kZip64LocatorSize = 20;
constexpr qint64 kZip64EndSize = 56;
constexpr qint64 kDirectoryEntrySize = 46;
constexpr qint64 kMaxComment = 0xffff;
// General-purpose flags of an entry: its data is encrypted (traditional or
// strong encryption).
constexpr quint16 kEncryptedFlags = 0x0001 | 0x0040;

// These readers need no alignment, but the caller must have made sure that the bytes lie within
// the map.
quint16 u16(const uchar *p) { return qFromLittleEndian<quint16>(p); }
quint32 u32(const uchar *p) { return qFromLittleEndian<quint32>(p); }
quint64 u64(const uchar *p) { return qFromLittleEndian<quint64>(p); }

QString tr(const char *text)
{
    return QCoreApplication::translate("ZipDirectory", text);
}

// The status is left at its default, which is Refused.
ZipDirectory refused(const QString &problem)
{
    ZipDirectory directory;
    directory.problem = problem;
    return directory;
}

// The last end record in the file's tail, or -1.
qint64 findEndRecord(const uchar *data, qint64 size)
{
    // The comment after the record can be 65,535 bytes at most, which limits the search: in a file
    // of 100,000 bytes it runs from 99,978 down to 34,443.
    const qint64 first = qMax<qint64>(0, size - kEndRecordSize - kMaxComment);
    for (qint64 at = size - kEndRecordSize; at >= first; --at) {
        if (u32(data + at) == kEndSignature)
            return at;
    }
    return -1;
}

ZipDirectory walk(const uchar *data, qint64 size, const QString &name, qint64 maxEntries)
{
    const qint64 end = findEndRecord(data, size);
    if (end < 0)
        return refused(tr("%1 is no zip archive: it has no end record.").arg(name));

    quint64 declaredEntries = u16(data + end + 10);
    quint64 directorySize = u32(data + end + 12);
    // Where the directory ends: at the end record, or at the Zip64 record before it.
    qint64 directoryEnd = end;
    const qint64 locator = end - kZip64LocatorSize;
    if (locator >= 0 && u32(data + locator) == kZip64LocatorSignature) {
        const quint64 record = u64(data + locator + 8);
        // The record's stored offset may not count data put before the archive.
        const qint64 zip64End = locator - kZip64EndSize;
        // The Zip64 record is looked for directly before its locator, at its fixed size of 56
        // bytes. Its stored offset may be smaller than the place found, when data precedes the
        // archive, but not larger.
        if (zip64End < 0 || u32(data + zip64End) != kZip64EndSignature || record > quint64(zip64End))
            return refused(tr("%1 has a damaged Zip64 end record.").arg(name));
        declaredEntries = u64(data + zip64End + 32);
        directorySize = u64(data + zip64End + 40);
        directoryEnd = zip64End;
    }
    // Keeps the start computed below from going negative, and the conversion to a signed number
    // from overflowing.
    if (directorySize > quint64(directoryEnd))
        return refused(tr("%1 declares a central directory larger than the archive.").arg(name));

    ZipDirectory directory;
    // The start is counted back from the end, not taken from a stored offset, so data before the
    // archive does not shift it. With the end at 1000 and a size of 100, two entries of 46 bytes
    // plus a 4-byte name stand at 900 and 950.
    qint64 at = directoryEnd - qint64(directorySize);
    while (at < directoryEnd) {
        // The length test comes first, so the fixed fields read below lie before directoryEnd.
        if (directoryEnd - at < kDirectoryEntrySize || u32(data + at) != kDirectoryEntrySignature)
            return refused(tr("%1 has a damaged central directory.").arg(name));
        const qint64 nameLength = u16(data + at + 28);
        if (u16(data + at + 8) & kEncryptedFlags) {
            // The declared name may run past the directory; the message then goes without it.
            const QString entry = directoryEnd - at - kDirectoryEntrySize >= nameLength
                                      ? QString::fromUtf8(reinterpret_cast<const char *>(data + at + kDirectoryEntrySize),
                                                          int(nameLength))
                                      : QString();
            return refused(tr("%1 holds an encrypted entry, %2: an encrypted bundle cannot be opened.").arg(name, entry));
        }
        at += kDirectoryEntrySize + u16(data + at + 28) + u16(data + at + 30) + u16(data + at + 32);
        // Tested inside the loop so that a huge directory costs no more than the limit: with
        // maxEntries 1000 the walk ends at entry 1001.
        if (++directory.entries > maxEntries) {
            directory.status = ZipDirectory::Status::TooManyEntries;
            return directory;
        }
    }
    // The lengths of the last entry can carry the position past the end, which ends the loop but
    // is caught here.
    if (at != directoryEnd)
        return refused(tr("%1 has a central directory whose entries do not fill its declared size.").arg(name));
    // A count that wrapped round is refused here as well: 65,537 entries declared as 1 do not
    // match.
    if (quint64(directory.entries) != declaredEntries)
        return refused(tr("%1 declares %2 entries, but its central directory holds %3.")
                           .arg(name)
                           .arg(declaredEntries)
                           .arg(directory.entries));
    directory.status = ZipDirectory::Status::Valid;
    return directory;
}

} // namespace

ZipDirectory readZipDirectory(const QString &archivePath, qint64 maxEntries)
{
    const QString name = QDir::toNativeSeparators(archivePath);
    // O_NONBLOCK keeps the open from waiting for a writer when the path is a named pipe; the type
    // can be tested only afterwards.
    const int descriptor = ::open(QFile::encodeName(archivePath).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        return refused(tr("%1 does not exist or cannot be opened.").arg(name));
    struct stat status {};
    QFile file;
    // The open descriptor is tested, not the path, so the file checked is the same one that is
    // read.
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(descriptor);
        return refused(tr("%1 is not a regular file.").arg(name));
    }
    // From a successful open on, the QFile closes the descriptor; after a failed one it has to be
    // closed by hand.
    if (!file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        return refused(tr("%1 cannot be read.").arg(name));
    }
    const qint64 size = file.size();
    // The map lasts as long as the QFile, so the result of walk() must not point into it; the
    // entry name is copied.
    const uchar *data = size >= kEndRecordSize ? file.map(0, size) : nullptr;
    if (!data)
        return refused(tr("%1 is no zip archive: it has no end record.").arg(name));
    return walk(data, size, name, maxEntries);
}
