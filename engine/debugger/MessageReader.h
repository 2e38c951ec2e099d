#pragma once

#include <QByteArray>

// Pure readers over the bytes a peer has sent so far. Each takes one unit
// off the front of the buffer when it is complete, and refuses a unit that
// would grow past its limit, so a peer can never make us buffer without bound.
namespace MessageReader {

enum class Result {
    Incomplete, // more bytes are needed; the buffer is unchanged
    Complete,   // the unit was taken off the buffer
    TooLarge,   // the unit exceeds its limit; the connection should be dropped
    BadMagic    // a packet does not start with "QMSG"; the buffer is unchanged
};

// Header lines and their values, request bodies and packet payloads.
constexpr int MaxHeaderBytes = 64 * 1024;
constexpr int MaxContentBytes = 32 * 1024 * 1024;

// One line up to and including its line feed.
Result takeLine(QByteArray &buffer, QByteArray &line, int maxSize = MaxHeaderBytes);

// Lines up to and including the first line that is exactly CR LF; a line that
// is a lone line feed does not end the block.
Result takeHeaderBlock(QByteArray &buffer, QByteArray &block, int maxSize = MaxHeaderBytes);

// One framed packet: "QMSG", the payload size as four bytes big-endian, then
// the payload.
Result takePacket(QByteArray &buffer, QByteArray &payload, int maxPayload = MaxContentBytes);
QByteArray packet(const QByteArray &payload);

} // namespace MessageReader
