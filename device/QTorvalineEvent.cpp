/*
 * Passes the type number to QEvent and clears the accepted flag outside the known range.
 */
#include "device/QTorvalineEvent.h"

QTorvalineEvent::QTorvalineEvent(int type)
    : QEvent(static_cast<QEvent::Type>(type))
{
    if (type < FirstType || type > LastType)
        ignore();
}
