/*
 * Fetches one test page through the configured proxy and reports the result as a numeric code with
 * the caller's callback name. testConnection() starts a BoundedDownload and returns at once; its
 * finished signal leads to downloadFinished(), which turns the outcome into the code and emits it.
 * The proxy is read anew for each test, so a changed setting applies to the next one.
 */
#include "runtime/TestConnection.h"

#include "core/BoundedDownload.h"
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
    // Built on first use and returned by reference, so the assignment in setSettingsOpener() is
    // what showSettings() later sees.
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

void TestConnection::setTimeout(int milliseconds)
{
    m_timeoutMs = milliseconds;
}

QString TestConnection::stopReason() const
{
    return m_stopReason;
}

void TestConnection::testConnection(const QString &calbackfun)
{
    const QNetworkProxy proxy = proxyFromSettings();
    if (proxy.type() == QNetworkProxy::DefaultProxy)
        QNetworkProxyFactory::setUseSystemConfiguration(true);
    // The proxy is set on the manager before the download that uses it is created.
    m_manager->setProxy(proxy);
    m_callbackName = calbackfun;
    auto *download = new BoundedDownload(m_manager, QNetworkRequest(m_testAddress), QString(), MaxAnswerBytes,
                                         m_timeoutMs);
    m_pendingDownloads.append(download);
    connect(download, &BoundedDownload::finished, this, [this, download] { downloadFinished(download); });
}

void TestConnection::downloadFinished(BoundedDownload *download)
{
    m_pendingDownloads.removeOne(download);
    // This code stands unless a case below replaces it; NoError is 0, so a fetch without a network
    // error reports 0.
    int status = int(download->networkError());
    m_stopReason.clear();
    switch (download->outcome()) {
    case BoundedDownload::Outcome::TimedOut:
        // A stopped download reports the reason for the stop instead of its network error: a
        // time-out gives 4, the value of TimeoutError.
        status = int(QNetworkReply::TimeoutError);
        m_stopReason = download->reasonText();
        break;
    case BoundedDownload::Outcome::TooLarge:
    case BoundedDownload::Outcome::Refused:
    case BoundedDownload::Outcome::WriteFailed:
        status = int(QNetworkReply::UnknownContentError);
        m_stopReason = download->reasonText();
        break;
    default:
        break;
    }
    qCDebug(lcRuntime) << download->reasonText();
    emit emitConnectionStatus(status, m_callbackName);
}

void TestConnection::showSettings()
{
    // An empty std::function tests false; calling it would throw std::bad_function_call.
    if (settingsOpener())
        settingsOpener()();
    else
        WriteLog(1, kTag, "no settings window to show\n");
}
