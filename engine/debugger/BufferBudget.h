#pragma once

#include <QtGlobal>

// The bytes that all connections of a server hold at one time. Every
// connection stays under its own limits, but many of them together must
// not grow the program without bound either.
class BufferBudget
{
public:
    static constexpr qint64 DefaultLimit = 64 * 1024 * 1024;

    explicit BufferBudget(qint64 limit = DefaultLimit) : m_limit(limit) {}

    // Takes the bytes from the budget; false, and nothing taken, when they
    // would pass the limit.
    bool charge(qint64 bytes);
    void release(qint64 bytes);
    qint64 used() const { return m_used; }
    qint64 limit() const { return m_limit; }

private:
    qint64 m_limit;
    qint64 m_used = 0;
};

// What one holder (a connection, the inspector's WebSocket) takes of a
// budget; it gives it all back when it goes. Without a budget nothing is
// counted.
class BudgetShare
{
public:
    explicit BudgetShare(BufferBudget *budget = nullptr) : m_budget(budget) {}
    ~BudgetShare() { update(0); }
    BudgetShare(const BudgetShare &) = delete;
    BudgetShare &operator=(const BudgetShare &) = delete;

    // Brings the share to what the holder holds now; false, and the share
    // unchanged, when the budget's total would pass its limit.
    bool update(qint64 held);
    qint64 held() const { return m_held; }

private:
    BufferBudget *m_budget;
    qint64 m_held = 0;
};
