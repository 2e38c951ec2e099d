/*
 * Checks how ProxyRules keeps proxy settings in the shared StorageManager and turns them into
 * QNetworkProxy objects. Tests seed the store with store(), act through ProxyRules and read the
 * raw entries back with stored(), so key names and stored text are checked along with the results.
 * The store and Qt's system-proxy switch both belong to the whole process, so init() resets both
 * before each test.
 */
#include "core/Constants.h"
#include "core/StorageManager.h"
#include "workbench/ProxyRules.h"

#include <QNetworkProxyFactory>
#include <QtTest>

namespace {

// A key without a value reads as an empty string, which is what the rows that expect nothing to be
// stored compare with.
QString stored(const QString &key)
{
    return StorageManager::instance()->get(QString(gSettingsGroup), key).toString();
}

// QVERIFY leaves only this helper when a write fails: the failure is recorded and the calling test
// runs on.
void store(const QString &key, const QString &value)
{
    QVERIFY(StorageManager::instance()->set(QString(gSettingsGroup), key, value));
}

} // namespace

class tst_ProxyRules : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void typeFallsBackAndIsStored_data();
    void typeFallsBackAndIsStored();
    void systemSwitchFollowsTheType_data();
    void systemSwitchFollowsTheType();
    void proxyForHostAndPort_data();
    void proxyForHostAndPort();
    void storedProxy_data();
    void storedProxy();
    void manualTextsAndDefaults();
    void withoutAStoreNothingIsKept();
};

void tst_ProxyRules::initTestCase()
{
    // On Unix, Qt may take the system's proxies from these variables, which would make results
    // depend on the machine.
    for (const char *name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
        qunsetenv(name);
    QVERIFY(StorageManager::instance());
}

void tst_ProxyRules::init()
{
    StorageManager *storage = StorageManager::instance();
    // The group exists only once something has been stored, so clearing is skipped for an
    // untouched store.
    if (storage->isSettingsPresent(QString(gSettingsGroup)))
        QVERIFY(storage->clearAllEntries(QString(gSettingsGroup)));
    QNetworkProxyFactory::setUseSystemConfiguration(false);
}

void tst_ProxyRules::typeFallsBackAndIsStored_data()
{
    QTest::addColumn<QString>("storedType");
    QTest::addColumn<int>("fallback");
    QTest::addColumn<int>("type");

    // A null string means that nothing is stored; the test looks at isNull(), not at isEmpty().
    QTest::newRow("none stored, system fallback") << QString() << 1 << 1;
    QTest::newRow("none stored, no-proxy fallback") << QString() << 0 << 0;
    QTest::newRow("manual stored") << "2" << 1 << 2;
    // The fallback is for a missing entry only. Text that is no number gives type 0, although the
    // fallback here is 1.
    QTest::newRow("not a number") << "x" << 1 << 0;
}

void tst_ProxyRules::typeFallsBackAndIsStored()
{
    QFETCH(QString, storedType);
    QFETCH(int, fallback);
    QFETCH(int, type);

    if (!storedType.isNull())
        store(QStringLiteral("proxytype"), storedType);
    const ProxyRules rules(StorageManager::instance());
    QCOMPARE(rules.storedType(fallback), std::optional<int>(type));
    // Reading also writes: with nothing stored and a fallback of 1, the entry holds "1"
    // afterwards. An existing entry keeps its text, even the unreadable "x".
    QCOMPARE(stored(QStringLiteral("proxytype")), storedType.isNull() ? QString::number(fallback) : storedType);
}

void tst_ProxyRules::systemSwitchFollowsTheType_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("storedSwitch");
    QTest::addColumn<bool>("system");

    QTest::newRow("no proxy") << 0 << "false" << false;
    QTest::newRow("system") << 1 << "true" << true;
    QTest::newRow("manual") << 2 << "false" << false;
    QTest::newRow("automatic") << 3 << "false" << false;
    // Types outside 0 to 3 write no switch at all. The store was cleared before the test, so the
    // entry is still empty.
    QTest::newRow("no type") << 7 << QString() << false;
    QTest::newRow("negative") << -1 << QString() << false;
}

void tst_ProxyRules::systemSwitchFollowsTheType()
{
    QFETCH(int, type);
    QFETCH(QString, storedSwitch);
    QFETCH(bool, system);

    const ProxyRules rules(StorageManager::instance());
    rules.storeSystemSwitch(type);
    QCOMPARE(stored(QString(gSystemProxyKey)), storedSwitch);
    QCOMPARE(rules.systemProxyInUse(), system);
    // Storing the switch also sets Qt's process-wide one, and the two have to agree.
    QCOMPARE(QNetworkProxyFactory::usesSystemConfiguration(), system);
}

void tst_ProxyRules::proxyForHostAndPort_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("port");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("proxyPort");

    QTest::newRow("host and port") << "proxy.example" << "3128" << int(QNetworkProxy::HttpProxy) << 3128;
    // Without a host there is no proxy, whatever the port says. The port column is not compared in
    // this row.
    QTest::newRow("no host") << QString() << "3128" << int(QNetworkProxy::NoProxy) << 0;
    // Beyond the range of ports: no port rather than a truncated other one.
    QTest::newRow("port beyond 65535") << "proxy.example" << "99999" << int(QNetworkProxy::HttpProxy) << 0;
    QTest::newRow("port not a number") << "proxy.example" << "Port" << int(QNetworkProxy::HttpProxy) << 0;
}

void tst_ProxyRules::proxyForHostAndPort()
{
    QFETCH(QString, host);
    QFETCH(QString, port);
    QFETCH(int, type);
    QFETCH(int, proxyPort);

    // A static call that works from its arguments alone, so no store is involved.
    const QNetworkProxy proxy = ProxyRules::proxyFor(host, port);
    QCOMPARE(int(proxy.type()), type);
    if (type == QNetworkProxy::HttpProxy) {
        QCOMPARE(proxy.hostName(), host);
        QCOMPARE(int(proxy.port()), proxyPort);
    }
}

void tst_ProxyRules::storedProxy_data()
{
    QTest::addColumn<QString>("systemSwitch");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("type");

    // The system switch wins over a stored host, which is then not used.
    QTest::newRow("system configuration") << "true" << "ignored.proxy" << int(QNetworkProxy::DefaultProxy);
    QTest::newRow("stored host") << "false" << "saved.proxy" << int(QNetworkProxy::HttpProxy);
    QTest::newRow("no host") << "false" << QString() << int(QNetworkProxy::NoProxy);
}

void tst_ProxyRules::storedProxy()
{
    QFETCH(QString, systemSwitch);
    QFETCH(QString, host);
    QFETCH(int, type);

    store(QString(gSystemProxyKey), systemSwitch);
    const ProxyRules rules(StorageManager::instance());
    // Stored in every row, so the rows differ only in switch and host.
    rules.storeHostAndPort(host, QStringLiteral("3128"));
    const QNetworkProxy proxy = rules.storedProxy();
    QCOMPARE(int(proxy.type()), type);
    if (type == QNetworkProxy::HttpProxy) {
        QCOMPARE(proxy.hostName(), host);
        QCOMPARE(proxy.port(), quint16(3128));
    }
}

void tst_ProxyRules::manualTextsAndDefaults()
{
    const ProxyRules rules(StorageManager::instance());
    // Asked before anything is written: 8080 is the port of an empty store.
    QCOMPARE(rules.portOrDefault(), QStringLiteral("8080"));
    rules.storeHostAndPort(QStringLiteral("in.force"), QStringLiteral("81"));
    // The proxy in force and the texts typed for the manual choice live under separate keys, so
    // storing "kept.proxy" and 82 leaves "in.force" and 81 alone.
    rules.storeManualTexts(QStringLiteral("kept.proxy"), QStringLiteral("82"));
    rules.storeTestVerified();
    QCOMPARE(rules.host(), QStringLiteral("in.force"));
    QCOMPARE(rules.portOrDefault(), QStringLiteral("81"));
    QCOMPARE(rules.manualHost(), QStringLiteral("kept.proxy"));
    QCOMPARE(rules.manualPort(), QStringLiteral("82"));
    QCOMPARE(stored(QStringLiteral("NetworkProxy")), QStringLiteral("in.force"));
    QCOMPARE(stored(QStringLiteral("manualproxy")), QStringLiteral("kept.proxy"));
    QCOMPARE(stored(QStringLiteral("testconnectionverified")), QStringLiteral("1"));
}

void tst_ProxyRules::withoutAStoreNothingIsKept()
{
    const ProxyRules rules(nullptr);
    // Without a store the result is empty, not the fallback of 1. Writes report failure and the
    // proxy is none, so a null store is a valid argument.
    QCOMPARE(rules.storedType(1), std::optional<int>());
    QVERIFY(!rules.storeType(2));
    QVERIFY(!rules.systemProxyInUse());
    QCOMPARE(rules.storedProxy().type(), QNetworkProxy::NoProxy);
}

QTEST_GUILESS_MAIN(tst_ProxyRules)
#include "tst_proxyrules.moc"
