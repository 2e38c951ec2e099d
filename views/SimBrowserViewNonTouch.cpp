/*
 * Runs an in-app browser page with phone keys. Events and most keys go to m_navigation, which
 * hands back to SimWebView what it does not treat itself. The two soft keys are handled here, and
 * what they do depends on the upload bar, the loading overlay and the history. showLoaderForm and
 * showNavigationButtons swap the overlay and the soft key bar, so one replaces the other.
 */
#include "views/SimBrowserViewNonTouch.h"

#include "core/Constants.h"
#include "core/Log.h"
#include "core/Platform.h"
#include "core/ProfileHelpers.h"
#include "widgets/DeviceForms.h"
#include "device/PhoneKeys.h"
#include "device/Sim4WayNav.h"
#include "views/LoaderForm.h"
#include "views/TorvalineUploadProgressBar.h"

#include <QWebHistory>
#include <QWebSettings>

namespace {

const char *const LogTag = "SimBrowserViewNonTouch";

} // namespace

// The handler given to m_navigation names SimWebView::event outright. A plain call to event would
// be virtual, come back to m_navigation and never end.
SimBrowserViewNonTouch::SimBrowserViewNonTouch(int mode, int resolution)
    : SimBrowserView(mode, resolution)
    , m_navigation(this, [this](QEvent *event) { return SimWebView::event(event); }, LogTag)
{
    WriteLog(4, LogTag, "Constructing...\n");
    // The form's widgets are created here, so the geometry and the cursor label can be used only
    // after this call.
    setupUi(this);
    settings()->setFontFamily(QWebSettings::StandardFont, Platform::programFolder() + gSansFontPath);
    if (resolution == Res240x320 || resolution == Res320x240)
        setViewGeometry(screenWidthForResolution(resolution), screenHeightForResolution(resolution));
    applyWebViewFonts(resolution, this);
    m_navigation.attachCursor(m_lblCursor);
    connect(m_navigation.fourWayNav(), &Sim4WayNav::viewportScrollOvershot, this,
            &SimBrowserViewNonTouch::scrollPage);
}

SimBrowserViewNonTouch::~SimBrowserViewNonTouch() = default;

void SimBrowserViewNonTouch::setViewGeometry(int width, int height)
{
    setGeometry(0, 0, width, height);
    // The bar keeps its own height and sits on the bottom edge: 24 high in a view of 320, it
    // starts at 296.
    m_softkeyFrame->setGeometry(m_softkeyFrame->x(), height - m_softkeyFrame->height(), width,
                                m_softkeyFrame->height());
    m_nonTouchRightButton->move(width - m_nonTouchRightButton->width(), height - m_nonTouchRightButton->height());
}

bool SimBrowserViewNonTouch::event(QEvent *event)
{
    return m_navigation.event(event);
}

bool SimBrowserViewNonTouch::handleSkinKey(int keyCode, const QString &, bool autoRepeat)
{
    m_navigation.flashScrollbars();
    switch (keyCode) {
    case PhoneKeyLeftSoft:
        handleLSK();
        return true;
    case PhoneKeyRightSoft:
        handleRSK();
        return true;
    default:
        return m_navigation.handleKey(keyCode, autoRepeat);
    }
}

void SimBrowserViewNonTouch::handleLSK()
{
    WriteLog(4, LogTag, "handleLSK...\n");
    // During an upload the key does nothing, so the browser cannot be closed from under it.
    if (m_uploadProgressBar && m_uploadProgressBar->isVisible())
        return;
    emit closeView();
}

void SimBrowserViewNonTouch::handleRSK()
{
    // The first case that applies wins: with an upload bar over a loading page, one press ends the
    // upload bar and a second press stops the load. Only with neither on screen does the key go
    // back, and on the first page it does nothing.
    if (m_uploadProgressBar && m_uploadProgressBar->isVisible())
        emit m_uploadProgressBar->closeProgressBar();
    else if (m_loaderForm && m_loaderForm->isVisible())
        triggerPageAction(QWebPage::Stop);
    else if (history()->canGoBack() && history()->currentItemIndex() >= 1)
        back();
}

void SimBrowserViewNonTouch::cancelPageLoadSlot(const QString &)
{
    triggerPageAction(QWebPage::Stop);
}

void SimBrowserViewNonTouch::scrollPage(int buttonCode)
{
    m_navigation.scrollPage(buttonCode);
}

void SimBrowserViewNonTouch::updateCursor(QEvent *event)
{
    m_navigation.updateCursor(event);
}

void SimBrowserViewNonTouch::installNavigation()
{
    m_scroller = m_navigation.installScroller();
}

void SimBrowserViewNonTouch::pageLoadFinished()
{
    m_navigation.placeCursor();
    SimWebView::pageLoadFinished();
}

bool SimBrowserViewNonTouch::openTextEntryWindow(QString *tagName, QString *text)
{
    // Both pointers are followed unchecked, so callers must pass real strings.
    m_navigation.openTextEntryWindow(*tagName, *text);
    return true;
}

void SimBrowserViewNonTouch::showLoaderForm()
{
    // The overlay is built on the first load and kept, so its signal is connected once. Size and
    // address are set anew on each call.
    if (!m_loaderForm) {
        m_loaderForm = new LoaderForm(nullptr);
        m_loaderForm->setParent(this, Qt::SubWindow | Qt::FramelessWindowHint);
        m_loaderForm->urlLabel->setAttribute(Qt::WA_NoSystemBackground);
        connect(m_loaderForm, &LoaderForm::cancelPageLoad, this, &SimBrowserViewNonTouch::cancelPageLoadSlot);
    }
    m_loaderForm->setFormGeometry(width(), height());
    m_loaderForm->urlLabel->setText(url().toString());
    m_softkeyFrame->hide();
    m_nonTouchLeftButton->hide();
    m_nonTouchRightButton->hide();
    m_loaderForm->show();
}

void SimBrowserViewNonTouch::showNavigationButtons()
{
    if (m_loaderForm)
        m_loaderForm->hide();
    m_softkeyFrame->show();
    m_nonTouchLeftButton->show();
    // On the first page there is nowhere to go back to, so only the left label shows.
    m_nonTouchRightButton->setVisible(history()->canGoBack());
}
