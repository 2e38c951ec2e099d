#ifndef QTORVALINEEVENT_H
#define QTORVALINEEVENT_H

#include <QEvent>

// Type numbers of the program's own events. Phone keys (1103/1104) travel as
// QDeviceSkinEvent; 1105/1106 are plain QEvents handed straight to a view's
// cursor operation. 1100 and 1107 are accepted but never sent.
enum TorvalineEventType {
    EventViewReload = 1101,
    EventViewClose = 1102,
    EventSkinKeyPress = 1103,
    EventSkinKeyRelease = 1104,
    EventCursorOverActive = 1105,
    EventCursorLeftActive = 1106
};

// An event of the program's own. Only the types 1100 to 1107 arrive accepted,
// so a receiver can tell a stray type number by its accepted flag.
class QTorvalineEvent : public QEvent
{
public:
    static constexpr int FirstType = 1100;
    static constexpr int LastType = 1107;

    explicit QTorvalineEvent(int type);
};

#endif
