/*
 * Collects bytes in append and cuts one line per call of next, so a caller repeats next until it
 * returns NeedMore.
 */
#include "workbench/IdeMessageReader.h"

void IdeMessageReader::append(const QByteArray &bytes)
{
    m_buffer.append(bytes);
}

IdeMessageReader::Status IdeMessageReader::next(QByteArray &message)
{
    for (;;) {
        const int end = m_buffer.indexOf('\n');
        if (end < 0) {
            if (m_buffer.size() <= MaxMessageSize)
                return Status::NeedMore;
            m_buffer.clear();
            if (m_skipping)
                return Status::NeedMore;
            // The line's end has not arrived yet; the flag makes its remainder vanish, up to the
            // newline, without a second TooLong.
            m_skipping = true;
            return Status::TooLong;
        }
        const bool tooLong = end > MaxMessageSize;
        const bool wasSkipping = m_skipping;
        message = m_buffer.left(end);
        m_buffer.remove(0, end + 1);
        m_skipping = false;
        if (wasSkipping)
            continue;
        if (tooLong)
            return Status::TooLong;
        if (message.endsWith('\r'))
            message.chop(1);
        // A blank line is passed over and the loop tries the next one.
        if (!message.trimmed().isEmpty())
            return Status::Message;
    }
}
