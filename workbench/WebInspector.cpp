#include "workbench/WebInspector.h"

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

void WebInspector::contextMenuEvent(QContextMenuEvent *event)
{
    event->accept();
}
