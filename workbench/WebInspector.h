#ifndef KORDANE_WORKBENCH_WEBINSPECTOR_H
#define KORDANE_WORKBENCH_WEBINSPECTOR_H

#include <QWebInspector>

class FrontendWatch;
class QWebPage;

// The web engine's inspector as the inspector window holds it. It never
// closes on its own: a close request asks for the web app to be reloaded
// instead. It shows no context menu, neither of its own nor of the view in
// which the engine shows the front end.
class WebInspector : public QWebInspector
{
    Q_OBJECT

public:
    explicit WebInspector(QWidget *parent = nullptr);

    // Ends the engine's front end of the inspected page, so that the next
    // show opens one anew from the address set then. Hiding or unbinding the
    // page keeps it: the engine gives the same one back.
    void closeFrontend();

    // What the engine and the front end tell each other: a break, a reload.
    FrontendWatch *frontendWatch() const { return m_frontendWatch; }

signals:
    void reloadInspector();

protected:
    void closeEvent(QCloseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void childEvent(QChildEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static void keepFrontendSettings(QWebPage *frontend);

    FrontendWatch *m_frontendWatch;
};

#endif
