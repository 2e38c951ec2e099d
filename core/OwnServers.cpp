/*
 * Keeps the register of server ports and judges whether a URL leads to one of them on this
 * machine. reach() checks the port first and the host second; for a name it cannot settle it
 * answers ByAddresses, and reachesOwnMachine() can then judge the resolved addresses by the same
 * test as a literal one. The mutex guards only the register.
 */
#include "core/OwnServers.h"

#include <QMultiHash>
#include <QMutex>
#include <QNetworkInterface>

#include <algorithm>

namespace {
QMutex gMutex;
// One entry for each addPort(): a port added twice stays registered after one removePort(). The
// bool carries no meaning.
QMultiHash<quint16, bool> gPorts;

bool isServerPort(int port)
{
    QMutexLocker lock(&gMutex);
    return port > 0 && gPorts.contains(quint16(port));
}

int defaultPort(const QString &scheme)
{
    if (scheme == QLatin1String("https") || scheme == QLatin1String("wss"))
        return 443;
    if (scheme == QLatin1String("ftp"))
        return 21;
    return 80;
}
} // namespace

namespace OwnServers {

void addPort(quint16 port)
{
    QMutexLocker lock(&gMutex);
    gPorts.insert(port, true);
}

void removePort(quint16 port)
{
    QMutexLocker lock(&gMutex);
    const auto found = gPorts.find(port);
    if (found != gPorts.end())
        gPorts.erase(found);
}

Reach reach(const QUrl &url)
{
    if (url.isLocalFile() || url.host().isEmpty() || !isServerPort(url.port(defaultPort(url.scheme()))))
        return Reach::No;
    const QString host = url.host().toLower();
    if (host == QLatin1String("localhost") || host.endsWith(QLatin1String(".localhost")))
        return Reach::Yes;
    const QHostAddress literal(host);
    if (literal.isNull())
        return Reach::ByAddresses;
    return isOwnMachine(literal) ? Reach::Yes : Reach::No;
}

bool reachesOwnMachine(const QList<QHostAddress> &addresses)
{
    return std::any_of(addresses.begin(), addresses.end(), isOwnMachine);
}

bool isOwnMachine(const QHostAddress &address)
{
    bool isIPv4 = false;
    const quint32 ipv4 = address.toIPv4Address(&isIPv4);
    const QHostAddress plain = isIPv4 ? QHostAddress(ipv4) : address;
    if (plain.isLoopback() || plain == QHostAddress(QHostAddress::AnyIPv4) || plain == QHostAddress(QHostAddress::AnyIPv6))
        return true;
    const QList<QHostAddress> own = QNetworkInterface::allAddresses();
    return std::any_of(own.begin(), own.end(), [&plain](const QHostAddress &mine) {
        return mine.isEqual(plain, QHostAddress::TolerantConversion);
    });
}

} // namespace OwnServers
