#pragma once

#include "engine/debugger/BufferBudget.h"

// What a debug server allows all its connections together, and each of
// them in time: a peer, or many, must not hold the program's memory or
// descriptors.
struct ServerLimits
{
    static constexpr int DefaultTimeoutMs = 30000;

    explicit ServerLimits(int maxConnections) : maxConnections(maxConnections) {}

    // What the connections hold: their unread requests and unsent answers.
    BufferBudget budget;
    // Connections beyond these are closed as they come.
    int maxConnections;
    // A request that is not whole, an answer not taken, or a connection
    // that nothing waits for is closed after this long.
    int timeoutMs = DefaultTimeoutMs;
};
