/*
 * Keeps the proxy settings as texts in one group of the settings store and turns them into a
 * QNetworkProxy. Without a storage object, reads give empty texts and writes report false. The
 * type and the system switch are separate entries: storedProxy() looks at the switch, host and
 * port but not at the type, so storing a type alone does not change the proxy; storeSystemSwitch()
 * has to follow.
 */
#include "workbench/ProxyRules.h"

#include "core/Constants.h"
#include "core/StorageManager.h"

#include <QNetworkProxyFactory>

namespace {

const QString kProxyTypeKey = QStringLiteral("proxytype");
const QString kManualProxyKey = QStringLiteral("manualproxy");
const QString kManualPortKey = QStringLiteral("manualport");
const QString kTestVerifiedKey = QStringLiteral("testconnectionverified");

} // namespace

ProxyRules::ProxyRules(StorageManager *storage)
    : m_storage(storage)
{
}

QString ProxyRules::text(const QString &key) const
{
    return m_storage ? m_storage->get(QString(gSettingsGroup), key).toString() : QString();
}

bool ProxyRules::store(const QString &key, const QVariant &value) const
{
    return m_storage && m_storage->set(QString(gSettingsGroup), key, value);
}

std::optional<int> ProxyRules::storedType(int fallback) const
{
    const QVariant stored = m_storage ? m_storage->get(QString(gSettingsGroup), kProxyTypeKey) : QVariant();
    // A stored text that is not a number reads as 0, which is NoProxyType, and the fallback is not
    // used.
    if (stored.isValid())
        return stored.toString().toInt();
    if (!store(kProxyTypeKey, QString::number(fallback)))
        return std::nullopt;
    return fallback;
}

bool ProxyRules::storeType(int type) const
{
    return store(kProxyTypeKey, QString::number(type));
}

bool ProxyRules::systemProxyInUse() const
{
    // Just the exact text "true" counts as on; a missing entry reads as off.
    return text(gSystemProxyKey) == QLatin1String("true");
}

void ProxyRules::storeSystemSwitch(int type) const
{
    if (type < NoProxyType || type > AutomaticProxyType)
        return;
    // The comparison yields a bool, so this picks the other overload and does not call itself.
    storeSystemSwitch(type == SystemProxyType);
}

void ProxyRules::storeSystemSwitch(bool on) const
{
    store(gSystemProxyKey, on ? QStringLiteral("true") : QStringLiteral("false"));
    // Takes effect for the whole application at once, whether or not the store kept the value.
    QNetworkProxyFactory::setUseSystemConfiguration(on);
}

QString ProxyRules::host() const
{
    return text(gNetworkProxyKey);
}

QString ProxyRules::port() const
{
    return text(gNetworkPortKey);
}

QString ProxyRules::portOrDefault() const
{
    const QString stored = port();
    return stored.isEmpty() ? QString(gDefaultProxyPort) : stored;
}

void ProxyRules::storeHostAndPort(const QString &host, const QString &port) const
{
    store(gNetworkProxyKey, host);
    store(gNetworkPortKey, port);
}

QString ProxyRules::manualHost() const
{
    return text(kManualProxyKey);
}

QString ProxyRules::manualPort() const
{
    return text(kManualPortKey);
}

void ProxyRules::storeManualTexts(const QString &host, const QString &port) const
{
    store(kManualProxyKey, host);
    store(kManualPortKey, port);
}

void ProxyRules::storeTestVerified() const
{
    store(kTestVerifiedKey, QStringLiteral("1"));
}

QNetworkProxy ProxyRules::storedProxy() const
{
    // DefaultProxy leaves the choice to the application-level proxy setting, which
    // setUseSystemConfiguration() changes.
    if (systemProxyInUse())
        return QNetworkProxy(QNetworkProxy::DefaultProxy);
    return proxyFor(host(), port());
}

QNetworkProxy ProxyRules::proxyFor(const QString &host, const QString &port)
{
    if (host.isEmpty())
        return QNetworkProxy(QNetworkProxy::NoProxy);
    return QNetworkProxy(QNetworkProxy::HttpProxy, host, port.toUShort(nullptr, 10));
}
