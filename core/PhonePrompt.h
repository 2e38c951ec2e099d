#pragma once

#include <QMessageBox>
#include <QString>

#include <functional>

// The one way the simulator asks the user inside the phone screen (page
// alerts and confirmations, saved passwords, upload limits, downloads). The views layer
// installs the phone's own message box with setAsker(); until then, and in
// tests, questions go through DialogService.
class PhonePrompt
{
public:
    using Asker = std::function<QMessageBox::StandardButton(const QString &title, const QString &text,
                                                            QMessageBox::StandardButtons buttons)>;

    // Returns the chosen button, or QMessageBox::NoButton (0) when the box
    // was taken down without an answer.
    static QMessageBox::StandardButton ask(const QString &title, const QString &text,
                                           QMessageBox::StandardButtons buttons);

    // Installs the asker; an empty one restores DialogService.
    static void setAsker(Asker asker);

    // A question waits for the user's answer.
    static bool isAsking();
};
