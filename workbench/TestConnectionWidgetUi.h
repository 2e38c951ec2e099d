#ifndef KORDANE_WORKBENCH_TESTCONNECTIONWIDGETUI_H
#define KORDANE_WORKBENCH_TESTCONNECTIONWIDGETUI_H

class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;
class QWidget;

namespace Ui {

// The connectivity test's progress popup, built in code: a busy bar, a
// Cancel button and a status line inside the simulator's window frame.
class TestConnectionWidget
{
public:
    void setupUi(QWidget *popup);
    void retranslateUi(QWidget *popup);

    QFrame *frameHandle = nullptr;
    QFrame *frameHeaderRight = nullptr;
    QFrame *frameHeaderLeft = nullptr;
    QLabel *WindowTitleShadow = nullptr;
    QLabel *WindowTitle = nullptr;
    QFrame *frameBody = nullptr;
    QPushButton *testconnection_cancel_btn = nullptr;
    QProgressBar *progressBar = nullptr;
    QFrame *frameFooter = nullptr;
    QFrame *frameFooterRight = nullptr;
    QFrame *frameFooterLeft = nullptr;
    QLabel *testconnection_status_label = nullptr;
};

} // namespace Ui

#endif
