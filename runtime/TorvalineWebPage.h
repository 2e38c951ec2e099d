#pragma once

#include <QNetworkRequest>
#include <QString>
#include <QUrl>
#include <QWebPage>

class PhoneScreenScript;

// The page of every page view of the phone screen: gives WebKit the phone's
// user agent, sends navigations that leave the web app to the browser view,
// shows script dialogs in the phone's message box and lets a file input take
// a file copied into the upload folder.
class TorvalineWebPage : public QWebPage
{
    Q_OBJECT

public:
    // phoneMode and resolution are the codes of the view's device.
    TorvalineWebPage(int phoneMode, int resolution);
    ~TorvalineWebPage() override;

    // The user agent of a device: its row and the first line of ":/resources/VERSION".
    static QString userAgentFor(int phoneMode, int resolution);

    int phoneMode() const;
    // What the page's scripts see of the phone's screen, and its turns.
    PhoneScreenScript *screenScript() const { return m_screenScript; }
    int resolution() const;
    QUrl currentUrl() const;
    QString chosenUploadFile() const;
    // Set when the user clicks in the page; the page's next script
    // navigation to another address goes to the browser view.
    bool pageLinkClicked() const;
    void setPageLinkClicked(bool clicked);

    bool extension(Extension extension, const ExtensionOption *option = nullptr,
                   ExtensionReturn *output = nullptr) override;

signals:
    void switchToBrowserView(const QUrl &url);
    void loadingUrl(const QUrl &url);
    void formSubmittedforUpload(const QNetworkRequest &request, const QString &text);
    void navigationTypeFormSubmitRequest(const QNetworkRequest &request, const QString &text);
    void LinkClicked(const QUrl &url);

protected:
    bool acceptNavigationRequest(QWebFrame *frame, const QNetworkRequest &request, NavigationType type) override;
    QString chooseFile(QWebFrame *parentFrame, const QString &suggestedFile) override;
    void javaScriptAlert(QWebFrame *frame, const QString &message) override;
    bool javaScriptConfirm(QWebFrame *frame, const QString &message) override;
    bool javaScriptPrompt(QWebFrame *frame, const QString &message, const QString &defaultValue,
                          QString *result) override;
    QString userAgentForUrl(const QUrl &url) const override;

private:
    // The address the web app starts from, which script navigations may revisit.
    static QUrl webAppAddress();
    QString copyForUpload(const QString &chosenPath) const;

    int m_phoneMode;
    int m_resolution;
    PhoneScreenScript *m_screenScript;
    QUrl m_currentUrl;
    QString m_chosenUploadFile;
    bool m_pageLinkClicked = false;
};
