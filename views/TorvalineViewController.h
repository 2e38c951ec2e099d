#pragma once

#include "runtime/ViewControllerInterface.h"
#include "views/PopupScreen.h"

#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QUrl>

class QNetworkReply;
class QWebFrame;
class QWebPage;
class SimWebView;

// Owns the two page views of the phone screen, the web-app view and the
// in-app browser view, and decides which one is shown. It starts loads,
// relays the views' load events to their operations, sorts clicked links
// by scheme and asks web servers with a HEAD request whether a link is a
// page to show or a file to download. The phone screen rebuilds it on
// every web-app open.
class LinkCheckOverlay;

class TorvalineViewController : public QObject, public ViewControllerInterface, public PopupScreen
{
    Q_OBJECT

public:
    static TorvalineViewController *instance();
    // With `later` the controller is disconnected and deleted from the event loop.
    static void destroyInstance(bool later);

    ~TorvalineViewController() override;

    void createView(int mode, int resolution);
    void setViewParent(QWidget *parent, Qt::WindowFlags flags);
    void setUrl(const QString &url);
    void reload();
    // The web-app view's page, whichever view is shown.
    QWebPage *currentPage() const;
    SimWebView *browserView() const;
    SimWebView *webAppView() const;
    SimWebView *currentSimView() const;
    void executeWindowOnUnload();
    void setCurrentView(SimWebView *view);

    bool isWebAppViewCurrent() const override;
    void startFileUpload(QNetworkReply *reply, const QByteArray &body) override;
    QWidget *currentView() const override;

signals:
    void loadStarted();
    void loadFinished(bool status);
    void viewChanged(QWidget *view);
    void showWebInspector();
    void closeWebApp();

public slots:
    void reloadSlot();
    void loadStartedWebViewSlot();
    void loadFinishedWebViewSlot(bool status);
    void jsWindowObjectClearedSlot();
    void linkChangedSlot(const QUrl &url);
    void urlChangedSlot(const QUrl &url);
    void closeViewSlot();
    void loadStartedBrowserViewSlot();
    void loadFinishedBrowserViewSlot(bool status);
    void setProgressSlot(int percent);
    void onNavigationTypeFormSubmit(const QNetworkRequest &request, const QString &str);
    void httpResponseFinishedSlot(QNetworkReply *reply);
    void showHttpError(const QString &errorStr = QString());
    void switchToBrowserViewSlot(const QUrl &url);
    void headRequestFinishedSlot();
    void setPageLinkClicked(const QUrl &url);
    void makeRequestFromBrowserView(const QNetworkRequest &request,
                                    QNetworkAccessManager::Operation operation = QNetworkAccessManager::GetOperation,
                                    const QByteArray &body = QByteArray()) override;
    void cancelFileUpload();

private:
    // Runs the unload of the frame's document, unless toFrame is false, and
    // of its frames'.
    static void dispatchUnload(QWebFrame *frame, bool toFrame);
    bool mayHearUnload(SimWebView *view) const;
    TorvalineViewController();

    // Records why the web-app view's own page could not be loaded.
    void appPageReplyFinished(QNetworkReply *reply);
    void releaseViews();
    void connectViews();
    void openInBrowserView(const QUrl &url);
    void returnToWebAppView();
    void clearBrowserHistory();
    void clearPageLinkClicked();
    // The view whose page holds the frame; null for a frame of neither.
    SimWebView *viewShowing(const QWebFrame *frame) const;

    SimWebView *m_webAppView = nullptr;
    SimWebView *m_browserView = nullptr;
    SimWebView *m_currentView = nullptr;
    bool m_formSubmitted = false;
    bool m_errorPageShown = false;
    QUrl m_webAppUrl;
    int m_lastError = 0;
    QString m_errorString;
    // Shown while a clicked web link is asked about.
    LinkCheckOverlay *m_linkCheckOverlay;
    // The page whose shown document has had its unload handlers run.
    QPointer<QWebPage> m_unloadedPage;
    // The views whose main frame has a window object: a script ran there.
    QSet<SimWebView *> m_scriptedViews;
};
