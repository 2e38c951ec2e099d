/*
 * Sends a question to the installed asker, or to DialogService while none is installed, and counts
 * the questions still open so that isAsking() can answer meanwhile.
 */
#include "core/PhonePrompt.h"

#include "core/DialogService.h"

namespace {

PhonePrompt::Asker &installedAsker()
{
    static PhonePrompt::Asker asker;
    return asker;
}

// A count, not a flag: when a nested question closes, the outer one still counts as open.
int gOpenQuestions = 0;

} // namespace

QMessageBox::StandardButton PhonePrompt::ask(const QString &title, const QString &text,
                                             QMessageBox::StandardButtons buttons)
{
    ++gOpenQuestions;
    const Asker &asker = installedAsker();
    const QMessageBox::StandardButton answer =
        asker ? asker(title, text, buttons)
              : DialogService::message(QMessageBox::NoIcon, nullptr, title, text, buttons);
    --gOpenQuestions;
    return answer;
}

bool PhonePrompt::isAsking()
{
    return gOpenQuestions > 0;
}

void PhonePrompt::setAsker(Asker asker)
{
    installedAsker() = std::move(asker);
}
