#ifndef KORDANE_WORKBENCH_MESSAGEBOXRAISER_H
#define KORDANE_WORKBENCH_MESSAGEBOXRAISER_H

#include <QObject>

// Brings the panel's static message boxes forward. Such a box runs its own
// event loop, so the caller marks it pending and arms a timer before it
// shows it; when the timer fires, the box is the active modal window and is
// raised and activated. A box that closed before the timer fired is left
// alone.
class MessageBoxRaiser : public QObject
{
public:
    // Delays before a box is brought forward: the panel's boxes in general,
    // and those of the open paths.
    static constexpr int SoonMs = 10;
    static constexpr int AfterOpenMs = 100;

    explicit MessageBoxRaiser(QObject *parent = nullptr);

    // A box is about to show: it is brought forward after `delay` ms.
    void expect(int delay);
    // The box has closed.
    void done() { m_pending = false; }
    bool isPending() const { return m_pending; }
    // Brings forward after `delay` ms the box that is pending by then.
    void activateLater(int delay);
    // Brings forward the active modal window when a box is pending.
    void activate();

private:
    bool m_pending = false;
};

#endif
