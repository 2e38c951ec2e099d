#include "views/SimWebAppViewNonTouch.h"

#include "core/Constants.h"
#include "core/Log.h"
#include "core/ProfileHelpers.h"
#include "widgets/DeviceForms.h"
#include "device/PhoneKeys.h"
#include "device/QtScroller.h"
#include "device/Sim4WayNav.h"
#include "views/OptionsWindow.h"
#include "views/PhoneViewSupport.h"
#include "views/TorvalineUploadProgressBar.h"
#include "views/VideoPlayerModule.h"

#include <QHash>
#include <QKeyEvent>
#include <QMouseEvent>

namespace {

const char *const LogTag = "SimWebAppViewNonTouch";

bool isNavigationKey(int keyCode)
{
    return keyCode >= PhoneKeyRight && keyCode <= PhoneKeyUp;
}

} // namespace

SimWebAppViewNonTouch::SimWebAppViewNonTouch(int mode, int resolution)
    : SimWebAppView(mode, resolution)
{
    WriteLog(4, LogTag, "Constructing...\n");
    setupUi(this);
    if (resolution == Res240x320 || resolution == Res320x240)
        setViewGeometry(screenWidthForResolution(resolution), screenHeightForResolution(resolution));
    applyWebViewFonts(resolution, this);
    m_sim4WayNav = new Sim4WayNav(this, m_lblCursor, [this](QEvent *event) { updateCursor(event); });
    connect(m_sim4WayNav, &Sim4WayNav::viewportScrollOvershot, this, &SimWebAppViewNonTouch::scrollPage);
}

SimWebAppViewNonTouch::~SimWebAppViewNonTouch()
{
    delete m_sim4WayNav;
}

void SimWebAppViewNonTouch::setViewGeometry(int width, int height)
{
    setGeometry(0, 0, width, height);
    m_softkeyFrame->setGeometry(m_softkeyFrame->x(), height - m_softkeyFrame->height(), width,
                                m_softkeyFrame->height());
    m_nonTouchLeftButton->setEnabled(true);
}

bool SimWebAppViewNonTouch::event(QEvent *event)
{
    PhoneViewSupport::PhoneKeyInput key;
    switch (PhoneViewSupport::classifyNonTouchInput(event, &key)) {
    case PhoneViewSupport::NonTouchInput::Swallow:
        return true;
    case PhoneViewSupport::NonTouchInput::PhoneKey:
        if (handleSkinKey(key.keyCode, key.text, key.autoRepeat))
            return true;
        break;
    case PhoneViewSupport::NonTouchInput::PassOn:
        break;
    }
    return SimWebAppView::event(event);
}

bool SimWebAppViewNonTouch::handleSkinKey(int keyCode, const QString &, bool autoRepeat)
{
    if (isNavigationKey(keyCode))
        PhoneViewSupport::flashScrollbars(m_scroller);
    switch (keyCode) {
    case PhoneKeyLeftSoft:
        handleLSK();
        return true;
    case PhoneKeyRightSoft:
        handleRSK();
        return true;
    case PhoneKeySelect:
        if (autoRepeat)
            return false;
        handleOK();
        return true;
    case PhoneKeyRight:
    case PhoneKeyLeft:
    case PhoneKeyDown:
    case PhoneKeyUp: {
        static const QHash<int, int> pageKeys = {{PhoneKeyRight, Qt::Key_Right},
                                                 {PhoneKeyLeft, Qt::Key_Left},
                                                 {PhoneKeyDown, Qt::Key_Down},
                                                 {PhoneKeyUp, Qt::Key_Up}};
        m_sim4WayNav->navigate(keyCode);
        sendKeyToPage(pageKeys.value(keyCode));
        return true;
    }
    default:
        return false;
    }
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
    if ((m_videoPlayer && m_videoPlayer->isVisible()) || (m_uploadProgressBar && m_uploadProgressBar->isVisible()))
        return;
    openOptionsWindow();
    if (m_optionsWindow && m_nonTouchLeftButton->text() == gOptionsText)
        m_optionsWindow->showBackButton(false);
}

void SimWebAppViewNonTouch::handleRSK()
{
    WriteLog(4, LogTag, "handleRSK...\n");
    if (m_videoPlayer && m_videoPlayer->isVisible())
        VideoPlayerModule::requestClose(m_videoPlayer);
    else if (m_uploadProgressBar && m_uploadProgressBar->isVisible())
        emit m_uploadProgressBar->closeProgressBar();
    else
        PhoneViewSupport::goBackOrCloseWebApp(this);
}

void SimWebAppViewNonTouch::handleOK()
{
    WriteLog(4, LogTag, "handleOK...\n");
    const QPoint point = m_lblCursor->pos();
    QMouseEvent press(QEvent::MouseButtonPress, point, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    SimWebAppView::event(&press);
    QMouseEvent release(QEvent::MouseButtonRelease, point, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    SimWebAppView::event(&release);
    QMouseEvent away(QEvent::MouseButtonPress, QPoint(-1, -1), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    SimWebAppView::event(&away);
}

void SimWebAppViewNonTouch::scrollPage(int buttonCode)
{
    PhoneViewSupport::scrollPageBy(m_scroller, page() ? page()->mainFrame() : nullptr, buttonCode);
}

void SimWebAppViewNonTouch::updateCursor(QEvent *event)
{
    PhoneViewSupport::updateCursorLabel(m_lblCursor, event);
}

void SimWebAppViewNonTouch::installNavigation()
{
    // No gesture: the mouse never drags the page of a non-touch phone.
    if (!m_scroller)
        m_scroller = QtScroller::scroller(this);
    if (m_scroller)
        m_scroller->setScrollbarOverlayVisible(false);
}

void SimWebAppViewNonTouch::pageLoadFinished()
{
    if (m_lblCursor && m_scroller)
        m_lblCursor->move(m_scroller->finalPosition().toPoint());
    SimWebAppView::pageLoadFinished();
}

bool SimWebAppViewNonTouch::openTextEntryWindow(QString *tagName, QString *text)
{
    PhoneViewSupport::showTextEntryWindow(this, m_textEntryWindow, *tagName, *text, false, LogTag);
    return true;
}

void SimWebAppViewNonTouch::resizeVideoPlayer()
{
    if (!m_videoPlayer)
        return;
    // The right soft key closes the player here.
    VideoPlayerModule::disableCloseButton(m_videoPlayer);
    VideoPlayerModule::resize(m_videoPlayer, width(), height());
}
