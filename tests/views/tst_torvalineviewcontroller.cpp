/*
 * Drives the view controller against a local HTTP server and checks whether a link ends up in the
 * browser view, in a download question or on an error page. init prepares the phone settings and
 * the server and then creates the view; tests load /app with openWebApp where they need it, hand a
 * URL to linkChangedSlot and watch viewChanged, the page's HTML, the message box or the requests
 * the server recorded. The controller is reached through one shared instance, so the tests that
 * destroy it create the view again before they end.
 */
#include "tests/views/PageViewFixture.h"

#include "core/ProfileHelpers.h"
#include "widgets/ScriptedDialogs.h"
#include "core/PhonePrompt.h"
#include "device/QTorvalineEvent.h"
#include "device/QtScroller.h"
#include "tests/common/HttpFixture.h"
#include "runtime/TorvalineWebPage.h"
#include "views/SimWebView.h"
#include "views/SimWebViewFactory.h"
#include "views/TorvalineMessageBox.h"
#include "views/TorvalineViewController.h"

#include <QLabel>
#include <QElapsedTimer>
#include <QTimer>

#include <memory>

namespace {

// Waits for a message box on the view and takes it down without an answer;
// returns the box's text, or "" when none came within the time.
QString nextBoxText(QWidget *view, int timeoutMs = 5000)
{
    // Serves as the result and as the stop flag of the loop below, so a box with an empty text
    // counts as no box.
    QString text;
    QTimer poll;
    // The search runs from a timer and not in the loop below, so it goes on working if the box
    // starts an event loop of its own inside qWait. With the view as context, the connection ends
    // if the view is destroyed.
    QObject::connect(&poll, &QTimer::timeout, view, [&] {
        if (auto *box = view->findChild<TorvalineMessageBox *>()) {
            // A box that is already taken down may still be a child of the view, so hidden ones
            // are skipped.
            if (!box->isHidden()) {
                text = box->findChild<QLabel *>(QStringLiteral("m_messageString"))->text();
                // sendEvent delivers before it returns, so the event can live on the stack;
                // postEvent would need one on the heap.
                QTorvalineEvent close(EventViewClose);
                QCoreApplication::sendEvent(view, &close);
            }
        }
    });
    poll.start(10);
    QElapsedTimer clock;
    clock.start();
    while (text.isEmpty() && clock.elapsed() < timeoutMs)
        QTest::qWait(10);
    return text;
}

} // namespace

class tst_TorvalineViewController : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void factory_data();
    void factory();
    void htmlLinkOpensInBrowserView();
    void downloadLinksAsk_data();
    void downloadLinksAsk();
    void relativeRedirectIsFollowed();
    void schemeLessLinks_data();
    void schemeLessLinks();
    void failedLinkShowsErrorPage();
    void reloadReturnsToWebAppView();
    void reloadAfterErrorPageLoadsWebAppAgain();
    void viewDeletedMidFlight();
    void runtimeQuestionsAskInThePhone();

private:
    TorvalineViewController *controller() const { return TorvalineViewController::instance(); }
    void openWebApp();

    // Both are created in init and deleted in cleanup, so each data row starts with new settings
    // and an empty request record.
    WebAppManager *m_webApp = nullptr;
    HttpFixture *m_server = nullptr;
};

void tst_TorvalineViewController::init()
{
    m_webApp = new WebAppManager;
    m_webApp->setResolution(QStringLiteral("240x320"));
    m_webApp->setTouchType(QStringLiteral("Touch and Type"));
    m_server = new HttpFixture;
    QVERIFY(m_server->listen());
    // reloadAfterErrorPageLoadsWebAppAgain looks for this paragraph literally, so the two have to
    // change together.
    m_server->setResponse("/app", "<html><body><p>app</p></body></html>");
    m_server->setResponse("/page", "<html><body><p>page</p></body></html>");
    // Comes last, when the resolution and touch type are set and the server already listens.
    controller()->createView(TouchAndType, Res240x320);
}

void tst_TorvalineViewController::cleanup()
{
    // Teardown runs in the reverse order of init: the controller and its views go before the
    // server and the settings they were created with.
    TorvalineViewController::destroyInstance(false);
    delete m_server;
    delete m_webApp;
}

void tst_TorvalineViewController::openWebApp()
{
    // The spy is connected before the load starts, so that a load that ends quickly is not missed.
    QSignalSpy finished(controller(), &TorvalineViewController::loadFinished);
    controller()->setUrl(m_server->url(QStringLiteral("/app")).toString());
    QVERIFY(finished.wait(5000));
}

void tst_TorvalineViewController::factory_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("webAppClass");
    QTest::addColumn<QString>("browserClass");
    QTest::newRow("touch and type") << 0 << "SimWebAppViewTouchAndType" << "SimBrowserViewTouchAndType";
    QTest::newRow("non touch") << 1 << "SimWebAppViewNonTouch" << "SimBrowserViewNonTouch";
    // Full touch has no classes of its own here: mode 2 gives the same classes as mode 0, and only
    // viewMode tells the two apart.
    QTest::newRow("full touch") << 2 << "SimWebAppViewTouchAndType" << "SimBrowserViewTouchAndType";
    // A mode the factory does not know must give null for both views; the empty class names stand
    // for that.
    QTest::newRow("unknown mode") << 3 << "" << "";
}

void tst_TorvalineViewController::factory()
{
    QFETCH(int, mode);
    QFETCH(QString, webAppClass);
    QFETCH(QString, browserClass);
    std::unique_ptr<SimWebView> webApp(SimWebViewFactory::createWebappView(mode, Res240x320));
    std::unique_ptr<SimWebView> browser(SimWebViewFactory::createBrowserView(mode, Res240x320));
    // A null view is turned into an empty string, so the unknown mode goes through the same
    // comparison as the others.
    QCOMPARE(webApp ? QString(webApp->metaObject()->className()) : QString(), webAppClass);
    QCOMPARE(browser ? QString(browser->metaObject()->className()) : QString(), browserClass);
    if (webApp)
        QCOMPARE(webApp->viewMode(), mode);
    // Unlike the other two, the default view must exist for every row, the unknown mode included.
    // Its size follows the resolution alone.
    std::unique_ptr<SimWebView> start(SimWebViewFactory::createDefaultView(mode, Res240x400));
    QCOMPARE(start->metaObject()->className(), "DefaultPageView");
    QCOMPARE(start->size(), QSize(240, 400));
}

void tst_TorvalineViewController::htmlLinkOpensInBrowserView()
{
    openWebApp();
    // Created after openWebApp, so the first recorded change is the one the link causes.
    QSignalSpy changed(controller(), &TorvalineViewController::viewChanged);
    const QUrl link = m_server->url(QStringLiteral("/page"));
    controller()->linkChangedSlot(link);
    QVERIFY(changed.wait(5000));
    // The signal's first argument is the view now showing, passed as a QWidget pointer.
    QCOMPARE(changed.first().first().value<QWidget *>(), controller()->browserView());
    QVERIFY(!controller()->isWebAppViewCurrent());
    QCOMPARE(controller()->browserView()->url(), link);
    // The controller asks for the headers first and decides from them where the link goes; the
    // page body is not needed for that.
    QCOMPARE(m_server->requestsFor("/page").first().method, QByteArray("HEAD"));
    // The phone frame's page stays the web app's.
    QCOMPARE(controller()->currentPage(), controller()->webAppView()->page());
}

void tst_TorvalineViewController::downloadLinksAsk_data()
{
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QByteArray>("disposition");
    QTest::addColumn<QString>("question");
    // Without a Content-Disposition header the name in the question is the last part of the URL's
    // path, file.pdf.
    QTest::newRow("pdf content") << QByteArray("application/pdf") << QByteArray() << "Download file.pdf ?";
    // The URL also ends in file.pdf, so data.zip can only come from the header. The type is
    // text/html, which would otherwise open in the browser view, so the attachment header has to
    // win over the type.
    QTest::newRow("plain file name") << QByteArray("text/html") << QByteArray("attachment; filename=data.zip")
                                     << "Download data.zip ?";
}

void tst_TorvalineViewController::downloadLinksAsk()
{
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, disposition);
    QFETCH(QString, question);
    HttpFixtureResponse response;
    response.contentType = contentType;
    // An empty column means that the header is left out, not that it is sent empty.
    if (!disposition.isEmpty())
        response.headers.append(qMakePair(QByteArray("Content-Disposition"), disposition));
    m_server->setResponse("/files/file.pdf", response);
    openWebApp();

    controller()->linkChangedSlot(m_server->url(QStringLiteral("/files/file.pdf")));
    const QString text = nextBoxText(controller()->webAppView());
    QVERIFY2(text.contains(question), qPrintable(text));
    // A question that was closed without an answer must leave the user on the web app.
    QVERIFY(controller()->isWebAppViewCurrent());
}

void tst_TorvalineViewController::relativeRedirectIsFollowed()
{
    HttpFixtureResponse moved;
    moved.status = 302;
    // The target is relative, so it has to be resolved against the address that answered:
    // /a/moved?x=1 loses its last part and its query and becomes /a/next.
    moved.headers.append(qMakePair(QByteArray("Location"), QByteArray("next")));
    m_server->setResponse("/a/moved", moved);
    m_server->setResponse("/a/next", "<p>next</p>");
    openWebApp();

    QSignalSpy changed(controller(), &TorvalineViewController::viewChanged);
    controller()->linkChangedSlot(m_server->url(QStringLiteral("/a/moved?x=1")));
    QVERIFY(changed.wait(5000));
    // The redirect target gets its own HEAD request, because its headers, not those of the 302,
    // decide how the link is opened.
    QCOMPARE(m_server->requestsFor("/a/next").first().method, QByteArray("HEAD"));
    QCOMPARE(controller()->browserView()->url(), m_server->url(QStringLiteral("/a/next")));
}

void tst_TorvalineViewController::schemeLessLinks_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<bool>("opensBrowser");
    // This link changes the view without any request to the server, while a bare fragment or an
    // empty link is ignored.
    QTest::newRow("script link") << "javascript:void(0)" << true;
    QTest::newRow("fragment only") << "#" << false;
    QTest::newRow("empty") << "" << false;
}

void tst_TorvalineViewController::schemeLessLinks()
{
    QFETCH(QString, link);
    QFETCH(bool, opensBrowser);
    QSignalSpy changed(controller(), &TorvalineViewController::viewChanged);
    controller()->linkChangedSlot(QUrl(link));
    // The count is read straight after the call with no waiting, so the switch has to happen
    // inside linkChangedSlot.
    QCOMPARE(changed.count(), opensBrowser ? 1 : 0);
    QCOMPARE(controller()->isWebAppViewCurrent(), !opensBrowser);
}

void tst_TorvalineViewController::failedLinkShowsErrorPage()
{
    openWebApp();
    controller()->linkChangedSlot(m_server->url(QStringLiteral("/missing")));
    // The answer arrives later through the event loop, so the page is polled until the error text
    // shows up in the browser view.
    QTRY_VERIFY_WITH_TIMEOUT(controller()->browserView()->page()->mainFrame()->toHtml().contains(
                                 QLatin1String("Unable to display page")),
                             5000);
    // The page names the error as Qt's QNetworkReply does; ContentNotFoundError is its value for
    // HTTP status 404.
    QVERIFY(controller()->browserView()->page()->mainFrame()->toHtml().contains(
        QLatin1String("ContentNotFoundError")));
}

void tst_TorvalineViewController::reloadReturnsToWebAppView()
{
    openWebApp();
    QSignalSpy changed(controller(), &TorvalineViewController::viewChanged);
    controller()->linkChangedSlot(m_server->url(QStringLiteral("/page")));
    QVERIFY(changed.wait(5000));
    // Forgets the first load of /app, so that the check at the end can only be met by a request
    // from reload.
    m_server->clearRequests();

    controller()->reload();
    // The first change came from the link, the second must come from reload going back to the web
    // app.
    QTRY_COMPARE_WITH_TIMEOUT(changed.count(), 2, 5000);
    QCOMPARE(changed.last().first().value<QWidget *>(), controller()->webAppView());
    QVERIFY(controller()->isWebAppViewCurrent());
    QTRY_VERIFY_WITH_TIMEOUT(!m_server->requestsFor("/app").isEmpty(), 5000);
}

void tst_TorvalineViewController::reloadAfterErrorPageLoadsWebAppAgain()
{
    openWebApp();
    // Puts the error page into the web app view directly. The HTML is checked without waiting, so
    // it has to be in place when the call returns.
    controller()->showHttpError();
    QVERIFY(controller()->webAppView()->page()->mainFrame()->toHtml().contains(
        QLatin1String("Unable to display page")));
    m_server->clearRequests();

    // The view now holds the error page, so reload must go back to the web app's own address and
    // not repeat what is shown.
    controller()->reload();
    QTRY_VERIFY_WITH_TIMEOUT(controller()->webAppView()->page()->mainFrame()->toHtml().contains(
                                 QLatin1String("<p>app</p>")),
                             5000);
    QVERIFY(!m_server->requestsFor("/app").isEmpty());
}

void tst_TorvalineViewController::viewDeletedMidFlight()
{
    // On a 320 pixel high screen this leaves roughly 5000 - 320 = 4680 pixels to scroll, enough
    // for the target of 3000 used below.
    m_server->setResponse("/long", "<html><body><div style='height:5000px'>long</div></body></html>");
    // Enough reopens during a fling for a flight into a freed view to show,
    // sanitized or not.
    for (int round = 0; round < 5; ++round) {
        // Made anew in each round, because destroyInstance replaces the controller the previous
        // spy was connected to.
        QSignalSpy finished(controller(), &TorvalineViewController::loadFinished);
        controller()->setUrl(m_server->url(QStringLiteral("/long")).toString());
        QVERIFY(finished.wait(10000));
        // A QPointer turns null when its object is deleted, which is how the test notices the end
        // of the old view and its scroller.
        QPointer<SimWebView> view = controller()->webAppView();
        QPointer<QtScroller> scroller = view->scroller();
        QVERIFY(scroller);
        // The flight takes 2000 ms, so it is still running when the instance is destroyed a few
        // lines further down.
        scroller->scrollTo(QPointF(0, 3000), 2000);
        QCOMPARE(scroller->state(), QtScroller::Scrolling);

        // The phone reopening an app during the fling.
        TorvalineViewController::destroyInstance(true);
        controller()->createView(TouchAndType, Res240x320);
        // The old view may outlive destroyInstance, so the test waits for it. The event loop runs
        // meanwhile, which gives any scroll step still pending the chance to reach the old view.
        QTRY_VERIFY_WITH_TIMEOUT(view.isNull(), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(scroller.isNull(), 30000);
    }
}

void tst_TorvalineViewController::runtimeQuestionsAskInThePhone()
{
    QString text;
    // ask returns only when the question is over, so the waiting has to be queued beforehand and
    // run inside its event loop. nextBoxText then finishes before ask does, and text is filled in
    // when it is checked.
    QTimer::singleShot(0, this, [&] { text = nextBoxText(controller()->webAppView()); });
    PhonePrompt::ask(QStringLiteral("confirm"), QStringLiteral("Leave the page?"), QMessageBox::Ok);
    QVERIFY2(text.contains(QLatin1String("Leave the page?")), qPrintable(text));

    // Without the phone screen the question goes to the desktop's dialogs.
    TorvalineViewController::destroyInstance(false);
    ScriptedDialogs dialogs;
    // The answer has to be queued before the question is asked; ask must then return this button.
    dialogs.pushButton(QMessageBox::Ok);
    QCOMPARE(PhonePrompt::ask(QStringLiteral("alert"), QStringLiteral("hi"), QMessageBox::Ok), QMessageBox::Ok);
    QCOMPARE(dialogs.requests().size(), 1);
    // Puts the view back as init left it, so that cleanup finds the usual state.
    controller()->createView(TouchAndType, Res240x320);
}

QTEST_MAIN(tst_TorvalineViewController)
#include "tst_torvalineviewcontroller.moc"
