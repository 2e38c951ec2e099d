/*
 * Checks what VeskNetworkAccessManager adds to, holds back from or refuses among requests: phone
 * headers, the stored proxy, the question whether to save a login, multipart forms passed to the
 * browser view, and local files. The tests send requests through the shared manager and then look
 * at what the HTTP fixture received, which dialogs were asked for and what was logged. The
 * manager, the settings store and m_webApp outlive a single test, so whatever a test changes there
 * has to be put back. initTestCase must write the log settings before initLog, or the log checks
 * would have no traces to look at.
 */
#include "tests/runtime/TestViewController.h"
#include "runtime/TorvalineWebPage.h"
#include "runtime/VeskNetworkAccessManager.h"
#include "runtime/WebAppSettingsController.h"

#include "tests/common/HttpFixture.h"

#include "core/Constants.h"
#include "core/Log.h"
#include "core/NetworkHelpers.h"
#include "core/Platform.h"
#include "core/ProfileHelpers.h"
#include "widgets/ScriptedDialogs.h"
#include "core/StorageManager.h"
#include "core/WebAppManager.h"

#include <QBuffer>
#include <QNetworkProxyFactory>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWebElement>
#include <QWebFrame>
#include <QtTest>

namespace {

// The spaces in both values are deliberate test data: they show whether a body spells them "+",
// "%20" or as they are, which decides whether the login is recognised.
const QByteArray LoginPage = "<html><body><form action='/login' method='post'>"
                             "<input type='text' name='user' value='john doe'>"
                             "<input type='password' name='pass' value='s3cret pass'>"
                             "</form></body></html>";

// The result of set() is ignored for an empty value, so clearing a key that was not stored does
// not fail the test.
void storeSetting(const QString &key, const QString &value)
{
    // An empty value removes the key.
    QVERIFY(StorageManager::instance()->set(QString(gSettingsGroup), key, value) || value.isEmpty());
}

// Returns the whole log, including what earlier tests and rows wrote. A check that a password is
// absent therefore covers them too.
QByteArray readLog()
{
    QFile file(logFilePath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A reply that is already finished must be caught first: a spy connected now would miss its signal
// and wait the full 10 seconds. Returns false on a timeout; an error reply still counts as
// finished.
bool finish(QNetworkReply *reply)
{
    if (reply->isFinished())
        return true;
    QSignalSpy finished(reply, &QNetworkReply::finished);
    return finished.wait(10000);
}

} // namespace

class tst_VeskNetworkAccessManager : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void pageRequestHeaders_data();
    void pageRequestHeaders();
    void ownRequestsGoAsThePhone();
    void proxyFromStore_data();
    void proxyFromStore();
    void requestsGoThroughTheProxy();
    void passwordCapture_data();
    void passwordCapture();
    void passwordCaptureFromSubmittedForm_data();
    void passwordCaptureFromSubmittedForm();
    void multipartFormTakenOverByBrowserView_data();
    void multipartFormTakenOverByBrowserView();
    void multipartPostedDirectly_data();
    void multipartPostedDirectly();
    void localFiles_data();
    void localFiles();

private:
    // The single shared instance. Options and proxy set in one test are still there in the next
    // unless they are reset.
    VeskNetworkAccessManager *manager() const { return VeskNetworkAccessManager::instance(); }
    bool load(QWebPage &page, const QUrl &url);

    HttpFixture m_server;
    // A member, so that one app stays open through all the tests. The manager is not given it as
    // an argument, yet takes the language and screen size for its headers from it.
    WebAppManager m_webApp;
};

void tst_VeskNetworkAccessManager::initTestCase()
{
    // Traces on, so the test can see what the manager writes to the log.
    QVERIFY(QDir().mkpath(Platform::dataFolder()));
    QFile settings(Platform::dataFolder() + QStringLiteral("Simulator_Log_Setting.xml"));
    QVERIFY(settings.open(QIODevice::WriteOnly));
    settings.write("<LogSetting><LOGLEVEL>4</LOGLEVEL><LOGSIZE>100</LOGSIZE><FLUSHLOG>0</FLUSHLOG></LogSetting>");
    // Closing flushes the buffered text to disk; initLog, called next, would otherwise risk
    // finding an empty file.
    settings.close();
    initLog();

    QVERIFY(m_server.listen());
    m_server.setResponse("/page", "<html><head><link rel='stylesheet' href='/style.css'></head>"
                                  "<body><img src='/picture.png'></body></html>");
    m_server.setResponse("/style.css", "body { color: black; }", "text/css");
    // An empty body is enough, because the tests look at the image's request and not at the
    // picture.
    m_server.setResponse("/picture.png", "", "image/png");
    m_server.setResponse("/login", LoginPage);
    // Submitting this form produces the multipart POST that the browser-view test needs; "hello
    // phone" is the text it looks for in the body.
    m_server.setResponse("/upload-form", "<html><body><form action='/upload' method='post' enctype='multipart/form-data'>"
                                         "<input type='text' name='note' value='hello phone'>"
                                         "</form></body></html>");
    m_server.setResponse("/upload", "<html><body>stored</body></html>");

    // The server's pages are the open app's own.
    m_webApp.setManifestPath(m_server.url(QStringLiteral("/")).toString());
    // These values come back in the request headers: "240x400" is split into an inner width of 240
    // and an inner height of 400, and the language becomes Accept-Language.
    m_webApp.setResolution(QStringLiteral("240x400"));
    m_webApp.setCurrentLanguageType(QStringLiteral("fr-FR"));
}

// QTest calls this after each row. Clearing the requests lets tests use size() and first() without
// counting older ones, and resetting the options keeps an unused time zone flag from leaking into
// the next row.
void tst_VeskNetworkAccessManager::cleanup()
{
    m_server.clearRequests();
    manager()->setRequestOptions(VeskNetworkAccessManager::NO_OPTION);
}

bool tst_VeskNetworkAccessManager::load(QWebPage &page, const QUrl &url)
{
    // Must come before the load, or the page would fetch with a manager of its own and its
    // requests would lack what is being tested.
    page.setNetworkAccessManager(manager());
    QSignalSpy finished(&page, &QWebPage::loadFinished);
    page.mainFrame()->load(url);
    return finished.wait(10000) && finished.first().first().toBool();
}

// The time zone option is spent on the first request after it is set, so the page gets the header
// and its style sheet and image do not. An empty acceptStart matches any value, so the image row
// asks only that an Accept header is present.
void tst_VeskNetworkAccessManager::pageRequestHeaders_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<bool>("timeZone");
    QTest::addColumn<QByteArray>("acceptStart");

    QTest::newRow("the page, first after the reload") << QByteArray("/page") << true << QByteArray("text/html");
    QTest::newRow("its style sheet keeps its own Accept") << QByteArray("/style.css") << false << QByteArray("text/css");
    QTest::newRow("its image") << QByteArray("/picture.png") << false << QByteArray();
}

// Every row loads the whole page again and then examines one of the three requests it caused.
// Apart from the time zone and Accept, the expected headers are the same for the page and its
// subresources.
void tst_VeskNetworkAccessManager::pageRequestHeaders()
{
    QFETCH(QByteArray, path);
    QFETCH(bool, timeZone);
    QFETCH(QByteArray, acceptStart);

    TorvalineWebPage page(2, 2);
    // A one-shot option: the load has to reset it to NO_OPTION, which is checked below.
    manager()->setRequestOptions(VeskNetworkAccessManager::REQUEST_ANALYTICS_TIMEZONE);
    QVERIFY(load(page, m_server.url(QStringLiteral("/page"))));
    QTRY_COMPARE(m_server.requestsFor(path).size(), 1);
    QCOMPARE(manager()->requestOptions(), quint32(VeskNetworkAccessManager::NO_OPTION));

    const HttpFixtureRequest request = m_server.requestsFor(path).first();
    QCOMPARE(request.header("User-Agent"), QByteArray(gUserAgentRow4.latin1()) + "2.3.0.201301251139");
    QCOMPARE(request.header("Accept-Language"), QByteArray("fr-FR"));
    QCOMPARE(request.header("X-Qalo-MNC"), networkCodeText().toLatin1());
    QCOMPARE(request.header("Simulator-InnerWidth"), QByteArray("240"));
    QCOMPARE(request.header("Simulator-InnerHeight"), QByteArray("400"));
    // A header that was not sent compares as an empty value, which is how the two subresource rows
    // express its absence.
    QCOMPARE(request.header("X-Qalo-TimeZone"), timeZone ? timeZoneText().toLatin1() : QByteArray());
    // Checked separately because startsWith() with an empty prefix would also accept a missing
    // header.
    QVERIFY(request.hasHeader("Accept"));
    QVERIFY2(request.header("Accept").startsWith(acceptStart), request.header("Accept").constData());
    QVERIFY(!request.hasHeader(VeskNetworkAccessManager::UploadMarkerHeader));
}

// Sends requests that don't come from a page. The manager fills in Accept and User-Agent where the
// caller left them out, and leaves the caller's own values alone.
void tst_VeskNetworkAccessManager::ownRequestsGoAsThePhone()
{
    QNetworkRequest bare(m_server.url(QStringLiteral("/page")));
    QNetworkRequest css(m_server.url(QStringLiteral("/style.css")));
    css.setRawHeader("Accept", "text/css");
    css.setRawHeader("User-Agent", "own agent");
    // The caller owns the replies of a QNetworkAccessManager, so they are held in smart pointers
    // that delete them at the end of the test.
    std::unique_ptr<QNetworkReply> first(manager()->get(bare));
    std::unique_ptr<QNetworkReply> second(manager()->get(css));
    QVERIFY(finish(first.get()));
    QVERIFY(finish(second.get()));

    QCOMPARE(m_server.requestsFor("/page").first().header("Accept"), QByteArray("*/*; q=0.8"));
    QCOMPARE(m_server.requestsFor("/style.css").first().header("Accept"), QByteArray("text/css"));
    QVERIFY(!m_server.requestsFor("/page").first().hasHeader("X-Qalo-TimeZone"));
    // Downloads and link checks are the phone's requests too; a request that
    // names its agent keeps it.
    m_webApp.setTouchType(QStringLiteral("Full Touch"));
    // The same bare request again, now with a touch type set. It shows that the agent is worked
    // out for each request and not once at the start.
    std::unique_ptr<QNetworkReply> third(manager()->get(bare));
    QVERIFY(finish(third.get()));
    // The fixture keeps requests in order of arrival. at(0) went out with no touch type, which
    // counts as touch and type; at(1) went out as full touch at 240x400 and so uses the fourth
    // row.
    QCOMPARE(m_server.requestsFor("/page").at(0).header("User-Agent"),
             TorvalineWebPage::userAgentFor(TouchAndType, Res240x400).toLatin1());
    QCOMPARE(m_server.requestsFor("/page").at(1).header("User-Agent"),
             QByteArray(gUserAgentRow4.latin1()) + "2.3.0.201301251139");
    QCOMPARE(m_server.requestsFor("/style.css").first().header("User-Agent"), QByteArray("own agent"));
    // m_webApp is shared, so the touch type is cleared again for the tests that follow.
    m_webApp.setTouchType(QString());
}

void tst_VeskNetworkAccessManager::proxyFromStore_data()
{
    QTest::addColumn<QString>("system");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("port");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("expectedPort");

    // With no host stored the manager is set to NoProxy explicitly, not left to the system's
    // default.
    QTest::newRow("nothing stored: no proxy") << "" << "" << "" << int(QNetworkProxy::NoProxy) << 0;
    QTest::newRow("host without port: 8080") << "" << "proxy.lan" << "" << int(QNetworkProxy::HttpProxy) << 8080;
    QTest::newRow("host and port") << "" << "proxy.lan" << "3128" << int(QNetworkProxy::HttpProxy) << 3128;
    // The system setting wins over a stored host and port: "proxy.lan" and 3128 are ignored, and
    // the proxy is of type DefaultProxy with port 0.
    QTest::newRow("system proxy") << "true" << "proxy.lan" << "3128" << int(QNetworkProxy::DefaultProxy) << 0;
}

void tst_VeskNetworkAccessManager::proxyFromStore()
{
    QFETCH(QString, system);
    QFETCH(QString, host);
    QFETCH(QString, port);
    QFETCH(int, type);
    QFETCH(int, expectedPort);

    storeSetting(gSystemProxyKey, system);
    storeSetting(gNetworkProxyKey, host);
    storeSetting(gNetworkPortKey, port);
    // The manager reads the store when this is called, so it has to follow the three writes.
    manager()->applyProxy();

    QCOMPARE(int(manager()->proxy().type()), type);
    QCOMPARE(int(manager()->proxy().port()), expectedPort);
    // The host name is compared in the HttpProxy rows alone; the system row has a host in the
    // store that must not be used.
    if (type == QNetworkProxy::HttpProxy)
        QCOMPARE(manager()->proxy().hostName(), host);
    // This switch is global to the process, so it has to go off again for the rows without the
    // system proxy as well as on for the one with it.
    QCOMPARE(QNetworkProxyFactory::usesSystemConfiguration(), type == QNetworkProxy::DefaultProxy);

    // Without clearing the keys and applying the empty store, later tests would send their
    // requests to a proxy that does not exist.
    storeSetting(gSystemProxyKey, QString());
    storeSetting(gNetworkProxyKey, QString());
    storeSetting(gNetworkPortKey, QString());
    manager()->applyProxy();
}

// The fixture plays the proxy here: its own address and port are stored as the proxy settings, and
// a request for a foreign host has to arrive there.
void tst_VeskNetworkAccessManager::requestsGoThroughTheProxy()
{
    storeSetting(gNetworkProxyKey, QStringLiteral("127.0.0.1"));
    storeSetting(gNetworkPortKey, QString::number(m_server.port()));
    manager()->applyProxy();

    // A host only the proxy knows: the request must reach the fixture in absolute form.
    std::unique_ptr<QNetworkReply> reply(manager()->get(QNetworkRequest(QUrl(QStringLiteral("http://phone.invalid/page")))));
    // The .invalid domain is reserved and does not resolve, so a reply without an error can have
    // come only through the proxy.
    QVERIFY(finish(reply.get()));
    QCOMPARE(reply->error(), QNetworkReply::NoError);
    QCOMPARE(m_server.requests().size(), 1);
    // A client talking to a proxy puts the full URL in the request line, while one talking to the
    // server itself sends just the path.
    QVERIFY(m_server.requests().first().absoluteForm);
    QCOMPARE(m_server.requests().first().target, QByteArray("http://phone.invalid/page"));
    QVERIFY(m_server.requests().first().hasHeader("X-Qalo-MNC"));

    storeSetting(gNetworkProxyKey, QString());
    storeSetting(gNetworkPortKey, QString());
    manager()->applyProxy();
}

// A row expects the question only if the app's page has a user name and a password and both occur
// in what is sent, in the spelling that fits the content type. Url-encoded bodies and text/plain
// use "+" for a space, text/html uses "%20", and other types hold the values unchanged. For a GET
// the address is searched instead, with "%20". The remaining rows take away one condition at a
// time.
void tst_VeskNetworkAccessManager::passwordCapture_data()
{
    QTest::addColumn<QByteArray>("html");
    QTest::addColumn<bool>("webAppViewCurrent");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("asked");

    const QByteArray form = "application/x-www-form-urlencoded";
    const QByteArray plusBody = "user=john+doe&pass=s3cret+pass";
    const QByteArray percentBody = "user=john%20doe&pass=s3cret%20pass";
    QTest::newRow("url-encoded body") << LoginPage << true << "/login" << form << plusBody << true;
    QTest::newRow("url-encoded with charset") << LoginPage << true << "/login" << form + "; charset=UTF-8"
                                              << plusBody << true;
    // The content type calls for "john+doe", so "john%20doe" is not recognised although both
    // decode to the same text.
    QTest::newRow("url-encoded body spelling spaces %20") << LoginPage << true << "/login" << form << percentBody
                                                          << false;
    QTest::newRow("no content type counts as url-encoded") << LoginPage << true << "/login" << QByteArray()
                                                           << plusBody << true;
    QTest::newRow("text/html spells spaces %20") << LoginPage << true << "/login" << QByteArray("text/html")
                                                 << percentBody << true;
    QTest::newRow("text/plain spells spaces +") << LoginPage << true << "/login" << QByteArray("text/plain")
                                                << QByteArray("user=john+doe\r\npass=s3cret+pass\r\n") << true;
    QTest::newRow("other types hold the values as they are")
            << LoginPage << true << "/login" << QByteArray("application/x-custom")
            << QByteArray("user=john doe;pass=s3cret pass") << true;
    // The values are compared as percent-encoded UTF-8: the two bytes C3 BC of the "ü" appear in
    // the body as "%C3%BC".
    QTest::newRow("UTF-8 values percent-encoded")
            << QByteArray("<input type='text' value='j\xc3\xbcrgen'><input type='password' value='p\xc3\xa4ss'>")
            << true << "/login" << form << QByteArray("u=j%C3%BCrgen&p=p%C3%A4ss") << true;
    QTest::newRow("password missing from the body") << LoginPage << true << "/login" << form
                                                    << QByteArray("user=john+doe") << false;
    QTest::newRow("empty body") << LoginPage << true << "/login" << form << QByteArray() << false;
    // The extension has to be matched without regard to case for this address to count as a static
    // resource.
    QTest::newRow("static resource in capitals") << LoginPage << true << "/login.PNG" << form << plusBody << false;
    QTest::newRow("page address") << LoginPage << true << "/login.html" << form << plusBody << false;
    QTest::newRow("browser view shown") << LoginPage << false << "/login" << form << plusBody << false;
    // An input without a type attribute is a text field in HTML, so it has to serve as the user
    // name.
    QTest::newRow("untyped input as user name")
            << QByteArray("<input value='john doe'><input type='password' value='s3cret pass'>")
            << true << "/login" << form << plusBody << true;
    QTest::newRow("no user name field") << QByteArray("<input type='password' value='s3cret pass'>")
                                        << true << "/login" << form << plusBody << false;
    QTest::newRow("no password field") << QByteArray("<input type='text' value='john doe'>")
                                       << true << "/login" << form << plusBody << false;
    QTest::newRow("GET with the spaces unencoded") << LoginPage << true << "/login?user=john%20doe&pass=s3cret%20pass"
                                                   << QByteArray() << QByteArray() << true;
    QTest::newRow("GET with spaces as +") << LoginPage << true << "/login?user=john+doe&pass=s3cret+pass"
                                          << QByteArray() << QByteArray() << false;
    // A login typed into a page of another site shown in the web-app view.
    QTest::newRow("page not of the app") << LoginPage << true << "/elsewhere/login" << form << plusBody << false;
}

// Puts a login page into a frame, sends one request in that frame's name and checks whether the
// manager offers to save the password. It also checks that the password is not written to the log.
// The manager gets the values from the page's fields, so the page must exist before the request is
// made.
void tst_VeskNetworkAccessManager::passwordCapture()
{
    QFETCH(QByteArray, html);
    QFETCH(bool, webAppViewCurrent);
    QFETCH(QString, path);
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, body);
    QFETCH(bool, asked);

    // The row's name becomes the app's name, and the login is read back under the current app's
    // key. This keeps the login saved by one row apart from those of the others.
    const QString appName = QString::fromLatin1(QTest::currentDataTag());
    m_webApp.setWebAppInfo({appName});
    TestViewController controller;
    controller.webAppViewCurrent = webAppViewCurrent;
    ScriptedDialogs dialogs;
    // Queued in each row; where no question is expected the answer is simply left over.
    dialogs.pushButton(QMessageBox::Yes);
    QWebPage page;
    // setHtml takes this as the page's address without fetching it, so the foreign host need not
    // exist. The request still goes to the fixture; what makes the page foreign is its own
    // address.
    const QUrl pageUrl = path.startsWith(QLatin1String("/elsewhere"))
                             ? QUrl(QStringLiteral("http://elsewhere.test/login"))
                             : m_server.url(QStringLiteral("/login"));
    page.mainFrame()->setHtml(QString::fromUtf8(html), pageUrl);

    QNetworkRequest request(m_server.url(path));
    // Links the request to the frame. Without it the manager would have no way to find the page's
    // input fields.
    request.setOriginatingObject(page.mainFrame());
    // Leaving the header off altogether is the case of the row without a content type.
    if (!contentType.isEmpty())
        request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    // A query in the address marks the GET rows; their empty body column is not sent.
    const bool isGet = path.contains(QLatin1Char('?'));
    std::unique_ptr<QNetworkReply> reply(isGet ? manager()->get(request) : manager()->post(request, body));
    // Never asked from inside the request: WebKit's loader is still on the stack there.
    QVERIFY(dialogs.requests().isEmpty());
    // Only completion matters. Some paths, such as /login.PNG, have no response registered, so the
    // reply's error is not looked at.
    QVERIFY(finish(reply.get()));

    if (asked) {
        // The question comes later from the event loop, so it is polled for.
        QTRY_COMPARE(dialogs.requests().size(), 1);
        QCOMPARE(dialogs.requests().first().title, QStringLiteral("save password"));
        const LoginInfo saved = WebAppSettingsController::instance()->loginInfo(WebAppSettingsController::instance()->currentAppKey());
        // The stored password must be the field's own text and not the spelling found in the body:
        // "päss", not "p%C3%A4ss".
        QCOMPARE(saved.password, page.mainFrame()->findFirstElement(QStringLiteral("input[type=password]"))
                                         .attribute(QStringLiteral("value")));
        QVERIFY(!saved.username.isEmpty());
    } else {
        // Gives a question that was wrongly queued the chance to appear before the test concludes
        // that there is none.
        QCoreApplication::processEvents();
        QVERIFY(dialogs.requests().isEmpty());
    }
    const QByteArray log = readLog();
    // Shows that the trace for posted bodies was really written, which gives the checks for absent
    // passwords their weight.
    if (asked && !isGet)
        QVERIFY(log.contains("processPasswordManagerSubmission buffer="));
    // The part before the space is searched for, which catches the password in the "+", "%20" and
    // plain spellings alike. The next two checks cover the UTF-8 row, raw and percent-encoded.
    QVERIFY(!log.contains("s3cret"));
    QVERIFY(!log.contains("p\xc3\xa4ss"));
    QVERIFY(!log.contains("p%C3%A4ss"));
}

void tst_VeskNetworkAccessManager::passwordCaptureFromSubmittedForm_data()
{
    QTest::addColumn<QString>("method");
    QTest::newRow("posted form") << "post";
    QTest::newRow("form sent by GET") << "get";
}

// The same capture, but with the request built by WebKit from a submitted form. This covers the
// body, content type and originating frame as a real page produces them, for both form methods.
void tst_VeskNetworkAccessManager::passwordCaptureFromSubmittedForm()
{
    QFETCH(QString, method);

    const QString appName = QStringLiteral("Form ") + method;
    m_webApp.setWebAppInfo({appName});
    TestViewController controller;
    ScriptedDialogs dialogs;
    dialogs.pushButton(QMessageBox::Yes);
    TorvalineWebPage page(0, 0);
    QVERIFY(load(page, m_server.url(QStringLiteral("/login"))));

    QSignalSpy finished(&page, &QWebPage::loadFinished);
    // Both the attribute and the property are set: the form sends the property, while the
    // attribute is what the markup still shows. With just one of them changed, the page's values
    // and those sent could differ.
    page.mainFrame()->evaluateJavaScript(QStringLiteral(
        "var f = document.forms[0]; f.method = '%1';"
        "f.user.setAttribute('value', 'mary'); f.pass.setAttribute('value', 'hunter2');"
        "f.user.value = 'mary'; f.pass.value = 'hunter2'; f.submit();").arg(method));
    QVERIFY(finished.wait(10000));
    // Polled because the question can come after loadFinished.
    QTRY_COMPARE(dialogs.requests().size(), 1);
    QCOMPARE(WebAppSettingsController::instance()->loginInfo(WebAppSettingsController::instance()->currentAppKey()).username, QStringLiteral("mary"));
    QCOMPARE(WebAppSettingsController::instance()->loginInfo(WebAppSettingsController::instance()->currentAppKey()).password, QStringLiteral("hunter2"));
    // With GET the password is part of the address, so this also checks that it is not logged as
    // part of a URL.
    QVERIFY(!readLog().contains("hunter2"));
}

void tst_VeskNetworkAccessManager::multipartFormTakenOverByBrowserView_data()
{
    QTest::addColumn<int>("extraBytes");

    QTest::newRow("small form sent again by the browser view") << 0;
    // The limit is each file's, checked when it is chosen: the form goes as it is.
    QTest::newRow("form over 5 MB sent whole") << 5300000;
}

// Submits a multipart form in the web-app page and follows it to the browser view. The manager
// cancels the first request, the controller has browserPage send the same body again, and the
// server must see exactly one upload. Two pages are needed because the form's origin and its final
// destination differ.
void tst_VeskNetworkAccessManager::multipartFormTakenOverByBrowserView()
{
    QFETCH(int, extraBytes);

    ScriptedDialogs dialogs;
    TorvalineWebPage browserPage(0, 0);
    // Set by hand because browserPage does not go through load(); without it the second sending
    // would bypass the manager under test.
    browserPage.setNetworkAccessManager(manager());
    TestViewController controller(&browserPage);
    TorvalineWebPage webAppPage(0, 0);
    QVERIFY(load(webAppPage, m_server.url(QStringLiteral("/upload-form"))));

    QSignalSpy webAppFinished(&webAppPage, &QWebPage::loadFinished);
    QSignalSpy browserFinished(&browserPage, &QWebPage::loadFinished);
    // Joining an array of n + 1 empty entries yields n characters, hence extraBytes + 1 below.
    // With 0 the field is empty, with 5300000 it holds that many "x".
    webAppPage.mainFrame()->evaluateJavaScript(QStringLiteral(
        "var f = document.forms[0]; var extra = document.createElement('input');"
        "extra.type = 'hidden'; extra.name = 'extra'; extra.value = new Array(%1).join('x');"
        "f.appendChild(extra); f.submit();").arg(extraBytes + 1));

    // The page's own load ends cancelled whatever happens to the form.
    QVERIFY(webAppFinished.wait(10000));
    QCOMPARE(webAppFinished.first().first().toBool(), false);

    // The browser view sends the form again, marked, and shows its progress.
    QTRY_COMPARE(browserFinished.size(), 1);
    QVERIFY(browserFinished.first().first().toBool());
    QCOMPARE(controller.browserLoads.size(), 1);
    QCOMPARE(controller.browserLoads.first().operation, QNetworkAccessManager::PostOperation);
    QCOMPARE(controller.browserLoads.first().request.rawHeader("simulator_file_upload"), QByteArray("1010"));
    const QList<HttpFixtureRequest> uploads = m_server.requestsFor("/upload");
    // One upload, not two: the web-app page's own attempt was stopped before it reached the
    // server, and the marked request was not taken over a second time.
    QCOMPARE(uploads.size(), 1);
    QCOMPARE(uploads.first().header("simulator_file_upload"), QByteArray("1010"));
    QVERIFY(uploads.first().body.contains("hello phone"));
    QVERIFY(uploads.first().body.size() > extraBytes);
    // The body must be passed on byte for byte. The boundary between its parts is named in the
    // Content-Type header, so a rebuilt body could stop matching it.
    QCOMPARE(uploads.first().body, controller.browserLoads.first().body);
    QVERIFY(uploads.first().header("Content-Type").startsWith("multipart/form-data"));

    QCOMPARE(controller.uploads.size(), 1);
    QCOMPARE(controller.uploads.first().body, uploads.first().body);
    QCOMPARE(browserPage.mainFrame()->toPlainText(), QStringLiteral("stored"));
    // Even the form over 5 MB raises no message.
    QVERIFY(dialogs.requests().isEmpty());
}

// The first two sizes lie on both sides of 5242880 and are treated alike, so no size limit applies
// at this point. A bodySize of -1 stands for a post without a body device, which differs from an
// empty body.
void tst_VeskNetworkAccessManager::multipartPostedDirectly_data()
{
    QTest::addColumn<bool>("withController");
    QTest::addColumn<int>("bodySize");
    QTest::addColumn<bool>("handedToBrowserView");

    QTest::newRow("5 MB handed on whole") << true << 5242880 << true;
    QTest::newRow("over 5 MB handed on whole") << true << 5242881 << true;
    QTest::newRow("no body passes through") << true << -1 << false;
    QTest::newRow("no phone screen passes through") << false << 100 << false;
}

void tst_VeskNetworkAccessManager::multipartPostedDirectly()
{
    QFETCH(bool, withController);
    QFETCH(int, bodySize);
    QFETCH(bool, handedToBrowserView);

    // Null in the row without a phone screen: with no controller there is nobody to take the form
    // over, so the request must go out normally.
    std::unique_ptr<TestViewController> controller(withController ? new TestViewController : nullptr);
    ScriptedDialogs dialogs;
    QNetworkRequest request(m_server.url(QStringLiteral("/upload")));
    // The content type alone marks the request as a form to hand over; the body below is plain
    // filler without any boundary.
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("multipart/form-data; boundary=xyz"));
    // qMax keeps the -1 of the row without a body from being used as a length.
    const QByteArray body(qMax(bodySize, 0), 'b');
    // The cast picks the QIODevice overload of post(); a bare nullptr would be ambiguous.
    std::unique_ptr<QNetworkReply> reply(bodySize < 0 ? manager()->post(request, static_cast<QIODevice *>(nullptr))
                                                      : manager()->post(request, body));
    QVERIFY(finish(reply.get()));

    // When the form is handed over, the caller sees its reply cancelled and the server gets
    // nothing. This controller has no browser page, so it records the load without sending it.
    QCOMPARE(reply->error(), handedToBrowserView ? QNetworkReply::OperationCanceledError : QNetworkReply::NoError);
    QCOMPARE(m_server.requestsFor("/upload").size(), handedToBrowserView ? 0 : 1);
    if (controller) {
        QCOMPARE(controller->browserLoads.size(), handedToBrowserView ? 1 : 0);
        if (handedToBrowserView)
            QCOMPARE(controller->browserLoads.first().body, body);
    }
    QVERIFY(dialogs.requests().isEmpty());
}

// The allowed rows are reads inside the open app's install or source folder and a script below
// platformservices. The dot-dot and link rows start with the install folder's path but end outside
// it, so comparing the beginning of the path is not enough. The last two rows use an allowed file,
// and fail for the operation or for the lack of an open app.
void tst_VeskNetworkAccessManager::localFiles_data()
{
    QTest::addColumn<int>("operation");
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("appOpen");
    QTest::addColumn<bool>("read");

    const int get = QNetworkAccessManager::GetOperation;
    QTest::newRow("app's file in its install folder") << get << "install/page.html" << true << true;
    QTest::newRow("app's file in its source folder") << get << "source/page.html" << true << true;
    QTest::newRow("its head") << int(QNetworkAccessManager::HeadOperation) << "install/page.html" << true << true;
    QTest::newRow("platform script") << get << "program/platformservices/api/vesk/dialog_box.js" << true << true;
    QTest::newRow("user's file") << get << "private/secret.txt" << true << false;
    QTest::newRow("data folder") << get << "data/webappsettings.db" << true << false;
    QTest::newRow("dot-dot out of the app") << get << "install/../private/secret.txt" << true << false;
    QTest::newRow("link out of the app") << get << "install/link.txt" << true << false;
    QTest::newRow("program folder beside the platform files") << get << "program/settings.xml" << true << false;
    QTest::newRow("app's file written") << int(QNetworkAccessManager::PutOperation) << "install/page.html" << true
                                        << false;
    QTest::newRow("no app open") << get << "install/page.html" << false << false;
}

// Local files reach a page only when they are the open app's own or the
// platform's script and style sheet; anything else is refused at once, and
// no local file is ever written.
void tst_VeskNetworkAccessManager::localFiles()
{
    QFETCH(int, operation);
    QFETCH(QString, file);
    QFETCH(bool, appOpen);
    QFETCH(bool, read);

    QTemporaryDir root;
    const QByteArray content = "content of a file";
    // Every file the rows name exists with the same content, apart from the link made below. A
    // refusal therefore can't be mistaken for a missing file.
    for (const char *name : {"install/page.html", "source/page.html", "private/secret.txt", "data/webappsettings.db",
                             "program/settings.xml", "program/platformservices/api/vesk/dialog_box.js"}) {
        QVERIFY(QDir().mkpath(QFileInfo(root.filePath(QLatin1String(name))).absolutePath()));
        QFile out(root.filePath(QLatin1String(name)));
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(content);
    }
    // A link inside the install folder that leads to the private file, so the target has to be
    // resolved before the folder is checked.
    QVERIFY(QFile::link(root.filePath(QStringLiteral("private/secret.txt")),
                        root.filePath(QStringLiteral("install/link.txt"))));
    Platform::setProgramFolder(root.filePath(QStringLiteral("program")));
    // Kept so that the shared app can go back to the fixture's address afterwards.
    const QString urlApp = m_webApp.manifestPath();
    // The folder of this path, source, becomes the app's source folder. config.xml itself is not
    // created, as the rows don't need it to exist.
    m_webApp.setManifestPath(appOpen ? root.filePath(QStringLiteral("source/config.xml")) : QString());
    m_webApp.setInstallFolder(appOpen ? root.filePath(QStringLiteral("install")) : QString());

    // The path is joined as plain text, so the ".." of the dot-dot row is still in it when the URL
    // is built.
    QNetworkRequest request(QUrl::fromLocalFile(root.path() + QLatin1Char('/') + file));
    QBuffer body;
    // Differs from the files' content, so that a write would be noticed at the end. The buffer is
    // declared before the reply and so outlives it, as an upload's device has to.
    body.setData("overwritten");
    body.open(QIODevice::ReadOnly);
    std::unique_ptr<QNetworkReply> reply(
        operation == QNetworkAccessManager::PutOperation ? manager()->put(request, &body)
        : operation == QNetworkAccessManager::HeadOperation ? manager()->head(request)
                                                             : manager()->get(request));
    // The result is kept and checked later: a failing QVERIFY returns at once, and the shared app
    // and program folder would then stay changed for the tests that follow.
    const bool finished = finish(reply.get());
    m_webApp.setManifestPath(urlApp);
    m_webApp.setInstallFolder(QString());
    Platform::setProgramFolder(QString());
    QVERIFY(finished);

    QCOMPARE(reply->error(), read ? QNetworkReply::NoError : QNetworkReply::ContentAccessDenied);
    // HEAD brings no body, so content is compared for GET alone. A refused read must give not just
    // an error but no bytes either.
    if (operation == QNetworkAccessManager::GetOperation)
        QCOMPARE(reply->readAll(), read ? content : QByteArray());
    // Checked in every row, but aimed at the PUT row: the refused write must leave the old content
    // in place.
    QFile written(root.filePath(QStringLiteral("install/page.html")));
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll(), content);
}

QTEST_MAIN(tst_VeskNetworkAccessManager)
#include "tst_vesknetworkaccessmanager.moc"
