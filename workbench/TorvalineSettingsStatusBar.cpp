/*
 * Funnels the cancel button and the Escape key into one signal, so a receiver handles both alike
 * and the popup itself stays open until told otherwise.
 */
#include "workbench/TorvalineSettingsStatusBar.h"

#include <QFrame>
#include <QKeyEvent>
#include <QPushButton>

TorvalineSettingsStatusBar::TorvalineSettingsStatusBar(QWidget *parent)
    : TorvalineWidget(parent)
{
    setupUi(this);
    frameHandle->installEventFilter(this);
    connect(testconnection_cancel_btn, &QPushButton::clicked, this,
            &TorvalineSettingsStatusBar::operationCancelClicked);
}

TorvalineSettingsStatusBar::~TorvalineSettingsStatusBar() = default;

void TorvalineSettingsStatusBar::keyPressEvent(QKeyEvent *event)
{
    // Escape ends here; other keys go on to the base class.
    if (event->key() == Qt::Key_Escape) {
        emit operationCancelClicked();
        return;
    }
    TorvalineWidget::keyPressEvent(event);
}
