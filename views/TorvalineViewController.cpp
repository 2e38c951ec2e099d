#include "views/TorvalineViewController.h"

#include "core/TextEscape.h"
#include "views/LinkCheckOverlay.h"

#include "core/DialogService.h"
#include "core/Log.h"
#include "core/NetworkHelpers.h"
#include "device/QTorvalineEvent.h"
#include "core/PhonePrompt.h"
#include "runtime/TorvalineWebPage.h"
#include "runtime/VeskNetworkAccessManager.h"
#include "views/LinkCheckJob.h"
#include "views/LinkRoute.h"
#include "views/SimBrowserView.h"
#include "views/SimWebViewFactory.h"
#include "views/TorvalineMessageBox.h"

#include <QCoreApplication>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>
#include <QWebFrame>
#include <QWebHistory>
#include <QWebSettings>

namespace {

const char *const LogTag = "TorvalineViewController";
const int HideWebAppViewDelayMs = 0;
const int ReloadDelayMs = 1;
const int ErrorPageDelayMs = 100;
const int MaxHistoryItems = 32767;

TorvalineViewController *gInstance = nullptr;

// A connection that failed (refused, reset, timed out, no host, a proxy
// that failed): nothing came back for the page to show.
bool connectionFailed(int error)
{
    return error > QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied
           && error != QNetworkReply::OperationCanceledError;
}

// Questions of the runtime go into the phone screen while it shows a view.
QMessageBox::StandardButton askInPhoneScreen(const QString &title, const QString &text,
                                             QMessageBox::StandardButtons buttons)
{
    const PopupScreen *screen = PopupScreen::current();
    if (!screen || !screen->currentView())
        return DialogService::message(QMessageBox::NoIcon, nullptr, title, text, buttons);
    TorvalineMessageBox *box = TorvalineMessageBox::create();
    box->setTitle(title);
    box->setText(text);
    box->setStandardButtons(buttons);
    const int answer = box->exec();
    delete box;
    return QMessageBox::StandardButton(answer);
}

} // namespace

TorvalineViewController *TorvalineViewController::instance()
{
    if (!gInstance)
        gInstance = new TorvalineViewController;
    return gInstance;
}

void TorvalineViewController::destroyInstance(bool later)
{
    if (!gInstance)
        return;
    TorvalineViewController *controller = gInstance;
    gInstance = nullptr;
    if (later) {
        controller->disconnect();
        controller->deleteLater();
    } else {
        delete controller;
    }
}

TorvalineViewController::TorvalineViewController()
    : m_linkCheckOverlay(new LinkCheckOverlay(this))
{
    WriteLog(4, LogTag, "constructor...\n");
    ViewControllerInterface::setCurrent(this);
    PopupScreen::setCurrent(this);
    PhonePrompt::setAsker(askInPhoneScreen);
}

TorvalineViewController::~TorvalineViewController()
{
    WriteLog(4, LogTag, "Destructing...\n");
    if (ViewControllerInterface::current() == this)
        PhonePrompt::setAsker(PhonePrompt::Asker());
    releaseViews();
}

void TorvalineViewController::releaseViews()
{
    for (SimWebView *view : {m_webAppView, m_browserView}) {
        if (!view)
            continue;
        // Only this controller's connections: the view's others, such as
        // its scroller's watch on its destruction, must see it go.
        view->disconnect(this);
        view->page()->disconnect(this);
        view->page()->mainFrame()->disconnect(this);
        // A page that has heard of its unload hears of it no more: the
        // engine tells it again as it tears the page down, and then finds
        // no script it may run.
        if (view->page() == m_unloadedPage)
            view->page()->settings()->setAttribute(QWebSettings::JavascriptEnabled, false);
        view->deleteLater();
    }
    m_webAppView = nullptr;
    m_browserView = nullptr;
    m_currentView = nullptr;
    m_scriptedViews.clear();
}

void TorvalineViewController::createView(int mode, int resolution)
{
    releaseViews();
    WriteLog(4, LogTag, "createView...\n");
    m_webAppView = SimWebViewFactory::createWebappView(mode, resolution);
    m_browserView = SimWebViewFactory::createBrowserView(mode, resolution);
    if (!m_webAppView || !m_browserView) {
        WriteLog(1, LogTag, "createView: no views for mode %i\n", mode);
        delete m_webAppView;
        delete m_browserView;
        m_webAppView = nullptr;
        m_browserView = nullptr;
        return;
    }
    m_currentView = m_webAppView;
    m_browserView->hide();
    m_webAppView->page()->setLinkDelegationPolicy(QWebPage::DelegateAllLinks);
    m_browserView->page()->setLinkDelegationPolicy(QWebPage::DelegateAllLinks);
    connectViews();
    WriteLog(4, LogTag, "createView completed...\n");
}

void TorvalineViewController::connectViews()
{
    SimWebView *app = m_webAppView;
    TorvalineWebPage *appPage = app->torvalinePage();
    connect(app, &QWebView::loadStarted, this, &TorvalineViewController::loadStartedWebViewSlot);
    connect(app, &QWebView::loadFinished, this, &TorvalineViewController::loadFinishedWebViewSlot);
    connect(appPage->mainFrame(), &QWebFrame::javaScriptWindowObjectCleared, this,
            &TorvalineViewController::jsWindowObjectClearedSlot);
    connect(appPage, &QWebPage::linkClicked, this, &TorvalineViewController::linkChangedSlot);
    connect(app, &QWebView::linkClicked, this, &TorvalineViewController::setPageLinkClicked);
    connect(app, &QWebView::urlChanged, this, &TorvalineViewController::urlChangedSlot);
    connect(app, &SimWebView::showWebInspector, this, &TorvalineViewController::showWebInspector);
    connect(app, &SimWebView::closeWebApp, this, &TorvalineViewController::closeWebApp);
    connect(appPage, &TorvalineWebPage::navigationTypeFormSubmitRequest, this,
            &TorvalineViewController::onNavigationTypeFormSubmit);
    connect(appPage, &TorvalineWebPage::switchToBrowserView, this, &TorvalineViewController::switchToBrowserViewSlot);
    connect(app, &SimWebView::cancelFileUpload, this, &TorvalineViewController::cancelFileUpload);
    connect(app->page()->networkAccessManager(), &QNetworkAccessManager::finished, this,
            &TorvalineViewController::appPageReplyFinished, Qt::UniqueConnection);

    SimWebView *browser = m_browserView;
    TorvalineWebPage *browserPage = browser->torvalinePage();
    connect(browser, &SimWebView::closeView, this, &TorvalineViewController::closeViewSlot);
    connect(browser, &QWebView::loadStarted, this, &TorvalineViewController::loadStartedBrowserViewSlot);
    connect(browser, &QWebView::loadFinished, this, &TorvalineViewController::loadFinishedBrowserViewSlot);
    connect(browser, &QWebView::loadProgress, this, &TorvalineViewController::setProgressSlot);
    connect(browserPage->mainFrame(), &QWebFrame::javaScriptWindowObjectCleared, this,
            &TorvalineViewController::jsWindowObjectClearedSlot);
    connect(browser, &QWebView::linkClicked, this, &TorvalineViewController::linkChangedSlot);
    connect(browser, &SimWebView::showWebInspector, this, &TorvalineViewController::showWebInspector);
    connect(browser, &SimWebView::closeWebApp, this, &TorvalineViewController::closeWebApp);
    connect(browserPage, &TorvalineWebPage::navigationTypeFormSubmitRequest, this,
            &TorvalineViewController::onNavigationTypeFormSubmit);
    connect(browser, &SimWebView::cancelFileUpload, this, &TorvalineViewController::cancelFileUpload);
}

void TorvalineViewController::setViewParent(QWidget *parent, Qt::WindowFlags flags)
{
    if (m_webAppView)
        m_webAppView->setParent(parent, flags);
    if (m_browserView) {
        m_browserView->setParent(parent, flags);
        m_browserView->hide();
    }
}

void TorvalineViewController::setUrl(const QString &url)
{
    WriteLog(4, LogTag, "setUrl Url=%s\n", url);
    if (!m_currentView)
        return;
    m_currentView->page()->settings()->setAttribute(QWebSettings::LocalContentCanAccessRemoteUrls, true);
    QWebSettings::clearMemoryCaches();
    m_formSubmitted = false;
    m_errorPageShown = false;
    if (m_currentView == m_webAppView)
        m_webAppUrl = QUrl(url);
    m_currentView->load(QUrl(url));
}

void TorvalineViewController::reload()
{
    WriteLog(4, LogTag, "reload\n");
    for (SimWebView *view : {m_webAppView, m_browserView}) {
        if (!view)
            continue;
        QTorvalineEvent event(EventViewReload);
        QCoreApplication::sendEvent(view, &event);
    }
    QTimer::singleShot(ReloadDelayMs, this, &TorvalineViewController::reloadSlot);
}

QWebPage *TorvalineViewController::currentPage() const
{
    return m_webAppView ? m_webAppView->page() : nullptr;
}

SimWebView *TorvalineViewController::browserView() const
{
    return m_browserView;
}

SimWebView *TorvalineViewController::webAppView() const
{
    return m_webAppView;
}

SimWebView *TorvalineViewController::currentSimView() const
{
    return m_currentView;
}

QWidget *TorvalineViewController::currentView() const
{
    return m_currentView;
}

bool TorvalineViewController::isWebAppViewCurrent() const
{
    return m_webAppView && m_currentView && m_currentView == m_webAppView;
}

void TorvalineViewController::executeWindowOnUnload()
{
    if (!m_currentView)
        return;
    QWebPage *page = m_currentView->page();
    // Once per document, however many steps of a request announce the end.
    if (page == m_unloadedPage)
        return;
    // Marked first: a break in the handler lets other requests come meanwhile.
    m_unloadedPage = page;
    dispatchUnload(page->mainFrame(), mayHearUnload(m_currentView));
    WriteLog(4, LogTag, "executeWindowOnUnload \n");
}

bool TorvalineViewController::mayHearUnload(SimWebView *view) const
{
    // The engine makes a frame's window object when a script first runs
    // there or a handler is written on the body, and keeps it for the
    // frame's later documents. Without one nothing hears the unload, and a
    // dispatch to nobody would first build the platform's objects for a
    // page on its way out.
    return m_scriptedViews.contains(view);
}

void TorvalineViewController::dispatchUnload(QWebFrame *frame, bool toFrame)
{
    // The event, not window.onunload alone: the platform keeps the page's
    // preferences from a listener of its own, beside the page's handler.
    if (toFrame)
        frame->evaluateJavaScript(ownPageScript(QStringLiteral("window.dispatchEvent(new Event('unload'));")));
    // A document's frames unload after it. The engine runs none of these once
    // the page's scripts are switched off on its way out.
    // Held weakly: a handler may take a sibling's frame out of the document.
    QList<QPointer<QWebFrame>> children;
    for (QWebFrame *child : frame->childFrames())
        children.append(child);
    for (const QPointer<QWebFrame> &child : children) {
        if (child)
            dispatchUnload(child, true);
    }
}

void TorvalineViewController::setCurrentView(SimWebView *view)
{
    m_currentView = view;
    if (view != m_webAppView) {
        if (m_webAppView)
            QTimer::singleShot(HideWebAppViewDelayMs, m_webAppView, &QWidget::hide);
    } else if (m_browserView) {
        m_browserView->hide();
    }
}

void TorvalineViewController::startFileUpload(QNetworkReply *reply, const QByteArray &body)
{
    if (m_browserView)
        m_browserView->startFileUpload(reply, body);
}

void TorvalineViewController::clearPageLinkClicked()
{
    for (SimWebView *view : {m_webAppView, m_browserView}) {
        if (view)
            view->torvalinePage()->setPageLinkClicked(false);
    }
}

void TorvalineViewController::loadStartedWebViewSlot()
{
    emit loadStarted();
    if (m_currentView)
        m_currentView->installNavigation();
}

void TorvalineViewController::loadStartedBrowserViewSlot()
{
    m_lastError = 0;
    m_errorString.clear();
    emit loadStarted();
    if (auto *browser = qobject_cast<SimBrowserView *>(m_browserView))
        browser->showLoaderForm();
    if (m_currentView)
        m_currentView->installNavigation();
}

void TorvalineViewController::loadFinishedWebViewSlot(bool status)
{
    if (m_lastError != 0) {
        emit loadFinished(false);
        // The browser view's next load start forgets the error; the app's
        // page shows this one whatever loads there meanwhile.
        const int error = m_lastError;
        const QString text = m_errorString;
        QTimer::singleShot(ErrorPageDelayMs, this, [this, error, text] {
            m_lastError = error;
            m_errorString = text;
            showHttpError();
        });
    } else {
        emit loadFinished(status);
        // The app page also finishes loading behind the browser view (an
        // upload reloads it there): its saved login goes into it, not into
        // the browser's page.
        if (m_webAppView)
            m_webAppView->pageLoadFinished();
    }
    clearPageLinkClicked();
}

void TorvalineViewController::loadFinishedBrowserViewSlot(bool status)
{
    if (m_lastError != 0) {
        emit loadFinished(false);
        QTimer::singleShot(ErrorPageDelayMs, this, [this] { showHttpError(); });
    } else {
        emit loadFinished(status);
        if (auto *browser = qobject_cast<SimBrowserView *>(m_browserView))
            browser->showNavigationButtons();
        if (m_currentView)
            m_currentView->pageLoadFinished();
    }
    clearPageLinkClicked();
}

void TorvalineViewController::jsWindowObjectClearedSlot()
{
    // The objects go to the page whose window was cleared, current or not:
    // the app page is reloaded behind the browser view after an upload.
    // Only the main frame's clearing counts: a frame the page adds must not
    // rebuild the objects the page holds and has set values on.
    SimWebView *view = viewShowing(qobject_cast<QWebFrame *>(sender()));
    if (!view)
        return;
    m_scriptedViews.insert(view);
    // Another document: its unload is still to come.
    if (view->page() == m_unloadedPage)
        m_unloadedPage = nullptr;
    view->injectApis();
}

SimWebView *TorvalineViewController::viewShowing(const QWebFrame *frame) const
{
    const QWebPage *page = frame ? frame->page() : nullptr;
    if (!page)
        return nullptr;
    for (SimWebView *view : {m_webAppView, m_browserView}) {
        if (view && view->page() == page)
            return view;
    }
    return nullptr;
}

void TorvalineViewController::setProgressSlot(int percent)
{
    if (auto *browser = qobject_cast<SimBrowserView *>(m_browserView))
        browser->setProgress(percent);
}

void TorvalineViewController::urlChangedSlot(const QUrl &)
{
}

void TorvalineViewController::setPageLinkClicked(const QUrl &)
{
    if (m_currentView)
        m_currentView->torvalinePage()->setPageLinkClicked(true);
}

void TorvalineViewController::onNavigationTypeFormSubmit(const QNetworkRequest &, const QString &)
{
    m_formSubmitted = true;
}

void TorvalineViewController::switchToBrowserViewSlot(const QUrl &url)
{
    linkChangedSlot(url);
}

void TorvalineViewController::showHttpError(const QString &)
{
    if (m_currentView)
        m_currentView->setHtml(errorPageHtml(m_errorString, QNetworkReply::NetworkError(m_lastError)), QUrl());
    m_lastError = 0;
    m_errorString.clear();
    m_errorPageShown = true;
}

void TorvalineViewController::returnToWebAppView()
{
    setCurrentView(m_webAppView);
    m_browserView->hide();
    m_webAppView->show();
    emit viewChanged(m_webAppView);
}

void TorvalineViewController::reloadSlot()
{
    if (!m_currentView)
        return;
    m_currentView->closeOpenPopups();
    if (m_currentView == m_browserView) {
        m_browserView->hide();
        setCurrentView(m_webAppView);
        m_formSubmitted = false;
        m_browserView->hide();
        m_webAppView->reload();
        m_webAppView->show();
        emit viewChanged(m_webAppView);
        return;
    }
    if (m_errorPageShown) {
        m_lastError = 0;
        m_errorPageShown = false;
        m_webAppView->load(m_webAppUrl);
    }
    m_webAppView->reload();
}

void TorvalineViewController::closeViewSlot()
{
    if (m_currentView && m_currentView == m_browserView)
        returnToWebAppView();
}

void TorvalineViewController::cancelFileUpload()
{
    if (!m_currentView || m_currentView != m_browserView)
        return;
    if (m_browserView->history()->canGoBack())
        m_browserView->back();
    else
        returnToWebAppView();
}

void TorvalineViewController::clearBrowserHistory()
{
    QWebHistory *history = m_browserView->history();
    history->setMaximumItemCount(0);
    history->clear();
    history->setMaximumItemCount(MaxHistoryItems);
}

void TorvalineViewController::makeRequestFromBrowserView(const QNetworkRequest &request,
                                                         QNetworkAccessManager::Operation operation,
                                                         const QByteArray &body)
{
    if (!m_browserView || !m_webAppView)
        return;
    setCurrentView(m_browserView);
    clearBrowserHistory();
    m_browserView->load(request, operation, body);
    m_browserView->show();
    m_webAppView->reload();
    emit viewChanged(m_browserView);
}

void TorvalineViewController::openInBrowserView(const QUrl &url)
{
    if (!m_browserView)
        return;
    if (m_currentView == m_webAppView) {
        setCurrentView(m_browserView);
        clearBrowserHistory();
        m_browserView->setUrl(url);
        m_browserView->show();
        emit viewChanged(m_browserView);
    } else {
        m_browserView->setUrl(url);
    }
}

void TorvalineViewController::linkChangedSlot(const QUrl &url)
{
    const QString text = url.toString();
    WriteLog(4, LogTag, "linkChangedSlot  url=%s\n", text);
    if (!m_currentView)
        return;
    switch (classifyLink(url)) {
    case LinkRoute::VideoPlayer:
        m_currentView->openVideoPlayer();
        break;
    case LinkRoute::DialogBox:
        m_currentView->callShowDialogBox(text);
        break;
    case LinkRoute::CheckWithServer: {
        auto *job = new LinkCheckJob(VeskNetworkAccessManager::instance(), url, this);
        connect(job, &LinkCheckJob::finished, this, &TorvalineViewController::headRequestFinishedSlot);
        m_linkCheckOverlay->showOver(m_currentView, url);
        job->start();
        break;
    }
    case LinkRoute::SameView:
        // Another file of the app: it opens where the link was. The click
        // that led here is used up, so the page does not hand this load on
        // to the browser view.
        m_currentView->torvalinePage()->setPageLinkClicked(false);
        m_currentView->load(url);
        break;
    case LinkRoute::Ignore:
        break;
    case LinkRoute::BrowserView:
        openInBrowserView(url);
        break;
    }
}

void TorvalineViewController::headRequestFinishedSlot()
{
    auto *job = qobject_cast<LinkCheckJob *>(sender());
    if (!job)
        return;
    m_linkCheckOverlay->hide();
    m_lastError = job->error();
    switch (job->outcome()) {
    case LinkCheckJob::Failed:
        // The browser view's load start forgets earlier errors, so the error
        // is recorded once that load has begun; its end shows the error page.
        openInBrowserView(job->url());
        httpResponseFinishedSlot(job->reply());
        // A server that refused HEAD and then the GET as well gave its
        // reason: the error page tells it, whatever the answer's body.
        if (job->askedWithGet()) {
            m_lastError = job->error();
            m_errorString = job->reply()->errorString();
        }
        break;
    case LinkCheckJob::Download:
        m_currentView->promptDownload(QNetworkRequest(job->url()), job->fileName());
        break;
    case LinkCheckJob::ShowPage:
        openInBrowserView(job->url());
        break;
    case LinkCheckJob::NoAction:
        break;
    }
    job->deleteLater();
}

void TorvalineViewController::appPageReplyFinished(QNetworkReply *reply)
{
    // The app's own page, as setUrl asked for it: when the server cannot be
    // reached nothing comes to show, so the load's end puts the error page in
    // its place, as for a link that cannot be followed.
    if (!m_webAppView || m_currentView != m_webAppView || !connectionFailed(reply->error())
        || reply->request().originatingObject() != m_webAppView->page()->mainFrame()
        || !reply->url().matches(m_webAppUrl, QUrl::RemoveFragment | QUrl::StripTrailingSlash))
        return;
    m_lastError = reply->error();
    m_errorString = reply->errorString();
    WriteLog(1, LogTag, "The app's page %s cannot be loaded: %s\n", reply->url().toString(), m_errorString);
}

void TorvalineViewController::httpResponseFinishedSlot(QNetworkReply *reply)
{
    m_lastError = reply->error();
    m_errorString = reply->errorString();
    reply->readAll();
    if (m_lastError != 0)
        WriteLog(4, LogTag, "httpResponseFinishedSlot ErrorCode=%i ,ErrorMessage=%s \n", m_lastError, m_errorString);
    // A connection that failed or a missing page gets the error page; an
    // answer the server gave to the HEAD request alone leaves the page's own
    // load to tell.
    if (!connectionFailed(m_lastError) && m_lastError != QNetworkReply::ContentNotFoundError) {
        m_lastError = 0;
        m_errorString.clear();
    }
}
