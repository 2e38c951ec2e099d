/*
 * Writes a zip archive from a list of entries through minizip and loads one back into memory.
 * Callers build entries, usually with zipEntry, adjust their optional fields, and pass them to
 * writeZipFixture with a path. readZipFixture takes such a path and returns names, contents and
 * compression methods. No state is shared between the two except the archive on disk.
 */
#ifndef ZIPFIXTURE_H
#define ZIPFIXTURE_H

// Builds zip archives inside tests, honest or hostile, and reads them back.

#include <QByteArray>
#include <QFile>
#include <QMap>
#include <QVector>

#include <minizip/unzip.h>
#include <minizip/zip.h>
#include <zlib.h>

struct ZipFixtureEntry {
    QByteArray name;
    QByteArray data;
    bool deflate = false;
    // When set, the entry is written raw with this declared size and check value.
    qint64 declaredSize = -1;
    qint64 crc = -1;
    // When set, the entry is encrypted with it (traditional zip encryption).
    QByteArray password;
};

inline ZipFixtureEntry zipEntry(const QByteArray &name, const QByteArray &data = QByteArray())
{
    ZipFixtureEntry entry;
    entry.name = name;
    entry.data = data;
    return entry;
}

inline bool writeZipFixture(const QString &path, const QVector<ZipFixtureEntry> &entries)
{
    zipFile zip = zipOpen(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    if (!zip)
        return false;
    bool ok = true;
    for (const ZipFixtureEntry &entry : entries) {
        // Zero counts as set, since the unset value is -1. A raw entry is stored even if deflate
        // is true, because minizip then takes the bytes as they are.
        const bool raw = entry.declaredSize >= 0 || entry.crc >= 0;
        const int method = entry.deflate && !raw ? Z_DEFLATED : 0;
        // Needed twice: minizip takes it for encryption when the entry opens, and a raw entry
        // without its own crc is closed with it.
        const uLong dataCrc = crc32(0, reinterpret_cast<const Bytef *>(entry.data.constData()), uInt(entry.data.size()));
        ok = ok && zipOpenNewFileInZip3(zip, entry.name.constData(), nullptr, nullptr, 0, nullptr, 0, nullptr, method,
                                        method ? Z_BEST_COMPRESSION : 0, raw ? 1 : 0, -MAX_WBITS, DEF_MEM_LEVEL,
                                        Z_DEFAULT_STRATEGY,
                                        entry.password.isEmpty() ? nullptr : entry.password.constData(), dataCrc)
                       == ZIP_OK;
        ok = ok && (entry.data.isEmpty()
                    || zipWriteInFileInZip(zip, entry.data.constData(), unsigned(entry.data.size())) == ZIP_OK);
        if (raw) {
            // Each unset field falls back to the real value: 5 bytes of data with declaredSize 100
            // and no crc are recorded as 100 bytes with the correct check value.
            ok = ok && zipCloseFileInZipRaw64(zip, ZPOS64_T(entry.declaredSize >= 0 ? entry.declaredSize : entry.data.size()),
                                              entry.crc >= 0 ? uLong(entry.crc) : dataCrc) == ZIP_OK;
        } else {
            ok = ok && zipCloseFileInZip(zip) == ZIP_OK;
        }
    }
    // The close comes first in the condition so that it runs even after an entry failed.
    return zipClose(zip, "Closing") == ZIP_OK && ok;
}

struct ZipContents {
    bool readable = false;
    QByteArray comment;
    QMap<QByteArray, QByteArray> files; // entry name to content
    QVector<int> methods;
};

inline ZipContents readZipFixture(const QString &path)
{
    ZipContents contents;
    unzFile zip = unzOpen(QFile::encodeName(path).constData());
    if (!zip)
        return contents;
    unz_global_info global;
    char comment[256] = {};
    if (unzGetGlobalInfo(zip, &global) == UNZ_OK
        && unzGetGlobalComment(zip, comment, sizeof comment) >= 0) {
        contents.readable = true;
        contents.comment = comment;
        for (int status = unzGoToFirstFile(zip); status == UNZ_OK; status = unzGoToNextFile(zip)) {
            unz_file_info info;
            char name[4096] = {};
            unzGetCurrentFileInfo(zip, &info, name, sizeof name - 1, nullptr, 0, nullptr, 0);
            contents.methods.append(int(info.compression_method));
            QByteArray data(int(info.uncompressed_size), Qt::Uninitialized);
            unzOpenCurrentFile(zip);
            const int read = unzReadCurrentFile(zip, data.data(), unsigned(data.size()));
            // Closing reports a wrong check value once the entry is fully read. The old value
            // comes last, so the close still runs after an earlier failure and one bad entry keeps
            // readable false.
            contents.readable = unzCloseCurrentFile(zip) == UNZ_OK && read == data.size() && contents.readable;
            // A repeated name replaces the earlier content, while methods gains one item per entry
            // in archive order.
            contents.files.insert(name, data);
        }
    }
    unzClose(zip);
    return contents;
}

#endif // ZIPFIXTURE_H
