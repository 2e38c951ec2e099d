#include "core/PhonePrompt.h"

#include "core/DialogService.h"

namespace {

PhonePrompt::Asker &installedAsker()
{
    static PhonePrompt::Asker asker;
    return asker;
}

} // namespace

QMessageBox::StandardButton PhonePrompt::ask(const QString &title, const QString &text,
                                             QMessageBox::StandardButtons buttons)
{
    const Asker &asker = installedAsker();
    if (asker)
        return asker(title, text, buttons);
    return DialogService::message(QMessageBox::NoIcon, nullptr, title, text, buttons);
}

void PhonePrompt::setAsker(Asker asker)
{
    installedAsker() = std::move(asker);
}
