/*
 * Fills in a phone key event and leaves it unaccepted unless the type is a key press or release.
 */
#include "device/QDeviceSkinEvent.h"

QDeviceSkinEvent::QDeviceSkinEvent(int type, int keyCode, const QString &text, bool autoRepeat)
    : QTorvalineEvent(type)
    , m_keyCode(keyCode)
    , m_text(text)
    , m_autoRepeat(autoRepeat)
{
    if (type != EventSkinKeyPress && type != EventSkinKeyRelease)
        ignore();
}
