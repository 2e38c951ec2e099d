/*
 * Counts bytes against one shared limit, where a share charges or releases only the difference
 * from its last amount.
 */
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

bool BudgetShare::update(qint64 held)
{
    if (!m_budget)
        return true;
    if (held > m_held && !m_budget->charge(held - m_held))
        return false;
    // With 100 held, update(40) releases 60.
    if (held < m_held)
        m_budget->release(m_held - held);
    m_held = held;
    return true;
}
