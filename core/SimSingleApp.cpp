/*
 * Turns activation events that reach the application object into a signal, emitted before the base
 * class handles the event.
 */
#include "core/SimSingleApp.h"

#include <QEvent>

SimSingleApp::SimSingleApp(const QString &identifier, int &argc, char **argv)
    : SingleApplication(identifier, argc, argv)
{
}

bool SimSingleApp::event(QEvent *event)
{
    if (event->type() == QEvent::ApplicationActivate || event->type() == QEvent::WindowActivate)
        emit applicationActivateEvent();
    return SingleApplication::event(event);
}
