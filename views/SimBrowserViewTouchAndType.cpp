/*
 * Runs an in-app browser page by finger, with back, forward and close buttons along the bottom
 * edge. Events and keys pass to m_navigation, while the buttons act on the page history or ask for
 * the view to close. The loading overlay and the buttons take turns: showLoaderForm hides the
 * buttons, and showNavigationButtons brings back those the history calls for.
 */
#include "views/SimBrowserViewTouchAndType.h"

#include "core/Log.h"
#include "core/ProfileHelpers.h"
#include "widgets/DeviceForms.h"
#include "views/LoaderForm.h"

#include <QResizeEvent>
#include <QWebHistory>

namespace {

const char *const LogTag = "SimBrowserViewTouchAndType";
// One variable serves the whole file, so the views of this class are all built with the same flag.
bool gFingerPressed = false;

} // namespace

// As the fallback, SimWebView::event is named outright, because a virtual call would lead straight
// back into m_navigation.
SimBrowserViewTouchAndType::SimBrowserViewTouchAndType(int mode, int resolution)
    : SimBrowserView(mode, resolution)
    , m_navigation(this, gFingerPressed, [this](QEvent *event) { return SimWebView::event(event); }, LogTag)
{
    WriteLog(4, LogTag, "Constructing...\n");
    // The connections and the button placing below need the widgets that this call creates.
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
    // Qt holds back the resize event of a widget not yet shown, so the buttons are placed here and
    // do not wait for resizeEvent.
    TouchAndTypeNavigation::placeButtons({m_touchBackButton, m_touchForwardButton, m_touchCloseButton}, height);
}

void SimBrowserViewTouchAndType::resizeEvent(QResizeEvent *event)
{
    SimWebView::resizeEvent(event);
    // The view already has its new size when this event arrives, so height() is the new height.
    TouchAndTypeNavigation::placeButtons({m_touchBackButton, m_touchForwardButton, m_touchCloseButton}, height());
}

bool SimBrowserViewTouchAndType::event(QEvent *event)
{
    return m_navigation.event(event);
}

bool SimBrowserViewTouchAndType::handleSkinKey(int keyCode, const QString &, bool)
{
    return m_navigation.handleKey(keyCode);
}

void SimBrowserViewTouchAndType::installNavigation()
{
    m_scroller = m_navigation.installScroller();
}

bool SimBrowserViewTouchAndType::openTextEntryWindow(QString *tagName, QString *text)
{
    m_navigation.openTextEntryWindow(*tagName, *text);
    return true;
}

void SimBrowserViewTouchAndType::updateCursor(QEvent *event)
{
    m_navigation.updateCursor(event);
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
    // A repeated call during one load changes nothing: the address first shown stays until
    // showNavigationButtons hides the overlay.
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
    // Back and forward appear as a pair or not at all. After one followed link back is true and
    // forward false: both show, with forward disabled. With no history in either direction only
    // close is left.
    m_touchBackButton->setVisible(back || forward);
    m_touchForwardButton->setVisible(back || forward);
    m_touchBackButton->setEnabled(back);
    m_touchForwardButton->setEnabled(forward);
}
