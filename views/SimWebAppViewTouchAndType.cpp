#include "views/SimWebAppViewTouchAndType.h"

#include "core/Log.h"
#include "core/ProfileHelpers.h"
#include "widgets/DeviceForms.h"
#include "device/FakeTouchEventGenerator.h"
#include "device/PhoneKeys.h"
#include "device/QtScroller.h"
#include "views/PhoneViewSupport.h"
#include "views/VideoPlayerModule.h"

namespace {

const char *const LogTag = "SimWebAppViewTouchAndType";
bool gFingerPressed = false;

} // namespace

SimWebAppViewTouchAndType::SimWebAppViewTouchAndType(int mode, int resolution)
    : SimWebAppView(mode, resolution)
{
    WriteLog(4, LogTag, "Constructing...\n");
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
    PhoneViewSupport::placeTouchButtons({m_touchOptionButton}, height);
}

bool SimWebAppViewTouchAndType::event(QEvent *event)
{
    PhoneViewSupport::PhoneKeyInput key;
    if (PhoneViewSupport::releasedPhoneKey(event, &key) && handleSkinKey(key.keyCode, key.text, key.autoRepeat))
        return true;
    return SimWebAppView::event(event);
}

bool SimWebAppViewTouchAndType::handleSkinKey(int keyCode, const QString &, bool)
{
    // Back closes the video player over the page before it leaves the page.
    if (keyCode == PhoneKeyRightSoft && m_videoPlayer && m_videoPlayer->isVisible()) {
        VideoPlayerModule::requestClose(m_videoPlayer);
        return true;
    }
    return PhoneViewSupport::handleTouchSkinKey(this, keyCode);
}

void SimWebAppViewTouchAndType::installNavigation()
{
    if (!m_scroller) {
        QtScroller::grabGesture(this, QtScroller::GestureByLeftButton);
        m_scroller = QtScroller::scroller(this);
    }
    if (!m_fakeTouchGenerator)
        m_fakeTouchGenerator = new FakeTouchEventGenerator(this);
}

bool SimWebAppViewTouchAndType::openTextEntryWindow(QString *tagName, QString *text)
{
    PhoneViewSupport::showTextEntryWindow(this, m_textEntryWindow, *tagName, *text, true, LogTag);
    return true;
}

void SimWebAppViewTouchAndType::updateCursor(QEvent *event)
{
    PhoneViewSupport::updateFingerCursor(event, gFingerPressed);
}

void SimWebAppViewTouchAndType::resizeVideoPlayer()
{
    if (m_videoPlayer)
        VideoPlayerModule::resize(m_videoPlayer, width(), height());
}
