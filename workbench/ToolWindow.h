#ifndef KORDANE_WORKBENCH_TOOLWINDOW_H
#define KORDANE_WORKBENCH_TOOLWINDOW_H

#include <QRect>
#include <Qt>

class QWidget;

// The panel and its tool windows (phone, inspector, settings, device form)
// have no frame of their own.
const Qt::WindowFlags kToolWindowFlags = Qt::Window | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint;

// The primary screen's room for windows; empty without a screen.
QRect availableArea();

// Brings `window` to the front by raising and activating it.
void bringForward(QWidget *window);

#endif
