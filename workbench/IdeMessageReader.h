#ifndef KORDANE_WORKBENCH_IDEMESSAGEREADER_H
#define KORDANE_WORKBENCH_IDEMESSAGEREADER_H

#include <QByteArray>

// Cuts the IDE's byte stream into messages, one per line. Texts that arrive
// together are taken one by one and a text split over several reads is
// joined, so neither is lost. A line longer than MaxMessageSize is dropped
// whole (reported once) rather than buffered without bound.
class IdeMessageReader
{
public:
    static constexpr int MaxMessageSize = 64 * 1024;

    enum class Status {
        NeedMore,  // no complete line is buffered
        Message,   // `message` holds one line, without its line end
        TooLong,   // a line over MaxMessageSize was dropped
    };

    void append(const QByteArray &bytes);
    Status next(QByteArray &message);

private:
    QByteArray m_buffer;
    // Set while the rest of an over-long line is being skipped.
    bool m_skipping = false;
};

#endif
