/*
 * Keeps a binary file beside an install folder that tells which files the install holds and with
 * which stamps. The file is a chain of framed parts: write() makes the first, which lists the
 * whole install, and append() adds one part for an edit. read() takes the first part as the base
 * and applies the others in the order they stand, so a later change to a name wins. Both sides
 * must keep the same field order and stream version.
 */
#include "runtime/InstallRecord.h"

#include "runtime/WebAppInstaller.h"

#include "core/FileHelpers.h"
#include "core/Log.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QFile>
#include <QSaveFile>
#include <QtEndian>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace InstallRecord {

namespace {

const char kTag[] = "InstallRecord";
const char kMagic[] = "KordaneInstallRecord";
// Has to change whenever the field order or widths below do: read() takes a record with another
// number as none.
const quint32 kFormat = 2;
// About 200 bytes a file; far above what an app of the most files needs,
// with the changes that follow it until it is written whole again.
const qint64 kMaxBytes = 64LL * 1024 * 1024;
const int kLengthSize = int(sizeof(quint32));
const quint8 kGone = 0;
const quint8 kPlaced = 1;

// Seven 64-bit fields, 56 bytes a stamp, whatever the widths of the system types. readStamp() must
// take them in this order. The link count is left out.
void writeStamp(QDataStream &out, const FileStamp &stamp)
{
    out << quint64(stamp.device) << quint64(stamp.inode) << qint64(stamp.size) << qint64(stamp.modified.tv_sec)
        << qint64(stamp.modified.tv_nsec) << qint64(stamp.changed.tv_sec) << qint64(stamp.changed.tv_nsec);
}

// A stream that ends early still yields a stamp, with zeros in it; callers must check the stream's
// status before they rely on what was read.
FileStamp readStamp(QDataStream &in)
{
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 fields[4] = {};
    in >> device >> inode >> size >> fields[0] >> fields[1] >> fields[2] >> fields[3];
    FileStamp stamp;
    stamp.device = dev_t(device);
    stamp.inode = ino_t(inode);
    stamp.size = off_t(size);
    stamp.modified = {time_t(fields[0]), long(fields[1])};
    stamp.changed = {time_t(fields[2]), long(fields[3])};
    return stamp;
}

void writeFile(QDataStream &out, const QString &relative, const InstalledFile &file)
{
    out << relative;
    writeStamp(out, file.source);
    writeStamp(out, file.installed);
}

InstalledFile readFile(QDataStream &in)
{
    InstalledFile file;
    file.source = readStamp(in);
    file.installed = readStamp(in);
    return file;
}

QByteArray digest(const QByteArray &body)
{
    return QCryptographicHash::hash(body, QCryptographicHash::Sha1);
}

int digestSize()
{
    return QCryptographicHash::hashLength(QCryptographicHash::Sha1);
}

// A part of the record: its length, the body and the body's digest.
QByteArray framed(const QByteArray &body)
{
    // A body of 100 bytes becomes 124: 4 for its length, 100 for itself and 20 for the SHA-1
    // digest.
    QByteArray part(kLengthSize, Qt::Uninitialized);
    qToBigEndian(quint32(body.size()), part.data());
    return part + body + digest(body);
}

// The body of the part at *offset, which moves past it; false when the part
// is not there whole.
bool takePart(const QByteArray &bytes, int *offset, QByteArray *body)
{
    if (bytes.size() - *offset < kLengthSize)
        return false;
    const quint32 length = qFromBigEndian<quint32>(bytes.constData() + *offset);
    if (length > quint32(bytes.size() - *offset - kLengthSize - digestSize()))
        return false;
    *body = bytes.mid(*offset + kLengthSize, int(length));
    if (digest(*body) != bytes.mid(*offset + kLengthSize + int(length), digestSize()))
        return false;
    *offset += kLengthSize + int(length) + digestSize();
    return true;
}

// Applies one change that follows the record; false, changing nothing, when it cannot be read.
bool applyChange(const QByteArray &body, Files *files)
{
    QDataStream in(body);
    in.setVersion(QDataStream::Qt_5_15);
    quint32 count = 0;
    in >> count;
    if (count > quint32(WebAppInstaller::MaxEntries))
        return false;
    // Both lists are filled first and applied only once the whole change was read, so a failure
    // half way leaves files untouched.
    QVector<QPair<QString, InstalledFile>> placed;
    QStringList gone;
    for (quint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        quint8 kind = kGone;
        QString relative;
        in >> kind >> relative;
        if (kind == kPlaced)
            placed.append({relative, readFile(in)});
        else if (kind == kGone)
            gone.append(relative);
        else
            return false;
    }
    if (in.status() != QDataStream::Ok || !in.atEnd())
        return false;
    for (const QString &relative : qAsConst(gone))
        files->remove(relative);
    for (const auto &file : qAsConst(placed))
        files->insert(file.first, file.second);
    return true;
}

} // namespace

// The suffix follows the folder's name directly: /apps/mail gives /apps/mail.record. A path ending
// in a slash would put the record inside the folder.
QString recordPath(const QString &installFolder)
{
    return installFolder + QStringLiteral(".record");
}

Files read(const QString &installFolder, const QString &sourceFolder)
{
    QByteArray bytes;
    if (!readRegularFile(recordPath(installFolder), kMaxBytes, &bytes))
        return {};
    int offset = 0;
    QByteArray body;
    if (!takePart(bytes, &offset, &body)) {
        WriteLog(1, kTag, "Damaged install record beside %s; the app is copied anew\n", installFolder);
        return {};
    }
    QDataStream in(body);
    in.setVersion(QDataStream::Qt_5_15);
    QByteArray magic;
    quint32 format = 0;
    QString source;
    quint32 count = 0;
    in >> magic >> format >> source >> count;
    if (magic != kMagic || format != kFormat || source != sourceFolder
        || count > quint32(WebAppInstaller::MaxEntries))
        return {};
    Files files;
    files.reserve(int(count));
    for (quint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        QString relative;
        in >> relative;
        files.insert(relative, readFile(in));
    }
    // A name listed twice fills one entry of the hash: three entries with one repeated give a size
    // of 2, and the record is refused.
    if (in.status() != QDataStream::Ok || !in.atEnd() || files.size() != int(count))
        return {};
    // Changes applied before a damaged one are kept; those after it are dropped, as they build on
    // the one that was lost.
    while (offset < bytes.size()) {
        if (!takePart(bytes, &offset, &body) || !applyChange(body, &files)) {
            WriteLog(1, kTag, "The install record beside %s ends in a damaged change; what follows it is "
                              "checked anew\n", installFolder);
            break;
        }
    }
    // Each part keeps to the limit by itself, but changes add names: a full record and one new
    // name exceed it.
    if (files.size() > WebAppInstaller::MaxEntries)
        return {};
    return files;
}

bool write(const QString &installFolder, const QString &sourceFolder, const Files &files)
{
    QByteArray body;
    QDataStream out(&body, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_5_15);
    out << QByteArray(kMagic) << kFormat << sourceFolder << quint32(files.size());
    for (auto file = files.cbegin(); file != files.cend(); ++file)
        writeFile(out, file.key(), *file);
    const QByteArray bytes = framed(body);
    QSaveFile record(recordPath(installFolder));
    // QSaveFile writes a temporary file and puts it in the record's place at commit(), so a failed
    // write leaves the old record with its changes. On success those changes go with the old file.
    const bool written = record.open(QIODevice::WriteOnly) && record.write(bytes) == bytes.size() && record.commit();
    if (!written)
        WriteLog(1, kTag, "Cannot write the install record %s\n", record.fileName());
    return written;
}

// The names in changed decide what is written: with a and b changed and only a in placed, the part
// holds the count 2, a with its stamps and b as gone. A name that is only in placed is not
// written.
bool append(const QString &installFolder, const QStringList &changed, const Files &placed)
{
    QByteArray body;
    QDataStream out(&body, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_5_15);
    out << quint32(changed.size());
    for (const QString &relative : changed) {
        const auto file = placed.constFind(relative);
        if (file == placed.cend()) {
            out << kGone << relative;
        } else {
            out << kPlaced;
            writeFile(out, relative, *file);
        }
    }
    const QByteArray bytes = framed(body);
    const QString path = recordPath(installFolder);
    // Only a record that is there is added to: the changes alone describe nothing.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
    // Zeroed so that a failed fstat() does not leave the mode of a regular file; the rollback
    // below then never cuts to a size that was not read.
    struct stat before = {};
    bool written = fd >= 0 && ::fstat(fd, &before) == 0 && S_ISREG(before.st_mode);
    // A call may take only part of the bytes: if the first takes 200 of 300, the next starts at
    // byte 200. An interrupted call adds 0 and is repeated.
    for (qint64 done = 0; written && done < bytes.size();) {
        const ssize_t wrote = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (wrote < 0 && errno != EINTR)
            written = false;
        done += qMax<ssize_t>(wrote, 0);
    }
    written = written && ::fdatasync(fd) == 0;
    // A change written in part would end the record there for every later one.
    if (!written && fd >= 0 && S_ISREG(before.st_mode) && ::ftruncate(fd, before.st_size) != 0)
        remove(installFolder);
    if (fd >= 0)
        written = ::close(fd) == 0 && written;
    if (!written)
        WriteLog(1, kTag, "Cannot add to the install record %s\n", path);
    return written;
}

void remove(const QString &installFolder)
{
    const QString path = recordPath(installFolder);
    if (QFile::exists(path) && !QFile::remove(path))
        WriteLog(1, kTag, "Cannot remove the install record %s\n", path);
}

} // namespace InstallRecord
