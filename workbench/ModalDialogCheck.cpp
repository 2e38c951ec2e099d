#include "workbench/ModalDialogCheck.h"

#include <QApplication>
#include <QWidget>

bool hasOpenDialog(DialogRule rule)
{
    const QWidget *modal = QApplication::activeModalWidget();
    if (!modal)
        return false;
    const QString className = QLatin1String(modal->metaObject()->className());
    if (className == QLatin1String("QMessageBox"))
        return true;
    if (rule == DialogRule::MessageOnly)
        return false;
    if (className == QLatin1String("QInputDialog"))
        return true;
    if (rule == DialogRule::MessageOrInput)
        return false;
    return className.contains(QLatin1String("dialog"), Qt::CaseInsensitive)
           || className == QLatin1String("CheckboxMessageWindow");
}
