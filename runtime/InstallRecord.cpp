#include "runtime/InstallRecord.h"

#include "runtime/WebAppInstaller.h"

#include "core/FileHelpers.h"
#include "core/Log.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QFile>
#include <QSaveFile>

namespace InstallRecord {

namespace {

const char kTag[] = "InstallRecord";
const char kMagic[] = "KordaneInstallRecord";
const quint32 kFormat = 1;
// About 200 bytes a file; far above what an app of the most files needs.
const qint64 kMaxBytes = 64LL * 1024 * 1024;

void writeStamp(QDataStream &out, const FileStamp &stamp)
{
    out << quint64(stamp.device) << quint64(stamp.inode) << qint64(stamp.size) << qint64(stamp.modified.tv_sec)
        << qint64(stamp.modified.tv_nsec) << qint64(stamp.changed.tv_sec) << qint64(stamp.changed.tv_nsec);
}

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

QByteArray digest(const QByteArray &body)
{
    return QCryptographicHash::hash(body, QCryptographicHash::Sha1);
}

} // namespace

QString recordPath(const QString &installFolder)
{
    return installFolder + QStringLiteral(".record");
}

Files read(const QString &installFolder, const QString &sourceFolder)
{
    QByteArray bytes;
    const int digestSize = QCryptographicHash::hashLength(QCryptographicHash::Sha1);
    if (!readRegularFile(recordPath(installFolder), kMaxBytes, &bytes) || bytes.size() < digestSize)
        return {};
    const QByteArray body = bytes.left(bytes.size() - digestSize);
    if (digest(body) != bytes.right(digestSize)) {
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
        InstalledFile file;
        file.source = readStamp(in);
        file.installed = readStamp(in);
        files.insert(relative, file);
    }
    if (in.status() != QDataStream::Ok || !in.atEnd() || files.size() != int(count))
        return {};
    return files;
}

bool write(const QString &installFolder, const QString &sourceFolder, const Files &files)
{
    QByteArray body;
    QDataStream out(&body, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_5_15);
    out << QByteArray(kMagic) << kFormat << sourceFolder << quint32(files.size());
    for (auto file = files.cbegin(); file != files.cend(); ++file) {
        out << file.key();
        writeStamp(out, file->source);
        writeStamp(out, file->installed);
    }
    QSaveFile record(recordPath(installFolder));
    const bool written = record.open(QIODevice::WriteOnly) && record.write(body) == body.size()
                         && record.write(digest(body)) > 0 && record.commit();
    if (!written)
        WriteLog(1, kTag, "Cannot write the install record %s\n", record.fileName());
    return written;
}

void remove(const QString &installFolder)
{
    const QString path = recordPath(installFolder);
    if (QFile::exists(path) && !QFile::remove(path))
        WriteLog(1, kTag, "Cannot remove the install record %s\n", path);
}

} // namespace InstallRecord
