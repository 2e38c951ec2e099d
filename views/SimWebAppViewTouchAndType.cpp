/*
 * Adapts the web-app view to finger input: m_navigation turns mouse events into touch behaviour,
 * while this class places the option button and keeps the video player fitted to the view. Events
 * go through m_navigation and can reach the base view by the lambda from the constructor, which
 * bypasses this class's event() to avoid recursion.
 */
#include "views/SimWebAppViewTouchAndType.h"

#include "core/Log.h"
#include "core/ProfileHelpers.h"
#include "widgets/DeviceForms.h"
#include "device/PhoneKeys.h"
#include "views/VideoPlayerModule.h"

#include <QResizeEvent>

namespace {

const char *const LogTag = "SimWebAppViewTouchAndType";
// One flag for the whole file, so every view of this class gives its navigation the same variable.
bool gFingerPressed = false;

} // namespace

SimWebAppViewTouchAndType::SimWebAppViewTouchAndType(int mode, int resolution)
    : SimWebAppView(mode, resolution)
    , m_navigation(this, gFingerPressed, [this](QEvent *event) { return SimWebAppView::event(event); }, LogTag)
{
    WriteLog(4, LogTag, "Constructing...\n");
    // Creates the option button, which the connection and the geometry below both need.
    setupUi(this);
    connect(m_touchOptionButton, &QPushButton::clicked, this, &SimWebAppViewTouchAndType::openOptionsWindow);
    // No touch form exists for 320 by 240.
    if (resolution == Res240x320 || resolution == Res240x400)
        setViewGeometry(screenWidthForResolution(resolution), screenHeightForResolution(resolution));
    applyWebViewFonts(resolution, this);
}

SimWebAppViewTouchAndType::~SimWebAppViewTouchAndType()
{
    WriteLog(4, LogTag, "Destructing...\n");
}

void SimWebAppViewTouchAndType::setViewGeometry(int width, int height)
{
    setGeometry(0, 0, width, height);
    TouchAndTypeNavigation::placeButtons({m_touchOptionButton}, height);
}

void SimWebAppViewTouchAndType::resizeEvent(QResizeEvent *event)
{
    // The base tells the scrollbar overlay about the new size and accepts the event. A hidden
    // player can be left alone here, since openVideoPlayer() resizes it before showing it.
    SimWebView::resizeEvent(event);
    TouchAndTypeNavigation::placeButtons({m_touchOptionButton}, height());
    if (m_videoPlayer && m_videoPlayer->isVisible())
        resizeVideoPlayer();
}

bool SimWebAppViewTouchAndType::event(QEvent *event)
{
    return m_navigation.event(event);
}

bool SimWebAppViewTouchAndType::handleSkinKey(int keyCode, const QString &, bool)
{
    // Back closes the video player over the page before it leaves the page.
    if (keyCode == PhoneKeyRightSoft && m_videoPlayer && m_videoPlayer->isVisible()) {
        VideoPlayerModule::requestClose(m_videoPlayer);
        return true;
    }
    // With no player showing, the right soft key takes this way too.
    return m_navigation.handleKey(keyCode);
}

void SimWebAppViewTouchAndType::installNavigation()
{
    // The base's scrolling steps test this pointer and do nothing while it is null.
    m_scroller = m_navigation.installScroller();
}

bool SimWebAppViewTouchAndType::openTextEntryWindow(QString *tagName, QString *text)
{
    m_navigation.openTextEntryWindow(*tagName, *text);
    return true;
}

void SimWebAppViewTouchAndType::updateCursor(QEvent *event)
{
    m_navigation.updateCursor(event);
}

void SimWebAppViewTouchAndType::resizeVideoPlayer()
{
    if (m_videoPlayer)
        VideoPlayerModule::resize(m_videoPlayer, width(), height());
}
