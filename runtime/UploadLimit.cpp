#include "runtime/UploadLimit.h"

#include "core/PhonePrompt.h"

#include <QCoreApplication>

void UploadLimit::showTooLarge()
{
    PhonePrompt::ask(QCoreApplication::translate("UploadLimit", "error"),
                     QCoreApplication::translate(
                             "UploadLimit", "This file is too large to be uploaded. Chosse a file smaller than 5.0 MB."),
                     QMessageBox::Ok);
}
