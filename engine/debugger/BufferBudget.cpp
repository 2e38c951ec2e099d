#include "engine/debugger/BufferBudget.h"

bool BufferBudget::charge(qint64 bytes)
{
    if (m_used + bytes > m_limit)
        return false;
    m_used += bytes;
    return true;
}

void BufferBudget::release(qint64 bytes)
{
    m_used = qMax<qint64>(0, m_used - bytes);
}
