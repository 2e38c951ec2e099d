#pragma once

#include "ui_CheckBoxMessageBox.h"

#include <QDialog>

// A desktop question with OK, Cancel and a check box to remember the answer.
// The owner reads m_okClicked and m_remember after exec() returns.
class CheckboxMessageWindow : public QDialog, public Ui_CheckBoxMessageBox
{
    Q_OBJECT

public:
    explicit CheckboxMessageWindow(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

    void setRemember(bool remember);

    bool m_okClicked = true;
    bool m_remember = false;

public slots:
    // Starts each question unanswered and unchecked.
    int exec() override;
    void OKClicked();
    void CancelClicked();
    void RemCheckBoxClicked(int state);
};
