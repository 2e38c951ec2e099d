/*
 * Covers a view with the loading form and fits its parts to the view's size and the phone's input
 * type. setFormGeometry() has to run before the form is shown and after each change of size, since
 * the constructor leaves the choice between close button and soft-key frame open.
 */
#include "views/LoaderForm.h"

#include "core/Log.h"
#include "core/WebAppManager.h"

namespace {

const char kTag[] = "LoaderForm";

} // namespace

LoaderForm::LoaderForm(QWidget *parent)
    : QWidget(parent)
{
    WriteLog(4, kTag, "Constructing..\n");
    setupUi(this);
    connect(events_close_btn, &QToolButton::clicked, this, &LoaderForm::onCloseClicked);
    m_loaderFrame->hide();
}

void LoaderForm::onCloseClicked()
{
    emit cancelPageLoad(QStringLiteral("optionclose"));
}

void LoaderForm::setFormGeometry(int width, int height)
{
    setGeometry(0, 0, width, height);
    m_loaderFrame->setGeometry(0, 0, width, height);
    // The order counts: the bar's width comes from mainFrame's new width, and the button's place
    // from the bar's new width. With a width of 240 and the bar at x = 10, the bar becomes 240 -
    // 10 - 5 = 225 wide.
    mainFrame->setGeometry(0, 0, width, mainFrame->height());
    progressBar->setGeometry(progressBar->x(), progressBar->y(), mainFrame->width() - progressBar->x() - 5,
                             progressBar->height());
    events_close_btn->move(progressBar->width() - events_close_btn->width() - 2, events_close_btn->y());

    // Without a current app the non-touch layout is used.
    const WebAppManager *webApp = WebAppManager::current();
    if (webApp && webApp->isTouchType()) {
        urlLabel->resize(mainFrame->width() - urlLabel->x() - 30, urlLabel->height());
        m_softkeyFrame->hide();
        events_close_btn->show();
        return;
    }
    urlLabel->resize(mainFrame->width() - urlLabel->x() - 10, urlLabel->height());
    events_close_btn->hide();
    // Other widths keep the bar where it was.
    if (width == 240 || width == 320)
        m_softkeyFrame->setGeometry(0, height - m_softkeyFrame->height(), width, m_softkeyFrame->height());
    m_softkeyFrame->show();
}
