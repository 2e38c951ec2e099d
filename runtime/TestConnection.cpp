#include "runtime/TestConnection.h"

#include "core/Constants.h"
#include "core/Diagnostics.h"
#include "core/Log.h"
#include "core/NetworkHelpers.h"

#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace {

const char *const kTag = "TestConnection";

std::function<void()> &settingsOpener()
{
    static std::function<void()> opener;
    return opener;
}

} // namespace

TestConnection *TestConnection::instance()
{
    static TestConnection *connection = nullptr;
    if (!connection)
        connection = new TestConnection;
    return connection;
}

TestConnection::TestConnection()
    : m_manager(new QNetworkAccessManager(this))
    , m_testAddress(QString(gTestPageUrl))
{
    WriteLog(4, kTag, "Constructing..\n");
    setObjectName(QStringLiteral("TestNetwork"));
    connect(m_manager, &QNetworkAccessManager::finished, this, &TestConnection::downloadFinished);
}

TestConnection::~TestConnection()
{
    WriteLog(4, kTag, "Destructing...\n");
}

void TestConnection::setTestAddress(const QUrl &address)
{
    m_testAddress = address;
}

QUrl TestConnection::testAddress() const
{
    return m_testAddress;
}

void TestConnection::setSettingsOpener(std::function<void()> opener)
{
    settingsOpener() = std::move(opener);
}

void TestConnection::testConnection(const QString &calbackfun)
{
    const QNetworkProxy proxy = proxyFromSettings();
    if (proxy.type() == QNetworkProxy::DefaultProxy)
        QNetworkProxyFactory::setUseSystemConfiguration(true);
    m_manager->setProxy(proxy);
    m_callbackName = calbackfun;
    m_pendingReplies.append(m_manager->get(QNetworkRequest(m_testAddress)));
}

void TestConnection::downloadFinished(QNetworkReply *reply)
{
    qCDebug(lcRuntime) << reply->errorString();
    // The status is reported once; the reply is freed when control returns.
    m_pendingReplies.removeOne(reply);
    reply->deleteLater();
    emit emitConnectionStatus(int(reply->error()), m_callbackName);
}

void TestConnection::showSettings()
{
    if (settingsOpener())
        settingsOpener()();
    else
        WriteLog(1, kTag, "no settings window to show\n");
}
