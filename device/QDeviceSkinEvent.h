#ifndef QDEVICESKINEVENT_H
#define QDEVICESKINEVENT_H

#include "device/QTorvalineEvent.h"

#include <QString>

// A phone key going down (EventSkinKeyPress) or up (EventSkinKeyRelease).
// Built on the sender's stack and delivered synchronously to one widget.
class QDeviceSkinEvent : public QTorvalineEvent
{
public:
    QDeviceSkinEvent(int type, int keyCode, const QString &text, bool autoRepeat);

    int keyCode() const { return m_keyCode; }
    QString text() const { return m_text; }
    bool isAutoRepeat() const { return m_autoRepeat; }

private:
    int m_keyCode;
    QString m_text;
    bool m_autoRepeat;
};

#endif
