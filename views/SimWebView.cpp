/*
 * Turns the mouse, key, load and upload events of one page into actions on the view's windows.
 * event() does its own work first, lets the variant's updateCursor() see the event, then hands it
 * to the engine. A left click on a field goes through hitTestFormField(), which stores the field
 * in m_field, and the text-entry window's signals later act on that stored field. An upload begins
 * in startFileUpload() and ends in releaseUploadReply(), reached from uploadFinished() or
 * closeProgressBarSlot(). Variants set m_scroller, so code here must allow for null.
 */
#include "views/SimWebView.h"

#include "core/FileHelpers.h"
#include "core/KeyboardLauncher.h"
#include "core/Log.h"
#include "device/PhoneKeys.h"
#include "device/QDeviceSkinEvent.h"
#include "device/QtScroller.h"
#include "runtime/TorvalineWebPage.h"
#include "runtime/UploadLimit.h"
#include "runtime/VeskNetworkAccessManager.h"
#include "runtime/InstallCleanup.h"
#include "views/DownloadManager.h"
#include "views/OptionsWindow.h"
#include "views/SelectListPlugin.h"
#include "views/TextEntryWindow.h"
#include "views/TorvalineMessageBox.h"
#include "views/TorvalineUploadProgressBar.h"
#include "views/VideoPlayerModule.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QMouseEvent>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QTimer>
#include <QWebFrame>

namespace {

const char *const LogTag = "SimWebView";
// Short uploads end before the popup would come up, so it never flashes.
const int UploadPopupDelayMs = 100;

// The innermost view now handling an event, not owned. Widget events run on one thread, so no lock
// is needed.
SimWebView *gViewInEvent = nullptr;

// Marks the view as handling an event for as long as the engine does.
class ViewInEvent
{
public:
    explicit ViewInEvent(SimWebView *view)
        : m_previous(gViewInEvent)
    {
        // Saving the previous view makes nesting work: if view A's event leads to one for view B,
        // the pointer goes null, A, B, A, null.
        gViewInEvent = view;
    }
    ~ViewInEvent() { gViewInEvent = m_previous; }
    // A copy would restore the pointer a second time when destroyed, perhaps while the engine is
    // still at work.
    ViewInEvent(const ViewInEvent &) = delete;
    ViewInEvent &operator=(const ViewInEvent &) = delete;

private:
    SimWebView *m_previous;
};

bool isReleasedKeyboardKey(const QEvent *event)
{
    if (int(event->type()) != EventSkinKeyRelease)
        return false;
    // The type is only a number, so the cast checks the class as well; an event of another class
    // gives null and counts as no match.
    const auto *skinEvent = dynamic_cast<const QDeviceSkinEvent *>(event);
    return skinEvent && skinEvent->keyCode() == PhoneKeyKeyboard && !skinEvent->isAutoRepeat();
}

} // namespace

SimWebView::SimWebView(int mode, int resolution, QWidget *parent)
    : QWebView(parent)
    , m_viewMode(mode)
{
    WriteLog(4, LogTag, "Constructing ..\n");
    SelectListPlugin::install();
    m_page = new TorvalineWebPage(mode, resolution);
    m_page->setParent(this);
    setPage(m_page);
    // The manager is one instance shared by the views, and the page needs it before its first
    // request.
    m_page->setNetworkAccessManager(VeskNetworkAccessManager::instance());
    connect(VeskNetworkAccessManager::instance(), &QNetworkAccessManager::sslErrors, this,
            &SimWebView::sslErrorHandler);
    m_inspectAction = new QAction(tr("Inspect "), this);
    connect(m_inspectAction, &QAction::triggered, this, &SimWebView::showInspect);
    // Queued, so the scroller is stopped from the event loop and not in the midst of the engine's
    // load start.
    connect(m_page->mainFrame(), &QWebFrame::loadStarted, this, &SimWebView::stopFling, Qt::QueuedConnection);
    // Queued, so the line follows everything the load's end sets off: scripts,
    // tools and users wait for it to know the page is ready.
    connect(this, &QWebView::loadFinished, this, &SimWebView::logLoadFinished, Qt::QueuedConnection);
    WriteLog(4, LogTag, "Construction complete \n");
}

SimWebView::~SimWebView()
{
    WriteLog(4, LogTag, "Destructing... \n");
    disconnect(VeskNetworkAccessManager::instance(), &QNetworkAccessManager::sslErrors, this,
               &SimWebView::sslErrorHandler);
    m_inspectAction->disconnect();
    m_inspectAction->deleteLater();
    // makeTextEntryWindowReady() creates this window without a parent, so the view has to free it.
    // Deleting null is harmless if no window was made.
    delete m_textEntryWindow;
    // Without a phone screen to sit on, the popup has no parent to free it.
    if (m_uploadProgressBar && !m_uploadProgressBar->parent())
        delete m_uploadProgressBar;
    WriteLog(4, LogTag, "Destructing complete \n");
}

// The cleanup runs whatever ok says, so a page that failed to load does not hold it back.
void SimWebView::logLoadFinished(bool ok)
{
    WriteLog(3, LogTag, "Page loaded: %s %s\n", ok ? "ok" : "failed", url().toString());
    // What the install of this page leaves to do (deleting the install it
    // replaced, writing its record) runs now, not while the page loads.
    InstallCleanup::afterPageLoaded();
}

bool SimWebView::handleSkinKey(int keyCode, const QString &, bool autoRepeat)
{
    // Auto-repeats are refused, so holding the key down launches the keyboard once.
    if (keyCode == PhoneKeyKeyboard && !autoRepeat) {
        launchOnScreenKeyboard();
        return true;
    }
    return false;
}

void SimWebView::injectApis()
{
}

void SimWebView::installNavigation()
{
}

void SimWebView::pageLoadFinished()
{
    if (m_scroller)
        m_scroller->syncToWebViewScrollPosition();
}

void SimWebView::updateCursor(QEvent *)
{
}

void SimWebView::resizeVideoPlayer()
{
}

void SimWebView::showDialogBox(const QString &)
{
}

void SimWebView::sslErrorHandler(QNetworkReply *qnr, const QList<QSslError> &)
{
    if (qnr)
        qnr->ignoreSslErrors();
}

// Stands in for the page's own Inspect entry, which keepContextMenuActions() takes out of the menu
// and stores. That pointer stays null until a context menu with such an entry has been opened.
void SimWebView::showInspect(bool)
{
    emit showWebInspector();
    if (m_pageInspectAction)
        m_pageInspectAction->trigger();
}

void SimWebView::closeVideoPlayerSlot()
{
    if (m_videoPlayer)
        m_videoPlayer->hide();
}

// The panel is created on first use and then kept, hidden between videos. If the module gives no
// panel, nothing is shown and the next call tries again.
void SimWebView::openVideoPlayer()
{
    if (!m_videoPlayer) {
        m_videoPlayer = VideoPlayerModule::createPlayer();
        if (!m_videoPlayer)
            return;
        // Without this, mouse events the panel ignores would pass to the view beneath and act as
        // clicks on the page.
        m_videoPlayer->setAttribute(Qt::WA_NoMousePropagation);
        // Named: the panel's class is the module's own.
        connect(m_videoPlayer, SIGNAL(closeVideoPlayer()), this, SLOT(closeVideoPlayerSlot()));
        // Giving a widget a new parent hides it, hence the showNormal() that follows.
        m_videoPlayer->setParent(this);
        m_videoPlayer->showNormal();
    }
    // The view may have changed size while the panel was hidden.
    resizeVideoPlayer();
    VideoPlayerModule::show(m_videoPlayer);
}

void SimWebView::callShowDialogBox(const QString &text)
{
    showDialogBox(text);
}

// The chain closes one window per call. With text entry open over the player, the text entry is
// cancelled and the player stays.
void SimWebView::closeOpenPopups()
{
    if (m_textEntryWindow && m_textEntryWindow->isVisible()) {
        m_textEntryWindow->onCancelClicked();
    } else if (m_videoPlayer && m_videoPlayer->isVisible()) {
        VideoPlayerModule::closePlayer(m_videoPlayer);
    } else if (m_uploadProgressBar && m_uploadProgressBar->isVisible()) {
        m_uploadProgressBar->closeDownloadProgressBar();
    } else if (m_optionsWindow && m_optionsWindow->isVisible()) {
        m_optionsWindow->hideAccessLocationPage();
        m_optionsWindow->detach();
    }
}

bool SimWebView::event(QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        auto *mouseEvent = static_cast<QMouseEvent *>(event);
        if (mouseEvent->button() == Qt::LeftButton) {
            // The engine follows a link while it handles this release, so the flag has to be set
            // before QWebView::event() is called below.
            m_page->setPageLinkClicked(true);
            if (hitTestFormField(mouseEvent))
                openTextEntryWindow(&m_tagName, &m_enteredText);
        }
    } else if (int(event->type()) == EventViewReload) {
        // There is no return here: the reload event still goes on to the engine once the popups
        // and scroll position are dealt with.
        closeOpenPopups();
        scrollToOrigin();
    } else if (isReleasedKeyboardKey(event)) {
        launchOnScreenKeyboard();
        // The key is used up here, so neither updateCursor() nor the engine sees it.
        return true;
    }
    updateCursor(event);
    // Has to be a named local: it lives until the engine's call in the return statement is done,
    // which keeps viewInEvent() valid for whatever the engine opens meanwhile.
    const ViewInEvent handling(this);
    return QWebView::event(event);
}

SimWebView *SimWebView::viewInEvent()
{
    return gViewInEvent;
}

void SimWebView::stopFling()
{
    // A fling over the page that is going away must not carry on over the
    // next one: its first tap would only stop the fling and never click.
    if (m_scroller && m_scroller->state() == QtScroller::Scrolling)
        m_scroller->stopScrolling();
}

void SimWebView::scrollToOrigin()
{
    if (m_scroller)
        m_scroller->scrollTo(QPointF(0.0, 0.0), 0);
}

// Converts a point in the view to one in the document: a click at (10, 20) with the page scrolled
// down by 300 gives (10, 320).
QPoint SimWebView::documentPoint(const QMouseEvent *event) const
{
    return event->pos() + m_page->mainFrame()->scrollPosition();
}

// Acts on the field of the last hit, so it must run before m_field is replaced. It is called for
// each new hit test and when an edit ends by OK or cancel.
void SimWebView::whitenCurrentElement()
{
    QWebElement element = m_field.element();
    if (!element.isNull())
        element.setStyleProperty(QStringLiteral("background-color"), QStringLiteral("white"));
}

bool SimWebView::hitTestFormField(QMouseEvent *event)
{
    if (!event || !isVisible() || !page() || !page()->mainFrame())
        return false;
    whitenCurrentElement();
    const EditableField field = EditableField::at(m_page->mainFrame(), documentPoint(event));
    if (field.isNull())
        return false;
    // Only a hit replaces the stored field. After a miss the old one stays, so a text-entry window
    // still open writes back to the field it was opened for.
    m_field = field;
    m_tagName = field.windowKind();
    m_enteredText = field.value();
    // Comes last because it reads the m_field and m_tagName set just above.
    makeTextEntryWindowReady();
    return true;
}

// One window serves all fields. Its signals are connected only on creation, so one OK writes the
// text once, while kind, digits and length are set each time because they would otherwise carry
// over from the previous field.
void SimWebView::makeTextEntryWindowReady()
{
    if (m_textEntryWindow) {
        m_textEntryWindow->setFieldKind(m_tagName);
    } else {
        m_textEntryWindow = new TextEntryWindow(m_tagName, QString(), nullptr);
        connect(m_textEntryWindow, &TextEntryWindow::textsEnteredOK, this,
                &SimWebView::getEnteredTextFromEntryWindow);
        connect(m_textEntryWindow, &TextEntryWindow::textsEnteredCancel, this, &SimWebView::cancelTextEnter);
    }
    m_textEntryWindow->setDigitsOnly(m_field.digitsOnly());
    // A text area ignores maxlength, as the phone's browser does.
    const bool lineField = m_tagName != QLatin1String("TEXTAREA");
    // A missing or non-numeric maxlength converts to 0, and "10" gives 10.
    const QString maxLength = m_field.element().attribute(QStringLiteral("maxlength"));
    m_textEntryWindow->setMaxLength(lineField ? maxLength.toInt() : TextEntryWindow::UnlimitedLength, false);
}

void SimWebView::getEnteredTextFromEntryWindow()
{
    m_enteredText = m_textEntryWindow->text();
    whitenCurrentElement();
    m_field.setValue(m_enteredText);
    // The text-entry window is a separate window, so the focus is brought back for keys to reach
    // the page again.
    setFocus(Qt::OtherFocusReason);
}

void SimWebView::cancelTextEnter()
{
    // The field's value is left as it was, since only the OK path calls setValue().
    whitenCurrentElement();
}

void SimWebView::contextMenuEvent(QContextMenuEvent *event)
{
    // Must come before the menu is built, so that entries such as Copy Image refer to the element
    // under the pointer.
    m_page->updatePositionDependentActions(event->pos());
    QMenu *menu = m_page->createStandardContextMenu();
    if (!menu)
        return;
    // The menu is opened with show(), which returns at once, so it has to delete itself when
    // closed.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    keepContextMenuActions(menu);
    menu->move(event->globalPos());
    menu->show();
}

void SimWebView::keepContextMenuActions(QMenu *menu)
{
    // actions() returns a copy of the list, so entries can be removed during the loop, and the
    // inserted m_inspectAction is not visited. Of the entries, "Copy Image" and "Go Back" stay,
    // "Inspect" is swapped for the view's own action, and "Reload" and separators, whose text is
    // empty, are removed.
    for (QAction *action : menu->actions()) {
        const QString text = action->text().trimmed();
        if (text.compare(QLatin1String("Inspect"), Qt::CaseInsensitive) == 0) {
            m_pageInspectAction = action;
            menu->insertAction(action, m_inspectAction);
            menu->removeAction(action);
        } else if (text.compare(QLatin1String("Copy Image"), Qt::CaseInsensitive) != 0
                   && !text.contains(QLatin1String("Go"))) {
            menu->removeAction(action);
        }
    }
}

void SimWebView::promptDownload(const QNetworkRequest &request, const QString &fileName)
{
    // A given name wins. Otherwise the last part of the address is used: files/a.zip gives a.zip,
    // while an address ending in a slash gives no name, and then nothing is asked.
    const QString name = fileName.isEmpty() ? QFileInfo(request.url().toString()).fileName() : fileName;
    if (name.isEmpty())
        return;
    TorvalineMessageBox *box = TorvalineMessageBox::create();
    box->setTitle(tr("Download"));
    box->setText(tr("Download %1 ?").arg(name));
    box->setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    const int answer = box->exec();
    delete box;
    if (answer != QMessageBox::Yes)
        return;

    const QString folder = downloadDirectoryPath();
    // The empty path needs its own test, because QDir takes it as the current directory, which
    // exists.
    if (!folder.isEmpty() && QDir(folder).exists()) {
        downloadRequested(request, folder + QLatin1Char('/') + name);
        return;
    }
    TorvalineMessageBox *missing = TorvalineMessageBox::create();
    missing->setTitle(tr("Download"));
    missing->setText(tr("Directory does not exist. Please make sure download directory is set."));
    missing->setStandardButtons(QMessageBox::Ok);
    missing->exec();
    delete missing;
}

void SimWebView::downloadRequested(const QNetworkRequest &request, const QString &fullFilePath)
{
    WriteLog(4, LogTag, "downloadRequested...\n");
    DownloadManager::instance()->download(request, fullFilePath);
}

QString SimWebView::uploadFileName(const QByteArray &body)
{
    // The last part of the form that names a file is the upload.
    static const QRegularExpression fileNameField(QStringLiteral("filename=\"([^\"\\r\\n]*)\""));
    // Each match overwrites the one before, so a form with files a.txt and b.txt ends with b.txt.
    // The pattern stops at a quote or line break, which keeps it inside one header line.
    QRegularExpressionMatch last;
    QRegularExpressionMatchIterator matches = fileNameField.globalMatch(QString::fromUtf8(body));
    while (matches.hasNext())
        last = matches.next();
    if (!last.hasMatch())
        return QString();
    // Browsers of some systems send the whole path.
    QString name = last.captured(1);
    // QFileInfo splits at forward slashes, so C:\docs\a.txt is first turned into C:/docs/a.txt,
    // and the result is a.txt.
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return QFileInfo(name).fileName();
}

void SimWebView::startFileUpload(QNetworkReply *reply, const QByteArray &body)
{
    m_uploadReply = reply;
    if (!reply || body.isEmpty())
        return;
    m_uploadCopies = UploadLimit::copiesNamedIn(body);
    // The popup is made once and reused, so its close signal is connected once. The reply's
    // signals are connected for every upload, and releaseUploadReply() undoes them.
    if (!m_uploadProgressBar) {
        m_uploadProgressBar = new TorvalineUploadProgressBar(nullptr);
        connect(m_uploadProgressBar, &TorvalineUploadProgressBar::closeProgressBar, this,
                &SimWebView::closeProgressBarSlot);
    }
    m_uploadProgressBar->setAttribute(Qt::WA_NoMousePropagation);
    m_uploadProgressBar->setFileName(uploadFileName(body));
    connect(reply, &QNetworkReply::finished, this, &SimWebView::uploadFinished);
    connect(reply, &QNetworkReply::uploadProgress, this, &SimWebView::ProgressStatusSlot);
    m_uploadProgressBar->hide();
    // The order of the tests matters. m_uploadReply becomes null when the reply is deleted, so the
    // comparison fails before the captured pointer is used. An upload done after 60 ms shows no
    // popup; one still running at 100 ms does. Should the view be destroyed first, the timer call
    // is dropped.
    QTimer::singleShot(UploadPopupDelayMs, this, [this, reply] {
        // An upload that ended or was cancelled in the meantime shows nothing.
        if (m_uploadProgressBar && m_uploadReply == reply && !reply->isFinished())
            m_uploadProgressBar->show();
    });
}

void SimWebView::ProgressStatusSlot(qint64 bytesSent, qint64 bytesTotal)
{
    // Qt reports a total of -1 when the size is unknown and may end with 0 of 0; such reports are
    // skipped, so the popup gets positive numbers.
    if (bytesSent > 0 && bytesTotal > 0 && m_uploadProgressBar)
        m_uploadProgressBar->setProgress(bytesSent, bytesTotal);
}

void SimWebView::releaseUploadReply()
{
    // The copies the upload was made from are of no more use, sent or not.
    UploadLimit::removeCopies(m_uploadCopies);
    m_uploadCopies.clear();
    if (!m_uploadReply)
        return;
    // Disconnected before the reply is given up, so nothing it still emits reaches this view.
    disconnect(m_uploadReply.data(), &QNetworkReply::uploadProgress, this, &SimWebView::ProgressStatusSlot);
    disconnect(m_uploadReply.data(), &QNetworkReply::finished, this, &SimWebView::uploadFinished);
    // This can run inside the reply's own finished signal, where deleting it at once would destroy
    // the sender in mid-call.
    m_uploadReply->deleteLater();
    m_uploadReply = nullptr;
}

void SimWebView::uploadFinished()
{
    if (m_uploadProgressBar && m_uploadProgressBar->isVisible())
        m_uploadProgressBar->hide();
    releaseUploadReply();
}

void SimWebView::closeProgressBarSlot()
{
    // Comes before stop(), since aborting a reply makes it emit finished, which would otherwise
    // run uploadFinished() for an upload already cancelled.
    releaseUploadReply();
    // The popup goes with the upload it showed.
    if (m_uploadProgressBar)
        m_uploadProgressBar->hide();
    stop();
    emit cancelFileUpload();
}

// A variant that overrides this has to call it, as SimWebAppViewTouchAndType does, or the
// scrollbar overlay is not told of the new size.
void SimWebView::resizeEvent(QResizeEvent *event)
{
    if (m_scroller)
        m_scroller->resizeScrollbarOverlay(event);
    QWebView::resizeEvent(event);
    event->accept();
}
