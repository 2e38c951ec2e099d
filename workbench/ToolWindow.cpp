#include "workbench/ToolWindow.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

QRect availableArea()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

// Changing the window's flags would destroy and recreate its native window,
// and minimising it first plays the window manager's animation: a flicker
// and a repaint of both windows every time.
void bringForward(QWidget *window)
{
    window->showNormal();
    window->raise();
    window->activateWindow();
}
