/*
 * Encodes a picture as a PNG by hand: the rows are gathered into one buffer, each behind its
 * filter byte, compressed with zlib, and written as framed chunks between the signature and the
 * closing chunk. Every chunk is built whole in memory, as its length comes before its data. The
 * file is opened only once compression has succeeded.
 */
#include "tools/skingen/PngWriter.h"

#include <QFile>
#include <QImage>
#include <QSaveFile>
#include <QtEndian>

#include <zlib.h>

namespace {

QByteArray bigEndian(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

QByteArray chunk(const char *type, const QByteArray &data)
{
    // The checksum covers the type and the data but not the length, which counts the data alone.
    const QByteArray typed = QByteArray(type, 4) + data;
    const uLong crc = crc32(0L, reinterpret_cast<const Bytef *>(typed.constData()), uInt(typed.size()));
    return bigEndian(quint32(data.size())) + typed + bigEndian(quint32(crc));
}

} // namespace

bool writeUnfilteredPng(const QImage &image, const QString &path)
{
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    const int rowBytes = rgba.width() * 4;
    QByteArray rows;
    rows.reserve((rowBytes + 1) * rgba.height());
    for (int y = 0; y < rgba.height(); ++y) {
        rows.append('\0');
        rows.append(reinterpret_cast<const char *>(rgba.constScanLine(y)), rowBytes);
    }
    QByteArray packed(int(compressBound(uLong(rows.size()))), '\0');
    uLongf packedSize = uLongf(packed.size());
    if (compress2(reinterpret_cast<Bytef *>(packed.data()), &packedSize,
                  reinterpret_cast<const Bytef *>(rows.constData()), uLong(rows.size()), Z_BEST_COMPRESSION)
        != Z_OK)
        return false;
    packed.truncate(int(packedSize));

    // The length 5 is given because the zero bytes would otherwise end the string early.
    const QByteArray header = bigEndian(quint32(rgba.width())) + bigEndian(quint32(rgba.height()))
                              + QByteArray("\x08\x06\x00\x00\x00", 5);
    const QByteArray density = bigEndian(quint32(rgba.dotsPerMeterX())) + bigEndian(quint32(rgba.dotsPerMeterY()))
                               + QByteArray(1, '\x01');
    // A failed write makes commit() return false and leave an earlier file at path untouched, so
    // the writes are not checked one by one.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write("\x89PNG\r\n\x1a\n", 8);
    file.write(chunk("IHDR", header));
    file.write(chunk("pHYs", density));
    file.write(chunk("IDAT", packed));
    file.write(chunk("IEND", QByteArray()));
    return file.commit();
}
