#include "views/SimBrowserViewTouchAndType.h"

#include "core/Log.h"
#include "core/ProfileHelpers.h"
#include "widgets/DeviceForms.h"
#include "device/FakeTouchEventGenerator.h"
#include "device/QtScroller.h"
#include "views/LoaderForm.h"
#include "views/PhoneViewSupport.h"

#include <QWebHistory>

namespace {

const char *const LogTag = "SimBrowserViewTouchAndType";
bool gFingerPressed = false;

} // namespace

SimBrowserViewTouchAndType::SimBrowserViewTouchAndType(int mode, int resolution)
    : SimBrowserView(mode, resolution)
{
    WriteLog(4, LogTag, "Constructing...\n");
    setupUi(this);
    connect(m_touchBackButton, &QPushButton::clicked, this, &SimBrowserViewTouchAndType::backButtonClickedSlot);
    connect(m_touchForwardButton, &QPushButton::clicked, this, &SimBrowserViewTouchAndType::forwardButtonClickedSlot);
    connect(m_touchCloseButton, &QPushButton::clicked, this, &SimBrowserViewTouchAndType::closeButtonClickedSlot);
    // No touch form exists for 320 by 240.
    if (resolution == Res240x320 || resolution == Res240x400)
        setViewGeometry(screenWidthForResolution(resolution), screenHeightForResolution(resolution));
    applyWebViewFonts(resolution, this);
}

SimBrowserViewTouchAndType::~SimBrowserViewTouchAndType()
{
    WriteLog(4, LogTag, "Destructing...\n");
}

void SimBrowserViewTouchAndType::setViewGeometry(int width, int height)
{
    setGeometry(0, 0, width, height);
    PhoneViewSupport::placeTouchButtons({m_touchBackButton, m_touchForwardButton, m_touchCloseButton}, height);
}

bool SimBrowserViewTouchAndType::event(QEvent *event)
{
    PhoneViewSupport::PhoneKeyInput key;
    if (PhoneViewSupport::releasedPhoneKey(event, &key) && handleSkinKey(key.keyCode, key.text, key.autoRepeat))
        return true;
    return SimWebView::event(event);
}

bool SimBrowserViewTouchAndType::handleSkinKey(int keyCode, const QString &, bool)
{
    return PhoneViewSupport::handleTouchSkinKey(this, keyCode);
}

void SimBrowserViewTouchAndType::installNavigation()
{
    if (!m_scroller) {
        QtScroller::grabGesture(this, QtScroller::GestureByLeftButton);
        m_scroller = QtScroller::scroller(this);
    }
    if (!m_fakeTouchGenerator)
        m_fakeTouchGenerator = new FakeTouchEventGenerator(this);
}

bool SimBrowserViewTouchAndType::openTextEntryWindow(QString *tagName, QString *text)
{
    PhoneViewSupport::showTextEntryWindow(this, m_textEntryWindow, *tagName, *text, true, LogTag);
    return true;
}

void SimBrowserViewTouchAndType::updateCursor(QEvent *event)
{
    PhoneViewSupport::updateFingerCursor(event, gFingerPressed);
}

void SimBrowserViewTouchAndType::backButtonClickedSlot()
{
    if (history()->canGoBack())
        back();
}

void SimBrowserViewTouchAndType::forwardButtonClickedSlot()
{
    if (history()->canGoForward())
        forward();
}

void SimBrowserViewTouchAndType::closeButtonClickedSlot()
{
    emit closeView();
}

void SimBrowserViewTouchAndType::cancelPageLoadSlot(const QString &)
{
    triggerPageAction(QWebPage::Stop);
}

void SimBrowserViewTouchAndType::showLoaderForm()
{
    if (!m_loaderForm) {
        m_loaderForm = new LoaderForm(nullptr);
        m_loaderForm->setParent(this);
        connect(m_loaderForm, &LoaderForm::cancelPageLoad, this, &SimBrowserViewTouchAndType::cancelPageLoadSlot);
    }
    if (m_loaderForm->isVisible())
        return;
    m_loaderForm->setFormGeometry(width(), height());
    m_loaderForm->urlLabel->setText(url().toString());
    m_touchBackButton->hide();
    m_touchCloseButton->hide();
    m_touchForwardButton->hide();
    m_loaderForm->show();
}

void SimBrowserViewTouchAndType::showNavigationButtons()
{
    if (m_loaderForm)
        m_loaderForm->hide();
    m_touchCloseButton->show();
    const bool back = history()->canGoBack();
    const bool forward = history()->canGoForward();
    m_touchBackButton->setVisible(back || forward);
    m_touchForwardButton->setVisible(back || forward);
    m_touchBackButton->setEnabled(back);
    m_touchForwardButton->setEnabled(forward);
}
