#ifndef KORDANE_WORKBENCH_WEBINSPECTOR_H
#define KORDANE_WORKBENCH_WEBINSPECTOR_H

#include <QWebInspector>

// The web engine's inspector as the inspector window holds it. It never
// closes on its own: a close request asks for the web app to be reloaded
// instead, and it shows no context menu of its own.
class WebInspector : public QWebInspector
{
    Q_OBJECT

public:
    explicit WebInspector(QWidget *parent = nullptr);

signals:
    void reloadInspector();

protected:
    void closeEvent(QCloseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
};

#endif
