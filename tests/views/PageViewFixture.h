#pragma once

#include "core/WebAppManager.h"
#include "views/PopupScreen.h"

#include <QSignalSpy>
#include <QTest>
#include <QWebElement>
#include <QWebFrame>
#include <QWebView>

// The current web app of a page-view test and a phone screen whose current
// view is the one under test, so popups attach to it.
class PageViewScreen : public PopupScreen
{
public:
    PageViewScreen(const QString &resolution, const QString &touchType)
    {
        m_webApp.setResolution(resolution);
        m_webApp.setTouchType(touchType);
        setCurrent(this);
    }

    QWidget *currentView() const override { return m_view; }
    void setView(QWidget *view) { m_view = view; }
    WebAppManager &webApp() { return m_webApp; }

private:
    WebAppManager m_webApp;
    QWidget *m_view = nullptr;
};

// Loads markup into a view and waits for the load to end.
inline bool loadHtml(QWebView *view, const QString &html, const QUrl &baseUrl = QUrl())
{
    QSignalSpy finished(view, &QWebView::loadFinished);
    view->setHtml(html, baseUrl);
    return finished.count() > 0 || finished.wait(5000);
}

// The centre of a page element in view coordinates.
inline QPoint centreOf(QWebView *view, const QString &selector)
{
    const QWebElement element = view->page()->mainFrame()->findFirstElement(selector);
    return element.geometry().center() - view->page()->mainFrame()->scrollPosition();
}
