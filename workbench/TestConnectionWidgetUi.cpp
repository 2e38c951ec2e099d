/*
 * Builds the popup's widgets at fixed pixel positions and dresses them with one style sheet.
 * setupUi() creates the header, body and footer from top to bottom and keeps the pointers in the
 * class's public members; retranslateUi() then fills in the texts, so it needs those members set.
 * The widgets get the popup or one of its frames as parent, which ties their lifetime to the
 * popup.
 */
#include "workbench/TestConnectionWidgetUi.h"

#include "core/FormBuilding.h"

#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

using FormBuilding::panel;
using FormBuilding::topLeftLabel;

namespace {

// Most rules select by object name, so a name given in setupUi() and its selector here have to
// change together; a mismatch raises no error, the widget just loses its look. The rules without a
// name, such as those for QPushButton, reach every such widget in the popup.
const char *const kStyleSheet =
    "QWidget#TestConnectionWidget { background-image: url(:/Window-assets/tarnsperant.png); }\n"
    "QLabel { color: #b5bfc2; font-size: 12px; }\n"
    "QLabel#WindowTitle { color: #1e1e1e; font-size: 10pt; font-weight: bold; }\n"
    "QLabel#WindowTitleShadow { color: rgba(132, 135, 134, 255); font-size: 10pt; font-weight: bold; }\n"
    "QLabel#testconnection_status_label { color: #b5bfc2; font-size: 11px; text-align: top;"
    " text-decoration: none; }\n"
    "a:link { color: rgb(141, 179, 191); }\n"
    "QFrame#frameBody { background-color: #2c2e2d; border: none;"
    " border-left: 5px solid rgb(55, 58, 56); border-right: 5px solid rgb(55, 58, 56); }\n"
    "QFrame#frameHandle { background-image: url(:/Window-assets/top_middle.png);"
    " background-repeat: repeat-x; padding: 0 10px; border: none; }\n"
    "QFrame#frameHeaderRight { background-image: url(:/Window-assets/top_right.png);"
    " background-position: right top; background-repeat: no-repeat; min-height: 44px; border: none; }\n"
    "QFrame#frameHeaderLeft { background-image: url(:/Window-assets/top_left.png);"
    " background-repeat: no-repeat; min-height: 44px; border: none; }\n"
    "QFrame#frameFooter { background-image: url(:/Window-assets/bot_middle.png);"
    " background-repeat: repeat-x; background-position: bottom; min-height: 33px; border: none; }\n"
    "QFrame#frameFooterRight { background-image: url(:/Window-assets/bot_right.png);"
    " background-position: right bottom; background-repeat: no-repeat; border: none; }\n"
    "QFrame#frameFooterLeft { background-image: url(:/Window-assets/bot_left.png);"
    " background-position: left bottom; background-repeat: no-repeat; border: none; }\n"
    "QPushButton { color: #B7B7B7; font-weight: bold; font-size: 12px; border: 2px solid black;"
    " border-radius: 8px; min-height: 30px; padding: 0px; border-image: url(:/Button/Button_Normal.png); }\n"
    "QPushButton:hover, QPushButton:focus { border-image: url(:/Button/Button_Hover.png); }\n"
    "QPushButton:pressed { border-image: url(:/Button/Button_Click.png); }\n"
    "QProgressBar { border-radius: 3px; min-height: 8px; background-color: rgb(132, 148, 153); }\n"
    "QProgressBar::chunk { background-image: url(:/Progressbar/Progress_blue.png); }\n";

// The first argument is the context under which translation files store these texts; with another
// one the look-up finds nothing and returns the English source.
QString translate(const char *text)
{
    return QCoreApplication::translate("TestConnectionWidget", text);
}

} // namespace

namespace Ui {

void TestConnectionWidget::setupUi(QWidget *popup)
{
    popup->setObjectName(QStringLiteral("TestConnectionWidget"));
    // Blocks input to the application's other windows while the popup is open.
    popup->setWindowModality(Qt::ApplicationModal);
    popup->resize(370, 166);
    // Minimum and maximum are equal, which fixes the size; the children have absolute positions
    // and would not follow a resize.
    popup->setMinimumSize(370, 166);
    popup->setMaximumSize(370, 166);
    popup->setAutoFillBackground(false);
    popup->setStyleSheet(QLatin1String(kStyleSheet));

    // The three bands fill the height without a gap: 53 for the header, 80 for the body and 33 for
    // the footer make 166.
    frameHandle = panel(popup, "frameHandle", QRect(0, 0, 370, 53));
    frameHeaderRight = panel(frameHandle, "frameHeaderRight", QRect(0, 0, 370, 80));
    frameHeaderLeft = panel(frameHeaderRight, "frameHeaderLeft", QRect(0, 0, 171, 53));
    // Made before the title and set one pixel to the right and below it, so the title is painted
    // over its own shadow.
    WindowTitleShadow = topLeftLabel(frameHeaderLeft, "WindowTitleShadow", QRect(11, 6, 190, 20));
    WindowTitle = topLeftLabel(frameHeaderLeft, "WindowTitle", QRect(10, 5, 190, 20));

    frameBody = panel(popup, "frameBody", QRect(0, 53, 370, 80));
    testconnection_cancel_btn = new QPushButton(frameBody);
    testconnection_cancel_btn->setObjectName(QStringLiteral("testconnection_cancel_btn"));
    testconnection_cancel_btn->setGeometry(270, 38, 81, 34);
    progressBar = new QProgressBar(frameBody);
    progressBar->setObjectName(QStringLiteral("progressBar"));
    progressBar->setGeometry(20, 16, 330, 8);
    // With the minimum at its default of 0, a maximum of 0 puts the bar in its busy state: it
    // shows activity but no percentage.
    progressBar->setMaximum(0);
    progressBar->setValue(-1);
    progressBar->setTextVisible(false);

    frameFooter = panel(popup, "frameFooter", QRect(0, 133, 370, 33));
    frameFooterRight = panel(frameFooter, "frameFooterRight", QRect(0, 0, 370, 33));
    frameFooterLeft = panel(frameFooter, "frameFooterLeft", QRect(0, 0, 120, 33));
    testconnection_status_label =
        topLeftLabel(frameFooterLeft, "testconnection_status_label", QRect(10, 10, 341, 20));
    // Status text is shown literally, so markup characters in a message are not interpreted.
    testconnection_status_label->setTextFormat(Qt::PlainText);

    retranslateUi(popup);
}

// Also puts the status line back to its starting text, so a later call replaces any progress
// message. The title and its shadow must be given the same text.
void TestConnectionWidget::retranslateUi(QWidget *popup)
{
    popup->setWindowTitle(translate("Testing Connectivity"));
    WindowTitleShadow->setText(translate("Testing connectivity"));
    WindowTitle->setText(translate("Testing connectivity"));
    testconnection_cancel_btn->setText(translate("Cancel"));
    testconnection_status_label->setText(translate("Connecting...."));
}

} // namespace Ui
