#ifndef KORDANE_CORE_TERMINATIONSIGNALS_H
#define KORDANE_CORE_TERMINATIONSIGNALS_H

#include <QObject>

class QSocketNotifier;

// SIGTERM (a logout, a service manager, kill) and SIGHUP (the terminal went)
// ask the program to end: while this object lives they reach the event loop
// as requested(), so the program can close as its own close does and keep
// what the user made. The handler only writes a byte to a socket; all the
// work runs on the GUI thread. One object at a time.
class TerminationSignals : public QObject
{
    Q_OBJECT

public:
    explicit TerminationSignals(QObject *parent = nullptr);
    // The signals end the process again, as they did before.
    ~TerminationSignals() override;

signals:
    void requested(int signalNumber);

private:
    void readSignals();

    QSocketNotifier *m_notifier = nullptr;
};

#endif
