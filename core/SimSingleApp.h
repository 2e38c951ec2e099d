#ifndef KORDANE_CORE_SIMSINGLEAPP_H
#define KORDANE_CORE_SIMSINGLEAPP_H

#include "core/SingleApplication.h"

// The simulator's application object: one instance per user, and a signal
// whenever the application or one of its windows becomes active.
class SimSingleApp : public SingleApplication
{
    Q_OBJECT

public:
    SimSingleApp(const QString &identifier, int &argc, char **argv);

signals:
    void applicationActivateEvent();

protected:
    bool event(QEvent *event) override;
};

#endif
