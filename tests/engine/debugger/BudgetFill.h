#pragma once

#include "tests/engine/debugger/DebugPeer.h"

#include "engine/debugger/BufferBudget.h"
#include "engine/debugger/MessageReader.h"

#include <QByteArray>
#include <QTest>

#include <functional>
#include <memory>
#include <vector>

// Three peers each announce, with header(body), a body under the limit of
// one connection and send all of it but its last byte: together they would
// pass what the server holds for all its connections. The third is dropped,
// the first two stay, and what they held is free again once they go.
inline void fillSharedBudget(quint16 port, const BufferBudget &budget,
                             const std::function<QByteArray(int body)> &header)
{
    const int body = MessageReader::MaxContentBytes - 1024;
    QVERIFY(3 * qint64(body) > budget.limit() && 2 * qint64(body) < budget.limit());
    std::vector<std::unique_ptr<DebugPeer>> peers;
    for (int i = 0; i < 3; ++i) {
        peers.emplace_back(new DebugPeer);
        DebugPeer &peer = *peers.back();
        QVERIFY(peer.connectTo(port));
        peer.send(header(body));
        peer.write(QByteArray(body - 1, 'x'));
        if (i < 2) {
            QTRY_VERIFY_WITH_TIMEOUT(budget.used() >= qint64(i + 1) * (body - 1), 20000);
        }
    }
    peers.back()->readUntilClosed();
    QTRY_COMPARE_WITH_TIMEOUT(peers.back()->state(), QAbstractSocket::UnconnectedState, 20000);
    QVERIFY(budget.used() <= budget.limit());
    QCOMPARE(peers.at(0)->state(), QAbstractSocket::ConnectedState);
    QCOMPARE(peers.at(1)->state(), QAbstractSocket::ConnectedState);

    peers.clear();
    QTRY_COMPARE(budget.used(), 0);
}
