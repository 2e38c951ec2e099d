#ifndef KORDANE_WORKBENCH_TOOLWINDOW_H
#define KORDANE_WORKBENCH_TOOLWINDOW_H

#include <QRect>
#include <Qt>

class QWidget;

// The panel and its tool windows (phone, inspector, settings, device form):
// they have no frame of their own, and come to the front by being raised
// and activated. Changing a window's flags would destroy and recreate its
// native window, and minimising it first plays the window manager's
// animation: a flicker and a repaint of both windows every time.
namespace ToolWindow {

const Qt::WindowFlags Flags = Qt::Window | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint;

// The primary screen's room for windows; empty without a screen.
QRect availableArea();

void bringForward(QWidget *window);
// `window` comes forward, and `companion` is shown above the others without
// taking the focus.
void bringToFront(QWidget *window, QWidget *companion);
// Each of the two that is not the active window comes forward.
void raiseInactive(QWidget *window, QWidget *companion);

} // namespace ToolWindow

#endif
