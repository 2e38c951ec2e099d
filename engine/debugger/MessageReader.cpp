/*
 * Cuts whole units off the front of a receive buffer: a line, a header block or a length-prefixed
 * packet. Each reader finds the unit's end or size and checks the limit before it changes the
 * buffer, so after Incomplete a caller can append bytes and call again. packet() writes the frame
 * that takePacket() reads.
 */
#include "engine/debugger/MessageReader.h"

#include <QtEndian>

namespace MessageReader {

namespace {
const char PacketMagic[] = "QMSG";
const int PacketPrefixSize = 8;
} // namespace

Result takeLine(QByteArray &buffer, QByteArray &line, int maxSize)
{
    const int end = buffer.indexOf('\n');
    if (end < 0)
        return buffer.size() > maxSize ? Result::TooLarge : Result::Incomplete;
    // The line feed counts: with a maxSize of 10, one at index 9 passes and one at index 10 does
    // not.
    if (end + 1 > maxSize)
        return Result::TooLarge;
    line = buffer.left(end + 1);
    buffer.remove(0, end + 1);
    return Result::Complete;
}

Result takeHeaderBlock(QByteArray &buffer, QByteArray &block, int maxSize)
{
    int start = 0;
    for (;;) {
        const int end = buffer.indexOf('\n', start);
        if (end < 0)
            return buffer.size() > maxSize ? Result::TooLarge : Result::Incomplete;
        if (end + 1 > maxSize)
            return Result::TooLarge;
        // In "A: b\r\n\r\n" the first line feed is at 5, so start becomes 6; the next, at 7,
        // follows a lone CR, and all 8 bytes are taken.
        if (end - start == 1 && buffer.at(start) == '\r') {
            block = buffer.left(end + 1);
            buffer.remove(0, end + 1);
            return Result::Complete;
        }
        start = end + 1;
    }
}

Result takePacket(QByteArray &buffer, QByteArray &payload, int maxPayload)
{
    if (buffer.size() < PacketPrefixSize)
        return Result::Incomplete;
    if (!buffer.startsWith(PacketMagic))
        return Result::BadMagic;
    const quint32 size = qFromBigEndian<quint32>(buffer.constData() + 4);
    // Compared unsigned and before waiting for the payload: an oversized packet is refused on its
    // prefix alone, and int(size) below cannot turn negative.
    if (size > quint32(maxPayload))
        return Result::TooLarge;
    if (quint32(buffer.size() - PacketPrefixSize) < size)
        return Result::Incomplete;
    payload = buffer.mid(PacketPrefixSize, int(size));
    buffer.remove(0, PacketPrefixSize + int(size));
    return Result::Complete;
}

QByteArray packet(const QByteArray &payload)
{
    QByteArray bytes(PacketMagic, 4);
    char size[4];
    qToBigEndian<quint32>(quint32(payload.size()), size);
    bytes.append(size, 4);
    bytes.append(payload);
    return bytes;
}

} // namespace MessageReader
