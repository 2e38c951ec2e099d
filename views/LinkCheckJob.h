#pragma once

#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;

// Asks a web server with HEAD requests, following its redirects, whether a
// clicked link is a page to show or a file to download. A server that
// refuses HEAD (405, 501) is asked with a GET instead, whose headers decide
// and whose body is not read. One job per link; it ends with finished(), once.
class LinkCheckJob : public QObject
{
    Q_OBJECT

public:
    enum Outcome {
        ShowPage,  // the page opens in the browser view
        Download,  // the user is asked to download the file
        Failed,    // the request failed; the browser view shows why
        NoAction   // a disposition without a name on a page, or too many redirects
    };

    // The most redirects followed one after the other for one link.
    static constexpr int MaxRedirects = 20;

    LinkCheckJob(QNetworkAccessManager *manager, const QUrl &url, QObject *parent = nullptr);
    ~LinkCheckJob() override;

    void start();

    // Valid once finished() was emitted.
    Outcome outcome() const { return m_outcome; }
    // The address the outcome is about: the link, or its last redirect target.
    QUrl url() const { return m_url; }
    // The file name a Download proposes, kept to a plain name; "" leaves
    // the name to the address.
    QString fileName() const { return m_fileName; }
    // The error of the answer that decided; valid once finished() was emitted.
    QNetworkReply::NetworkError error() const;
    // The last answer, kept until the job is deleted.
    QNetworkReply *reply() const { return m_reply; }
    // Whether the server refused HEAD and a GET was asked in its place: a
    // failure then is the server's answer to the GET the page would send.
    bool askedWithGet() const { return m_askedWithGet; }

signals:
    void finished();

private:
    void send(const QUrl &url);
    void sendGet();
    // Decides on the answer's headers: finishes, or asks again.
    void decide();
    void answered();
    void getHeadersArrived();
    void finish(Outcome outcome);
    void dropReply();

    QNetworkAccessManager *m_manager;
    QUrl m_url;
    int m_redirects = 0;
    QPointer<QNetworkReply> m_reply;
    Outcome m_outcome = NoAction;
    QString m_fileName;
    bool m_askedWithGet = false;
    QNetworkReply::NetworkError m_error = QNetworkReply::NoError;
};
