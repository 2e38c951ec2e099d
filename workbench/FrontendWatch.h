#ifndef KORDANE_WORKBENCH_FRONTENDWATCH_H
#define KORDANE_WORKBENCH_FRONTENDWATCH_H

#include <QObject>
#include <QPointer>

class QWebPage;

// Listens to the traffic between the inspected page's engine and the front
// end the inspector hosts (the engine's own interface, or the debug back-end
// page that serves the browser inspector and the legacy client). It learns
// whether the page stands at a break from the engine's own pause and resume
// messages, so the program never runs a script in the page to ask, which a
// debugger would list and could stop in. The front end's reload of the page
// becomes a request of the program, which waits while the page is paused.
class FrontendWatch : public QObject
{
    Q_OBJECT

public:
    explicit FrontendWatch(QObject *parent = nullptr);

    // Watches the front end this page shows from its next document on.
    void watch(QWebPage *frontend);
    bool isPaused() const { return m_paused; }

    // The front end's script reports here.
    Q_INVOKABLE void enginePaused(bool paused);
    Q_INVOKABLE void reloadAsked();

signals:
    void pausedChanged(bool paused);
    // The front end asked the engine to reload the page; the engine was not told.
    void reloadRequested();

private:
    void frontendCleared();

    QPointer<QWebPage> m_frontend;
    bool m_paused = false;
};

#endif
