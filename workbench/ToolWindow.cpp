/*
 * Places and raises the frameless tool windows; the functions differ in which window is asked to
 * take the focus.
 */
#include "workbench/ToolWindow.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace ToolWindow {

QRect availableArea()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

void bringForward(QWidget *window)
{
    // Brings a minimised window back first, since raising alone would leave it minimised.
    window->showNormal();
    window->raise();
    window->activateWindow();
}

void bringToFront(QWidget *window, QWidget *companion)
{
    bringForward(window);
    companion->show();
    companion->raise();
}

void raiseInactive(QWidget *window, QWidget *companion)
{
    // The companion goes second, so when neither is active it is the last to ask for activation.
    if (!window->isActiveWindow())
        bringForward(window);
    if (!companion->isActiveWindow())
        bringForward(companion);
}

} // namespace ToolWindow
