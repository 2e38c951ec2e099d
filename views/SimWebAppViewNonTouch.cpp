/*
 * Drives a web-app page with a cursor: m_navigation does the cursor work and this class decides
 * what the soft keys mean. Qt events enter at event(), go to m_navigation and can travel on to the
 * base view through the lambda given in the constructor. Phone keys enter at handleSkinKey(),
 * where the soft keys are settled first, the rest go to m_navigation, and arrow keys it accepts
 * are then passed to the page as well. The video player and upload popup that the soft keys check
 * are members of SimWebView.
 */
#include "views/SimWebAppViewNonTouch.h"

#include "core/Constants.h"
#include "core/Log.h"
#include "core/ProfileHelpers.h"
#include "widgets/DeviceForms.h"
#include "device/PhoneKeys.h"
#include "device/Sim4WayNav.h"
#include "views/OptionsWindow.h"
#include "views/PhoneViewSupport.h"
#include "views/TorvalineUploadProgressBar.h"
#include "views/VideoPlayerModule.h"

#include <QHash>
#include <QKeyEvent>

namespace {

const char *const LogTag = "SimWebAppViewNonTouch";

// The arrow key the page sees after the cursor moved for a navigation key.
const QHash<int, int> &pageKeys()
{
    // An entry here does two things in handleSkinKey(): the key flashes the scrollbars, and it is
    // forwarded to the page under its Qt code.
    static const QHash<int, int> keys = {{PhoneKeyRight, Qt::Key_Right},
                                         {PhoneKeyLeft, Qt::Key_Left},
                                         {PhoneKeyDown, Qt::Key_Down},
                                         {PhoneKeyUp, Qt::Key_Up}};
    return keys;
}

} // namespace

// The lambda names SimWebAppView::event() outright. A plain event() call would be virtual, come
// back to this class and recurse without end.
SimWebAppViewNonTouch::SimWebAppViewNonTouch(int mode, int resolution)
    : SimWebAppView(mode, resolution)
    , m_navigation(this, [this](QEvent *event) { return SimWebAppView::event(event); }, LogTag)
{
    WriteLog(4, LogTag, "Constructing...\n");
    // Creates the cursor label, soft-key frame and left button, so it must precede
    // setViewGeometry() and attachCursor(), which use them.
    setupUi(this);
    if (resolution == Res240x320 || resolution == Res320x240)
        setViewGeometry(screenWidthForResolution(resolution), screenHeightForResolution(resolution));
    applyWebViewFonts(resolution, this);
    m_navigation.attachCursor(m_lblCursor);
    connect(m_navigation.fourWayNav(), &Sim4WayNav::viewportScrollOvershot, this,
            &SimWebAppViewNonTouch::scrollPage);
}

SimWebAppViewNonTouch::~SimWebAppViewNonTouch() = default;

// Fits the view to the screen and sets the soft-key bar flush with its bottom edge: a bar 30 high
// in a view 320 high gets y = 290.
void SimWebAppViewNonTouch::setViewGeometry(int width, int height)
{
    setGeometry(0, 0, width, height);
    m_softkeyFrame->setGeometry(m_softkeyFrame->x(), height - m_softkeyFrame->height(), width,
                                m_softkeyFrame->height());
    m_nonTouchLeftButton->setEnabled(true);
}

bool SimWebAppViewNonTouch::event(QEvent *event)
{
    return m_navigation.event(event);
}

bool SimWebAppViewNonTouch::handleSkinKey(int keyCode, const QString &, bool autoRepeat)
{
    const bool navigationKey = pageKeys().contains(keyCode);
    if (navigationKey)
        m_navigation.flashScrollbars();
    switch (keyCode) {
    case PhoneKeyLeftSoft:
        handleLSK();
        return true;
    case PhoneKeyRightSoft:
        handleRSK();
        return true;
    default:
        break;
    }
    if (!m_navigation.handleKey(keyCode, autoRepeat))
        return false;
    // An arrow key has already been handled by m_navigation here; the page gets it too, unless an
    // arrow field has the focus. PhoneKeyDown, for instance, arrives as a press and release of
    // Qt::Key_Down.
    if (navigationKey && !m_navigation.arrowFieldHasFocus())
        sendKeyToPage(pageKeys().value(keyCode));
    return true;
}

void SimWebAppViewNonTouch::sendKeyToPage(int key)
{
    // Straight to the base handler, so the keys are not mapped again.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(), false, 1);
    SimWebAppView::event(&press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(), false, 1);
    SimWebAppView::event(&release);
}

void SimWebAppViewNonTouch::handleLSK()
{
    WriteLog(4, LogTag, "handleLSK...\n");
    // The menu does not open over a playing video or a running upload, yet handleSkinKey() still
    // reports the key as handled.
    if ((m_videoPlayer && m_videoPlayer->isVisible()) || (m_uploadProgressBar && m_uploadProgressBar->isVisible()))
        return;
    openOptionsWindow();
    if (m_optionsWindow && m_nonTouchLeftButton->text() == gOptionsText)
        m_optionsWindow->showBackButton(false);
}

void SimWebAppViewNonTouch::handleRSK()
{
    WriteLog(4, LogTag, "handleRSK...\n");
    // One press deals with one thing, the player before the upload popup and the page last.
    // Emitting the popup's own signal runs closeProgressBarSlot(), which drops the upload and
    // stops the page.
    if (m_videoPlayer && m_videoPlayer->isVisible())
        VideoPlayerModule::requestClose(m_videoPlayer);
    else if (m_uploadProgressBar && m_uploadProgressBar->isVisible())
        emit m_uploadProgressBar->closeProgressBar();
    else
        PhoneViewSupport::goBackOrCloseWebApp(this);
}

void SimWebAppViewNonTouch::scrollPage(int buttonCode)
{
    m_navigation.scrollPage(buttonCode);
}

void SimWebAppViewNonTouch::updateCursor(QEvent *event)
{
    m_navigation.updateCursor(event);
}

void SimWebAppViewNonTouch::installNavigation()
{
    // Until this has run the base's m_scroller is null, and the base skips its scrolling steps.
    m_scroller = m_navigation.installScroller();
}

void SimWebAppViewNonTouch::pageLoadFinished()
{
    m_navigation.placeCursor();
    SimWebAppView::pageLoadFinished();
}

bool SimWebAppViewNonTouch::openTextEntryWindow(QString *tagName, QString *text)
{
    m_navigation.openTextEntryWindow(*tagName, *text);
    return true;
}

void SimWebAppViewNonTouch::resizeVideoPlayer()
{
    // openVideoPlayer() calls this each time before it shows the panel, so the close button is
    // disabled again on each opening.
    if (!m_videoPlayer)
        return;
    // The right soft key closes the player here.
    VideoPlayerModule::disableCloseButton(m_videoPlayer);
    VideoPlayerModule::resize(m_videoPlayer, width(), height());
}
