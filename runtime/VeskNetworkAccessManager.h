#pragma once

#include <QNetworkAccessManager>

class QIODevice;
class ViewControllerInterface;

// The one network access manager of the phone screen's pages, the view
// controller's probes and the downloads. It makes the traffic look like the
// phone's: the proxy of the settings, the platform's request headers, the
// offer to save a submitted login, and uploads that the browser view shows.
// It keeps the pages to the open app's own files: any other local file is
// refused, whatever road the page takes to it. The simulator's own servers
// are refused as well, without the thread ever waiting for a name's lookup.
// The settings window connects its proxychanged() signal to applyProxy().
class VeskNetworkAccessManager : public QNetworkAccessManager
{
    Q_OBJECT

public:
    enum RequestOption {
        NO_OPTION = 0,
        REQUEST_ANALYTICS_TIMEZONE = 1,
        REQUEST_ANALYTICS_MNC = 2
    };
    Q_ENUM(RequestOption)

    // Raw header that marks an upload the simulator sent again through the browser view.
    static constexpr const char *UploadMarkerHeader = "simulator_file_upload";
    static constexpr const char *UploadMarkerValue = "1010";

    // The manager, created on first use.
    static VeskNetworkAccessManager *instance();
    ~VeskNetworkAccessManager() override;

    // The phone frame sets REQUEST_ANALYTICS_TIMEZONE when it reloads the page
    // or applies a device profile; every request clears the set again.
    quint32 requestOptions() const;
    void setRequestOptions(quint32 options);

public slots:
    void applyProxy();

protected:
    QNetworkReply *createRequest(Operation operation, const QNetworkRequest &request,
                                 QIODevice *outgoingData = nullptr) override;

private:
    VeskNetworkAccessManager();

    // The request of a page or of the program, once it is known to go
    // neither to a file that is not the open app's nor to the program's
    // own servers: decorated, watched for a login, or taken over as an upload.
    QNetworkReply *passOn(Operation operation, const QNetworkRequest &request, QIODevice *outgoingData);
    void decorate(QNetworkRequest &request);
    void processPasswordManagerSubmission(Operation operation, const QNetworkRequest &request,
                                          QIODevice *outgoingData);
    void askSavePassword(const QString &username, const QString &password);
    // Hands a page's multipart form to the browser view and ends the page's own request.
    QNetworkReply *takeOverUpload(ViewControllerInterface *controller, Operation operation,
                                  const QNetworkRequest &request, QIODevice *outgoingData);

    quint32 m_requestOptions = NO_OPTION;
};
