#pragma once

#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;

// Asks a web server with HEAD requests, following its redirects, whether a
// clicked link is a page to show or a file to download. One job per link;
// it ends with finished(), once.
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
    QNetworkReply::NetworkError error() const;
    // The last answer, kept until the job is deleted.
    QNetworkReply *reply() const { return m_reply; }

signals:
    void finished();

private:
    void send(const QUrl &url);
    void answered();
    void finish(Outcome outcome);
    void dropReply();

    QNetworkAccessManager *m_manager;
    QUrl m_url;
    int m_redirects = 0;
    QPointer<QNetworkReply> m_reply;
    Outcome m_outcome = NoAction;
    QString m_fileName;
};
