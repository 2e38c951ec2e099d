/*
 * Runs an application-modal question and keeps its answer in two public fields. The buttons set
 * m_okClicked and close the window, while the check box keeps m_remember in step.
 */
#include "views/CheckboxMessageWindow.h"

#include "core/Log.h"

namespace {

const char kTag[] = "CheckboxMessageWindow";

} // namespace

CheckboxMessageWindow::CheckboxMessageWindow(QWidget *parent, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    WriteLog(4, kTag, "Constructing..\n");
    setupUi(this);
    setAttribute(Qt::WA_NoMousePropagation);
    connect(OK_pushButton, &QPushButton::clicked, this, &CheckboxMessageWindow::OKClicked);
    connect(Cancel_pushButton, &QPushButton::clicked, this, &CheckboxMessageWindow::CancelClicked);
    connect(Rem_checkBox, &QCheckBox::stateChanged, this, &CheckboxMessageWindow::RemCheckBoxClicked);
    if (parent)
        parent->installEventFilter(this);
    setWindowModality(Qt::ApplicationModal);
}

void CheckboxMessageWindow::setRemember(bool remember)
{
    m_remember = remember;
    Rem_checkBox->setChecked(remember);
}

int CheckboxMessageWindow::exec()
{
    // Reset before the window opens, so closing it without a button counts as not confirmed and no
    // earlier answer carries over. A value given to setRemember() beforehand is cleared too.
    m_okClicked = false;
    m_remember = false;
    Rem_checkBox->setChecked(false);
    return QDialog::exec();
}

void CheckboxMessageWindow::OKClicked()
{
    // Set before accept(), which ends exec() and lets the caller read it.
    m_okClicked = true;
    accept();
}

void CheckboxMessageWindow::CancelClicked()
{
    // Both buttons accept: only m_okClicked tells them apart.
    m_okClicked = false;
    accept();
}

void CheckboxMessageWindow::RemCheckBoxClicked(int state)
{
    m_remember = state == Qt::Checked;
}
