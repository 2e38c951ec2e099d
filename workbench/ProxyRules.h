#ifndef KORDANE_WORKBENCH_PROXYRULES_H
#define KORDANE_WORKBENCH_PROXYRULES_H

#include <QNetworkProxy>
#include <QString>

#include <optional>

class StorageManager;

// The pages' proxy as the settings store keeps it: the type (none, the
// system's configuration, a manual HTTP proxy, an automatic one by URL), the
// host and port in force, the manual proxy's texts kept while another type
// is chosen, and the system-configuration switch that follows from the type.
// Without a store nothing is read or written.
class ProxyRules
{
public:
    enum Type { NoProxyType = 0, SystemProxyType = 1, ManualProxyType = 2, AutomaticProxyType = 3 };

    explicit ProxyRules(StorageManager *storage);

    // The stored type; without one `fallback` is stored and given, or
    // nothing when the store does not keep it.
    std::optional<int> storedType(int fallback) const;
    bool storeType(int type) const;

    // The system's configuration is in force.
    bool systemProxyInUse() const;
    // Stores and sets the switch: on for the system type, off for the other
    // types; a number that is no type changes nothing.
    void storeSystemSwitch(int type) const;
    void storeSystemSwitch(bool on) const;

    // The host and port in force unless the system's configuration is.
    QString host() const;
    QString port() const;
    // The port, or the default one when none is stored.
    QString portOrDefault() const;
    void storeHostAndPort(const QString &host, const QString &port) const;
    // The manual proxy's texts, kept while another type is chosen.
    QString manualHost() const;
    QString manualPort() const;
    void storeManualTexts(const QString &host, const QString &port) const;
    void storeTestVerified() const;

    // The proxy in force by what is stored.
    QNetworkProxy storedProxy() const;
    // An HTTP proxy, or none without a host. A port beyond 65535 gives 0,
    // as a text that is not a number does, rather than the truncated
    // number of some other port.
    static QNetworkProxy proxyFor(const QString &host, const QString &port);

private:
    QString text(const QString &key) const;
    bool store(const QString &key, const QVariant &value) const;

    StorageManager *m_storage;
};

#endif
