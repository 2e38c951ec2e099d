#ifndef KORDANE_WIDGETS_SCRIPTEDDIALOGS_H
#define KORDANE_WIDGETS_SCRIPTEDDIALOGS_H

#include "core/DialogService.h"

#include <QList>
#include <QQueue>

// A dialog answerer for tests: installed while it lives, it records every
// request and answers with the queued answers in order. With the queue empty
// a message box is answered with its default button (or else its first
// button) and a file dialog is cancelled.
class ScriptedDialogs : public DialogAnswerer
{
public:
    ScriptedDialogs();
    ~ScriptedDialogs() override;
    ScriptedDialogs(const ScriptedDialogs &) = delete;
    ScriptedDialogs &operator=(const ScriptedDialogs &) = delete;

    void pushButton(QMessageBox::StandardButton button);
    void pushFiles(const QStringList &files);

    const QList<DialogRequest> &requests() const { return m_requests; }
    void clear();

    DialogAnswer answer(const DialogRequest &request) override;

private:
    DialogAnswerer *m_previous = nullptr;
    QQueue<DialogAnswer> m_answers;
    QList<DialogRequest> m_requests;
};

#endif
