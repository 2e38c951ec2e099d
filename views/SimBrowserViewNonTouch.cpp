#include "views/SimBrowserViewNonTouch.h"

#include "core/Constants.h"
#include "core/Log.h"
#include "core/Platform.h"
#include "core/ProfileHelpers.h"
#include "widgets/DeviceForms.h"
#include "device/PhoneKeys.h"
#include "device/QtScroller.h"
#include "device/Sim4WayNav.h"
#include "views/LoaderForm.h"
#include "views/PhoneViewSupport.h"
#include "views/TorvalineUploadProgressBar.h"

#include <QMouseEvent>
#include <QWebHistory>
#include <QWebSettings>

namespace {

const char *const LogTag = "SimBrowserViewNonTouch";

} // namespace

SimBrowserViewNonTouch::SimBrowserViewNonTouch(int mode, int resolution)
    : SimBrowserView(mode, resolution)
{
    WriteLog(4, LogTag, "Constructing...\n");
    setupUi(this);
    settings()->setFontFamily(QWebSettings::StandardFont, Platform::programFolder() + gSansFontPath);
    if (resolution == Res240x320 || resolution == Res320x240)
        setViewGeometry(screenWidthForResolution(resolution), screenHeightForResolution(resolution));
    applyWebViewFonts(resolution, this);
    m_sim4WayNav = new Sim4WayNav(this, m_lblCursor, [this](QEvent *event) { updateCursor(event); });
    connect(m_sim4WayNav, &Sim4WayNav::viewportScrollOvershot, this, &SimBrowserViewNonTouch::scrollPage);
}

SimBrowserViewNonTouch::~SimBrowserViewNonTouch()
{
    delete m_sim4WayNav;
}

void SimBrowserViewNonTouch::setViewGeometry(int width, int height)
{
    setGeometry(0, 0, width, height);
    m_softkeyFrame->setGeometry(m_softkeyFrame->x(), height - m_softkeyFrame->height(), width,
                                m_softkeyFrame->height());
    m_nonTouchRightButton->move(width - m_nonTouchRightButton->width(), height - m_nonTouchRightButton->height());
}

bool SimBrowserViewNonTouch::event(QEvent *event)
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
    return SimWebView::event(event);
}

bool SimBrowserViewNonTouch::handleSkinKey(int keyCode, const QString &, bool autoRepeat)
{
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
    case PhoneKeyUp:
        m_sim4WayNav->navigate(keyCode);
        return true;
    default:
        return false;
    }
}

void SimBrowserViewNonTouch::handleLSK()
{
    WriteLog(4, LogTag, "handleLSK...\n");
    if (m_uploadProgressBar && m_uploadProgressBar->isVisible())
        return;
    emit closeView();
}

void SimBrowserViewNonTouch::handleRSK()
{
    if (m_uploadProgressBar && m_uploadProgressBar->isVisible())
        emit m_uploadProgressBar->closeProgressBar();
    else if (m_loaderForm && m_loaderForm->isVisible())
        triggerPageAction(QWebPage::Stop);
    else if (history()->canGoBack() && history()->currentItemIndex() >= 1)
        back();
}

void SimBrowserViewNonTouch::handleOK()
{
    WriteLog(4, LogTag, "handleOK...\n");
    const QPoint point = m_lblCursor->pos();
    QMouseEvent press(QEvent::MouseButtonPress, point, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    SimWebView::event(&press);
    QMouseEvent release(QEvent::MouseButtonRelease, point, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    SimWebView::event(&release);
    QMouseEvent away(QEvent::MouseButtonPress, QPoint(-1, -1), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    SimWebView::event(&away);
}

void SimBrowserViewNonTouch::cancelPageLoadSlot(const QString &)
{
    triggerPageAction(QWebPage::Stop);
}

void SimBrowserViewNonTouch::scrollPage(int buttonCode)
{
    PhoneViewSupport::scrollPageBy(m_scroller, page() ? page()->mainFrame() : nullptr, buttonCode);
}

void SimBrowserViewNonTouch::updateCursor(QEvent *event)
{
    PhoneViewSupport::updateCursorLabel(m_lblCursor, event);
}

void SimBrowserViewNonTouch::installNavigation()
{
    // No gesture: the mouse never drags the page of a non-touch phone.
    if (!m_scroller)
        m_scroller = QtScroller::scroller(this);
    if (m_scroller)
        m_scroller->setScrollbarOverlayVisible(false);
}

void SimBrowserViewNonTouch::pageLoadFinished()
{
    if (m_lblCursor && m_scroller)
        m_lblCursor->move(m_scroller->finalPosition().toPoint());
    SimWebView::pageLoadFinished();
}

bool SimBrowserViewNonTouch::openTextEntryWindow(QString *tagName, QString *text)
{
    PhoneViewSupport::showTextEntryWindow(this, m_textEntryWindow, *tagName, *text, false, LogTag);
    return true;
}

void SimBrowserViewNonTouch::showLoaderForm()
{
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
    m_nonTouchRightButton->setVisible(history()->canGoBack());
}
