/*
 * Helpers for tests that fetch a small compressed body and watch how much memory its inflating
 * takes. compressedZeros() builds the body, RawAnswerServer sends prepared bytes to a local
 * client, and the last two functions read the process's memory from Linux's /proc. The peak has to
 * be reset before the fetch, or an earlier, higher one hides it.
 */
#pragma once

#include "tests/common/StreamingServer.h"

#include <QByteArray>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <QtEndian>

#include <zlib.h>

// Answers every connection with the same bytes once its request has come,
// then closes it.
class RawAnswerServer
{
public:
    // The handlers need a running event loop and start to work once listen() has been called.
    explicit RawAnswerServer(QByteArray answer)
        : m_answer(std::move(answer))
    {
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            // One signal may stand for several waiting connections, so they are taken until none
            // is left.
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                socket->setParent(&m_server);
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    m_request += socket->readAll();
                    // A request can arrive in pieces, and its headers end with an empty line. The
                    // property keeps bytes that come later from causing a second answer.
                    if (!m_request.contains("\r\n\r\n") || socket->property("answered").toBool())
                        return;
                    socket->setProperty("answered", true);
                    socket->write(m_answer);
                    // Closes only after the pending bytes have been written.
                    socket->disconnectFromHost();
                });
            }
        });
    }

    // Port 0 lets the system choose a free port, so url() is of use only after this has succeeded.
    bool listen() { return m_server.listen(QHostAddress::LocalHost, 0); }
    QUrl url(const QString &path) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path));
    }
    QByteArray request() const { return m_request; }

private:
    QByteArray m_answer;
    QByteArray m_request;
    // Declared last and therefore destroyed first: its child sockets are gone before the buffers
    // that their handlers use.
    QTcpServer m_server;
};

// A small compressed body that inflates to `inflatedMiB` MiB of zeros: one
// compressed MiB, flushed to a byte boundary, repeated. "gzip" gives the gzip
// format, anything else the zlib format that HTTP calls "deflate".
inline QByteArray compressedZeros(const QByteArray &encoding, int inflatedMiB)
{
    const QByteArray zeros(1024 * 1024, '\0');
    z_stream stream{};
    // Negative window bits give bare deflate data without header or trailer, so the same data can
    // be wrapped as gzip or as zlib below.
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
    QByteArray piece(64 * 1024, '\0');
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(zeros.data()));
    stream.avail_in = uInt(zeros.size());
    stream.next_out = reinterpret_cast<Bytef *>(piece.data());
    stream.avail_out = uInt(piece.size());
    // The full flush also makes the compressor forget its history, so the piece refers to nothing
    // before it and can be repeated.
    deflate(&stream, Z_FULL_FLUSH);
    piece.resize(piece.size() - int(stream.avail_out));
    QByteArray last(16, '\0');
    stream.next_out = reinterpret_cast<Bytef *>(last.data());
    stream.avail_out = uInt(last.size());
    // No input is left, so this yields only the end of the stream, which may appear just once.
    deflate(&stream, Z_FINISH);
    last.resize(last.size() - int(stream.avail_out));
    deflateEnd(&stream);

    const bool gzip = encoding == "gzip";
    uLong check = gzip ? crc32(0, nullptr, 0) : adler32(0, nullptr, 0);
    const auto *bytes = reinterpret_cast<const Bytef *>(zeros.constData());
    // The checksum covers the inflated data, so the zeros are counted once per MiB although they
    // were compressed once.
    for (int i = 0; i < inflatedMiB; ++i)
        check = gzip ? crc32(check, bytes, uInt(zeros.size())) : adler32(check, bytes, uInt(zeros.size()));
    const auto littleEndian = [](quint32 value) {
        QByteArray bytes(4, '\0');
        qToLittleEndian(value, bytes.data());
        return bytes;
    };
    const auto bigEndian = [](quint32 value) {
        QByteArray bytes(4, '\0');
        qToBigEndian(value, bytes.data());
        return bytes;
    };
    // For 3 MiB this is the piece three times, then the end.
    const QByteArray deflated = piece.repeated(inflatedMiB) + last;
    if (gzip) {
        // The trailer holds the checksum and then the inflated length, 3,145,728 for 3 MiB. The
        // product is taken in 64 bits because an int overflows from 2048 MiB on; the format keeps
        // the length modulo 2^32.
        return QByteArray::fromHex("1f8b0800000000000203") + deflated + littleEndian(quint32(check))
               + littleEndian(quint32(qint64(inflatedMiB) * 1024 * 1024));
    }
    // Unlike gzip, zlib stores its checksum with the high byte first and no length.
    return QByteArray::fromHex("78da") + deflated + bigEndian(quint32(check));
}

// The memory this process holds now, having forgotten its earlier peak.
inline qint64 residentAfterPeakReset()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    // Writing 5 makes Linux set the peak back to the present resident size. If the file cannot be
    // opened, the old peak stays.
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
    return residentBytes();
}

// The most memory this process held since the peak was last forgotten.
inline qint64 peakResidentBytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        // The value is given in kB: "VmHWM: 12345 kB" becomes 12,641,280 bytes. A result of -1
        // means that no peak could be read.
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return -1;
}

