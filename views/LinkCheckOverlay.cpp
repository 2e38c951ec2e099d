#include "views/LinkCheckOverlay.h"

#include "views/LoaderForm.h"

#include <QUrl>

LinkCheckOverlay::LinkCheckOverlay(QObject *parent)
    : QObject(parent)
{
}

void LinkCheckOverlay::showOver(QWidget *view, const QUrl &url)
{
    if (m_form && m_form->parentWidget() != view)
        delete m_form;
    if (!m_form) {
        m_form = new LoaderForm(view);
        m_form->urlLabel->setAttribute(Qt::WA_NoSystemBackground);
        // Closing it only stops the waiting from covering the page.
        connect(m_form, &LoaderForm::cancelPageLoad, m_form, &QWidget::hide);
    }
    m_form->setFormGeometry(view->width(), view->height());
    m_form->urlLabel->setText(url.toString());
    // How long the answer takes is not known.
    m_form->progressBar->setRange(0, 0);
    m_form->show();
    m_form->raise();
}

void LinkCheckOverlay::hide()
{
    if (m_form)
        m_form->hide();
}

bool LinkCheckOverlay::isShown() const
{
    return m_form && m_form->isVisible();
}
