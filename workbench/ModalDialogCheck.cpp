/*
 * Asks the phone's prompt first, then judges the active modal window by its class name.
 */
#include "workbench/ModalDialogCheck.h"

#include "core/PhonePrompt.h"

#include <QApplication>
#include <QWidget>

bool hasOpenDialog()
{
    if (PhonePrompt::isAsking())
        return true;
    const QWidget *modal = QApplication::activeModalWidget();
    if (!modal)
        return false;
    const QString className = QLatin1String(modal->metaObject()->className());
    // "QMessageBox" lacks the word "dialog", so it is named outright; "QFileDialog" matches by the
    // word.
    return className == QLatin1String("QMessageBox") || className == QLatin1String("QInputDialog")
           || className.contains(QLatin1String("dialog"), Qt::CaseInsensitive)
           || className == QLatin1String("CheckboxMessageWindow");
}
