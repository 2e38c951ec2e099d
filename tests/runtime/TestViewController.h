#pragma once

#include "runtime/ViewControllerInterface.h"

#include <QList>
#include <QNetworkReply>
#include <QPointer>
#include <QWebFrame>
#include <QWebPage>

// Stands in for the phone screen's view controller: it says which view is
// shown, loads what the manager hands to the browser view into a real page,
// and keeps what it was handed so tests can look at it.
class TestViewController : public ViewControllerInterface
{
public:
    explicit TestViewController(QWebPage *browserPage = nullptr)
        : m_browserPage(browserPage)
    {
        setCurrent(this);
    }

    struct BrowserLoad
    {
        QNetworkRequest request;
        QNetworkAccessManager::Operation operation;
        QByteArray body;
    };
    struct Upload
    {
        QPointer<QNetworkReply> reply;
        QByteArray body;
    };

    bool webAppViewCurrent = true;
    QList<BrowserLoad> browserLoads;
    QList<Upload> uploads;

    bool isWebAppViewCurrent() const override { return webAppViewCurrent; }

    void makeRequestFromBrowserView(const QNetworkRequest &request, QNetworkAccessManager::Operation operation,
                                    const QByteArray &body) override
    {
        browserLoads.append({request, operation, body});
        if (m_browserPage)
            m_browserPage->mainFrame()->load(request, operation, body);
    }

    void startFileUpload(QNetworkReply *reply, const QByteArray &body) override
    {
        uploads.append({reply, body});
    }

private:
    QWebPage *m_browserPage;
};
