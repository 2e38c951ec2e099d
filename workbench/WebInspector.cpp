#include "workbench/WebInspector.h"

#include <QChildEvent>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QDebug>

WebInspector::WebInspector(QWidget *parent)
    : QWebInspector(parent)
{
    qDebug() << "WebInspector::WebInspector(QWidget* parent)" << this;
}

void WebInspector::closeEvent(QCloseEvent *event)
{
    event->ignore();
    emit reloadInspector();
}

void WebInspector::closeFrontend()
{
    // The engine ends its front end on the inspector's close, which this
    // class turns into a reload request when the user asks for it.
    QCloseEvent event;
    QWebInspector::closeEvent(&event);
}

void WebInspector::contextMenuEvent(QContextMenuEvent *event)
{
    event->accept();
}

void WebInspector::childEvent(QChildEvent *event)
{
    // The engine puts the front end's view in as a child; the right clicks
    // land on that view, which would otherwise show its own menu.
    if (event->added() && event->child()->isWidgetType())
        event->child()->installEventFilter(this);
    QWebInspector::childEvent(event);
}

bool WebInspector::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ContextMenu) {
        event->accept();
        return true;
    }
    return QWebInspector::eventFilter(watched, event);
}
