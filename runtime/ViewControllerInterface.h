#pragma once

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QNetworkRequest>

class QNetworkReply;

// What the runtime asks of the view controller of the phone screen, which
// lives in the views layer above it. The controller implements this and is
// registered while it lives; the phone screen rebuilds it on every open.
class ViewControllerInterface
{
public:
    virtual ~ViewControllerInterface();

    // The controller of the phone screen now; nullptr while there is none.
    static ViewControllerInterface *current();
    static void setCurrent(ViewControllerInterface *controller);

    // True when the web-app view, not the browser view, is shown.
    virtual bool isWebAppViewCurrent() const = 0;
    // Loads the request with this body in the browser view and shows it.
    virtual void makeRequestFromBrowserView(const QNetworkRequest &request,
                                            QNetworkAccessManager::Operation operation,
                                            const QByteArray &body) = 0;
    // Hands an upload that the browser view sent to its progress display.
    virtual void startFileUpload(QNetworkReply *reply, const QByteArray &body) = 0;
};
