/*
 * Installs itself as the dialog answerer on construction and puts the previous one back on
 * destruction. Nested instances must therefore be destroyed in reverse order.
 */
#include "widgets/ScriptedDialogs.h"

ScriptedDialogs::ScriptedDialogs()
    : m_previous(DialogService::setAnswerer(this))
{
}

ScriptedDialogs::~ScriptedDialogs()
{
    DialogService::setAnswerer(m_previous);
}

void ScriptedDialogs::pushButton(QMessageBox::StandardButton button)
{
    DialogAnswer answer;
    answer.button = button;
    m_answers.enqueue(answer);
}

void ScriptedDialogs::pushFiles(const QStringList &files)
{
    DialogAnswer answer;
    answer.files = files;
    m_answers.enqueue(answer);
}

void ScriptedDialogs::clear()
{
    m_answers.clear();
    m_requests.clear();
}

DialogAnswer ScriptedDialogs::answer(const DialogRequest &request)
{
    m_requests.append(request);
    // Message boxes and file dialogs share this one queue, so answers must be pushed in the order
    // in which the dialogs will come.
    if (!m_answers.isEmpty())
        return m_answers.dequeue();
    DialogAnswer answer;
    if (request.kind != DialogRequest::Message)
        return answer;
    if (request.defaultButton != QMessageBox::NoButton) {
        answer.button = request.defaultButton;
        return answer;
    }
    // Each button is one bit, tried from the lowest up: for Ok (0x400) with Cancel (0x400000), Ok
    // is chosen.
    for (int bit = QMessageBox::FirstButton; bit <= QMessageBox::LastButton; bit <<= 1) {
        if (request.buttons.testFlag(QMessageBox::StandardButton(bit))) {
            answer.button = QMessageBox::StandardButton(bit);
            break;
        }
    }
    return answer;
}
