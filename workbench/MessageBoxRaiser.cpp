#include "workbench/MessageBoxRaiser.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

MessageBoxRaiser::MessageBoxRaiser(QObject *parent)
    : QObject(parent)
{
}

void MessageBoxRaiser::expect(int delay)
{
    m_pending = true;
    activateLater(delay);
}

void MessageBoxRaiser::activateLater(int delay)
{
    QTimer::singleShot(delay, this, &MessageBoxRaiser::activate);
}

void MessageBoxRaiser::activate()
{
    if (!m_pending)
        return;
    // The box that was about to show is the active modal window by now.
    QWidget *box = QApplication::activeModalWidget();
    if (!box)
        return;
    box->setWindowState(box->windowState() & ~Qt::WindowMinimized);
    box->raise();
    box->activateWindow();
}
