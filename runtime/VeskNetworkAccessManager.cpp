#include "runtime/VeskNetworkAccessManager.h"

#include "runtime/AppPages.h"
#include "runtime/HostLookupReply.h"
#include "runtime/PageCookieJar.h"
#include "runtime/RefusedReply.h"
#include "runtime/UploadLimit.h"
#include "runtime/TorvalineWebPage.h"
#include "runtime/ViewControllerInterface.h"
#include "runtime/WebAppSettingsController.h"

#include "core/Log.h"
#include "core/NetworkHelpers.h"
#include "core/OwnServers.h"
#include "core/PathInside.h"
#include "core/Platform.h"
#include "core/ProfileHelpers.h"
#include "core/WebAppMetadata.h"
#include "core/WebAppManager.h"

#include <QDir>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QPointer>
#include <QWebElement>
#include <QWebFrame>
#include <QWebPage>

namespace {

const char *const LogTag = "VeskNetworkAccessManager";
const qint64 PasswordBodyFallbackBytes = 1048576;

// URL endings that name static resources, which never carry a login.
const char *const StaticResourceExtensions[] = {".png", ".jpg", ".bmp", ".gif", ".jpeg", ".txt", ".js", ".css",
                                                ".mp3", ".avi", ".mp4", ".mpg", ".mpeg", ".html", ".htm"};

VeskNetworkAccessManager *gInstance = nullptr;

bool isStaticResource(const QUrl &url)
{
    const QString text = url.toString();
    for (const char *extension : StaticResourceExtensions) {
        if (text.endsWith(QLatin1String(extension), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

QString contentTypeOf(const QNetworkRequest &request)
{
    return request.header(QNetworkRequest::ContentTypeHeader).toString();
}

// How a form value appears in a body of this content type.
QByteArray searchText(const QByteArray &value, const QString &contentType)
{
    QByteArray text;
    if (contentType.isEmpty() || contentType.contains(QLatin1String("application/x-www-form-urlencoded"), Qt::CaseInsensitive))
        text = value.toPercentEncoding(" !'()*").replace(' ', '+');
    else if (contentType.contains(QLatin1String("text/html"), Qt::CaseInsensitive))
        text = value.toPercentEncoding("!'()*");
    else if (contentType.contains(QLatin1String("text/plain"), Qt::CaseInsensitive))
        text = QByteArray(value).replace(' ', '+');
    else
        text = value;
    return '=' + text;
}

// A password or a body goes to the log only as its size.
QByteArray masked(const QByteArray &secret)
{
    return "<" + QByteArray::number(secret.size()) + " bytes>";
}

QWebElement userNameField(const QWebFrame *frame)
{
    const QWebElement text = frame->findFirstElement(QStringLiteral("input[type=text]"));
    if (!text.isNull())
        return text;
    for (const QWebElement &input : frame->findAllElements(QStringLiteral("input"))) {
        if (input.attribute(QStringLiteral("type")).trimmed().isEmpty())
            return input;
    }
    return QWebElement();
}

// Pages read local files and never write them, and they read only the open
// app's own (inside its install or source folder, links followed) and the
// platform's script, style sheet and pictures. The rest of the disk, the
// user's files and the data folder with every app's saved logins among
// them, is no page's to read.
bool pageMayUseFile(QNetworkAccessManager::Operation operation, const QUrl &url)
{
    if (operation != QNetworkAccessManager::GetOperation && operation != QNetworkAccessManager::HeadOperation)
        return false;
    return AppPages::ofOpenApp(WebAppManager::current()).owns(url)
           || isPathInsideFolder(url.toLocalFile(), Platform::programFolder() + QStringLiteral("/platformservices"));
}

// A request's body, read without taking it from the device that sends it;
// of a body that tells no size, what a single file may hold.
QByteArray wholeBody(const QNetworkRequest &request, QIODevice *outgoingData)
{
    const qint64 size =
        qMax(outgoingData->bytesAvailable(), request.header(QNetworkRequest::ContentLengthHeader).toLongLong());
    return outgoingData->peek(size > 0 ? size : UploadLimit::MaxUploadBytes);
}

} // namespace

VeskNetworkAccessManager *VeskNetworkAccessManager::instance()
{
    if (!gInstance)
        gInstance = new VeskNetworkAccessManager;
    return gInstance;
}

VeskNetworkAccessManager::VeskNetworkAccessManager()
    : QNetworkAccessManager(nullptr)
{
    WriteLog(4, LogTag, "Constructing..\n");
    applyProxy();
    // A local app is known by where it came from, as its logins are, and the
    // id it declares: another folder or bundle never gets its file: cookies.
    const auto shownApp = [] {
        const WebAppManager *app = WebAppManager::current();
        if (!app || app->isDefaultPageOpened() || app->manifestPath().isEmpty())
            return QString();
        return WebAppSettingsController::appSource(app->manifestPath()) + QLatin1Char('\n')
               + app->webAppInfo().value(WebAppManager::InfoId);
    };
    setCookieJar(new PageCookieJar(shownApp, QDir(Platform::dataFolder()).filePath(QStringLiteral("AppCookies"))));
}

VeskNetworkAccessManager::~VeskNetworkAccessManager()
{
    WriteLog(4, LogTag, "Destructing...\n");
    if (gInstance == this)
        gInstance = nullptr;
}

quint32 VeskNetworkAccessManager::requestOptions() const
{
    return m_requestOptions;
}

void VeskNetworkAccessManager::setRequestOptions(quint32 options)
{
    m_requestOptions = options;
}

void VeskNetworkAccessManager::applyProxy()
{
    const QNetworkProxy proxy = proxyFromSettings();
    QNetworkProxyFactory::setUseSystemConfiguration(proxy.type() == QNetworkProxy::DefaultProxy);
    setProxy(proxy);
    WriteLog(4, LogTag, "applyProxy type=%i host=%s port=%i\n", int(proxy.type()), proxy.hostName(),
             int(proxy.port()));
}

QNetworkReply *VeskNetworkAccessManager::createRequest(Operation operation, const QNetworkRequest &request,
                                                       QIODevice *outgoingData)
{
    if (request.url().isLocalFile() && !pageMayUseFile(operation, request.url())) {
        WriteLog(1, LogTag, "createRequest: %s refused: not a file of the open app\n",
                 request.url().toString(QUrl::RemoveQuery | QUrl::RemoveFragment));
        return new RefusedReply(operation, request, this);
    }
    switch (OwnServers::reach(request.url())) {
    case OwnServers::Reach::No:
        break;
    case OwnServers::Reach::Yes:
        // The program's servers answer on this thread, which a synchronous
        // request of the page holds until it is answered.
        WriteLog(1, LogTag, "createRequest: %s refused: a server of the simulator\n",
                 request.url().toString(QUrl::RemoveQuery | QUrl::RemoveFragment));
        return new RefusedReply(operation, request, this);
    case OwnServers::Reach::ByAddresses:
        // A synchronous request holds the thread until it is answered: it
        // cannot wait for the name's lookup, nor be let through to what
        // may be one of the program's servers.
        if (request.attribute(QNetworkRequest::SynchronousRequestAttribute).toBool()) {
            WriteLog(1, LogTag, "createRequest: %s refused: a name on a port of the simulator's servers\n",
                     request.url().toString(QUrl::RemoveQuery | QUrl::RemoveFragment));
            return new RefusedReply(operation, request, this);
        }
        return new HostLookupReply(operation, request,
                                   [this, operation, request, outgoingData] {
                                       return passOn(operation, request, outgoingData);
                                   },
                                   this);
    }
    return passOn(operation, request, outgoingData);
}

QNetworkReply *VeskNetworkAccessManager::passOn(Operation operation, const QNetworkRequest &request,
                                                QIODevice *outgoingData)
{
    QNetworkRequest copy(request);
    ViewControllerInterface *controller = ViewControllerInterface::current();
    if (controller && controller->isWebAppViewCurrent() && !isStaticResource(copy.url()))
        processPasswordManagerSubmission(operation, copy, outgoingData);
    decorate(copy);

    const bool marked = copy.hasRawHeader(UploadMarkerHeader);
    if (!marked && outgoingData && operation == PostOperation && controller
        && contentTypeOf(copy).contains(QLatin1String("multipart/form-data"), Qt::CaseInsensitive)) {
        return takeOverUpload(controller, operation, copy, outgoingData);
    }

    QNetworkReply *reply = QNetworkAccessManager::createRequest(operation, copy, outgoingData);
    if (marked && outgoingData && controller)
        controller->startFileUpload(reply, wholeBody(copy, outgoingData));
    return reply;
}

void VeskNetworkAccessManager::decorate(QNetworkRequest &request)
{
    if (!request.hasRawHeader("Accept"))
        request.setRawHeader("Accept", "*/*; q=0.8");
    const WebAppManager *webApp = WebAppManager::current();
    // Pages name their user agent; the simulator's own requests (downloads,
    // link checks) go as the same phone.
    if (!request.hasRawHeader("User-Agent") && webApp) {
        const QString agent = TorvalineWebPage::userAgentFor(phoneModeFromString(webApp->touchType()),
                                                             resolutionFromString(webApp->resolution()));
        request.setRawHeader("User-Agent", agent.toLatin1());
    }
    request.setRawHeader("Accept-Language", webApp ? webApp->currentLanguage().toLatin1() : QByteArray());
    request.setAttribute(QNetworkRequest::HttpPipeliningAllowedAttribute, true);
    request.setRawHeader("X-Qalo-MNC", networkCodeText().toLatin1());
    request.setRawHeader("Simulator-InnerWidth", screenWidthText().toLatin1());
    request.setRawHeader("Simulator-InnerHeight", screenHeightText().toLatin1());
    if (m_requestOptions & REQUEST_ANALYTICS_TIMEZONE)
        request.setRawHeader("X-Qalo-TimeZone", timeZoneText().toLatin1());
    m_requestOptions = NO_OPTION;
}

QNetworkReply *VeskNetworkAccessManager::takeOverUpload(ViewControllerInterface *controller, Operation operation,
                                                        const QNetworkRequest &request, QIODevice *outgoingData)
{
    // QtWebKit connects to the reply only after this returns, so the abort
    // that ends the page's own load must come from the event loop. It is
    // queued before the reply exists, ahead of the reply's own start-up, so
    // the form never reaches the server in this request.
    auto reply = std::make_shared<QPointer<QNetworkReply>>();
    QMetaObject::invokeMethod(this, [reply] {
        if (*reply)
            (*reply)->abort();
    }, Qt::QueuedConnection);

    // Each file was held to the limit when it was chosen; the form goes
    // whole, as the user was told it would.
    QNetworkRequest upload(request);
    upload.setRawHeader(UploadMarkerHeader, UploadMarkerValue);
    const QByteArray body = wholeBody(request, outgoingData);
    WriteLog(4, LogTag, "createRequest: upload of %i bytes goes to the browser view\n", body.size());
    controller->makeRequestFromBrowserView(upload, operation, body);
    *reply = QNetworkAccessManager::createRequest(operation, request, outgoingData);
    return *reply;
}

void VeskNetworkAccessManager::processPasswordManagerSubmission(Operation operation, const QNetworkRequest &request,
                                                                QIODevice *outgoingData)
{
    const QWebFrame *origin = qobject_cast<QWebFrame *>(request.originatingObject());
    if (!origin || !origin->page())
        return;
    const QWebFrame *frame = origin->page()->mainFrame();
    // A login typed into a page that is not the app's is not the app's to keep.
    if (!AppPages::ofOpenApp(WebAppManager::current()).owns(frame->url()))
        return;
    const QWebElement userField = userNameField(frame);
    const QWebElement passwordField = frame->findFirstElement(QStringLiteral("input[type=password]"));
    if (userField.isNull() || passwordField.isNull())
        return;
    const QString username = userField.attribute(QStringLiteral("value"));
    const QString password = passwordField.attribute(QStringLiteral("value"));

    if (operation == GetOperation) {
        const QString url = request.url().toString();
        if (url.contains(QLatin1Char('=') + username) && url.contains(QLatin1Char('=') + password))
            askSavePassword(username, password);
        return;
    }
    if (operation != PostOperation || !outgoingData || !outgoingData->isReadable())
        return;

    const qint64 available = outgoingData->bytesAvailable();
    const QByteArray body = outgoingData->peek(available > 0 ? available : PasswordBodyFallbackBytes);
    if (body.isEmpty())
        return;
    const QString contentType = contentTypeOf(request);
    WriteLog(4, LogTag, "processPasswordManagerSubmission contentType=%s\n", contentType);
    const QByteArray userText = searchText(username.toUtf8(), contentType);
    const QByteArray passwordText = searchText(password.toUtf8(), contentType);
    WriteLog(4, LogTag, "processPasswordManagerSubmission buffer=%s, usernameBuf=%s, passwordBuf=%s\n",
             masked(body), userText, masked(passwordText));
    if (body.contains(userText) && body.contains(passwordText))
        askSavePassword(username, password);
}

void VeskNetworkAccessManager::askSavePassword(const QString &username, const QString &password)
{
    // Asked from the event loop: a modal question must not run inside WebKit's loader.
    const QString webApp = WebAppSettingsController::instance()->currentAppKey();
    QMetaObject::invokeMethod(this, [webApp, username, password] {
        WebAppSettingsController::instance()->askSavePassword(webApp, username, password);
    }, Qt::QueuedConnection);
}
