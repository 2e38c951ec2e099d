#pragma once

#include "views/EditableField.h"

#include <QList>
#include <QNetworkRequest>
#include <QPointer>
#include <QSslError>
#include <QString>
#include <QStringList>
#include <QWebElement>
#include <QWebView>

class OptionsWindow;
class QAction;
class QMenu;
class QNetworkReply;
class QtScroller;
class TextEntryWindow;
class TorvalineUploadProgressBar;
class TorvalineWebPage;

// The base of every page view drawn inside the phone screen. It owns what
// all views share: phone-key and mouse handling, the hit test that edits a
// clicked form field in the text-entry window and writes the text back, the
// reduced context menu, the download prompt, the upload progress popup and
// the video player. The variants per phone mode fill in the virtual
// operations, which the view controller calls at the page's load events.
class SimWebView : public QWebView
{
    Q_OBJECT

public:
    // mode is the phone mode and resolution the screen code of the device.
    SimWebView(int mode, int resolution, QWidget *parent);
    ~SimWebView() override;

    // Acts on a phone key; true when the key was handled.
    virtual bool handleSkinKey(int keyCode, const QString &text, bool autoRepeat);
    // Gives the page the objects it is entitled to.
    virtual void injectApis();
    // Sets up scrolling and input translation when a page starts loading.
    virtual void installNavigation();
    virtual void pageLoadFinished();
    // Shows the text-entry window for a field of this kind and value.
    virtual bool openTextEntryWindow(QString *tagName, QString *text) = 0;
    virtual void updateCursor(QEvent *event);
    virtual void resizeVideoPlayer();
    virtual void showDialogBox(const QString &text);

    void openVideoPlayer();
    void callShowDialogBox(const QString &text);
    // Closes the first of the view's open windows, for a reload.
    void closeOpenPopups();
    void promptDownload(const QNetworkRequest &request, const QString &fileName);
    // Shows the progress of an upload the browser view sends; body is what
    // the form posts.
    void startFileUpload(QNetworkReply *reply, const QByteArray &body);

    TorvalineWebPage *torvalinePage() const { return m_page; }
    int viewMode() const { return m_viewMode; }
    TextEntryWindow *textEntryWindow() const { return m_textEntryWindow; }
    QtScroller *scroller() const { return m_scroller; }

    // The name under which a multipart form body sends its file; "" without one.
    static QString uploadFileName(const QByteArray &body);
    // The view whose page is handling an event now (a click, a key), so
    // that what the engine opens for it knows its view; null outside.
    static SimWebView *viewInEvent();

signals:
    void closeView();
    void showWebInspector();
    void closeWebApp();
    void cancelFileUpload();

public slots:
    void getEnteredTextFromEntryWindow();
    void cancelTextEnter();
    void showInspect(bool bTrigger);
    void closeVideoPlayerSlot();
    void closeProgressBarSlot();
    void ProgressStatusSlot(qint64 bytesSent, qint64 bytesTotal);
    void uploadFinished();
    void downloadRequested(const QNetworkRequest &request, const QString &fullFilePath);
    void sslErrorHandler(QNetworkReply *qnr, const QList<QSslError> &errlist);

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    // Before a reload: the page comes back at the top, and the scroller with it.
    void scrollToOrigin();

    TextEntryWindow *m_textEntryWindow = nullptr;
    OptionsWindow *m_optionsWindow = nullptr;
    // The video player panel, from its module (VideoPlayerModule).
    QWidget *m_videoPlayer = nullptr;
    // The popup sits on whichever view was current when it came up.
    QPointer<TorvalineUploadProgressBar> m_uploadProgressBar;
    QAction *m_pageInspectAction = nullptr;
    QAction *m_inspectAction = nullptr;
    QtScroller *m_scroller = nullptr;
    // The field last hit by a click, which the text-entry window edits.
    EditableField m_field;
    QString m_tagName;
    QString m_enteredText;
    TorvalineWebPage *m_page = nullptr;
    int m_viewMode;
    QPointer<QNetworkReply> m_uploadReply;
    // The upload folder's copies of the files the running upload sends.
    QStringList m_uploadCopies;

private:
    void stopFling();
    void logLoadFinished(bool ok);
    // Finds the form field under a click and readies the text-entry window.
    bool hitTestFormField(QMouseEvent *event);
    QPoint documentPoint(const QMouseEvent *event) const;
    void makeTextEntryWindowReady();
    void whitenCurrentElement();
    void releaseUploadReply();
    void keepContextMenuActions(QMenu *menu);
};
