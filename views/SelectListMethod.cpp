#include "views/SelectListMethod.h"

#include "views/SelectListPopup.h"
#include "views/SimWebView.h"

SelectListMethod::SelectListMethod(SimWebView *view)
    : m_view(view)
{
}

SelectListMethod::~SelectListMethod()
{
    if (!m_popup)
        return;
    // The engine drops its list while the page goes; it hears no more of it.
    m_popup->disconnect(this);
    m_popup->detach();
    m_popup->deleteLater();
}

void SelectListMethod::show(const QWebSelectData &data)
{
    if (!m_view) {
        emit didHide();
        return;
    }
    if (!m_popup) {
        m_popup = new SelectListPopup(m_view);
        connect(m_popup, &SelectListPopup::chosen, this, [this](int index) { emit selectItem(index, false, false); });
        connect(m_popup, &SelectListPopup::closed, this, &QWebSelectMethod::didHide);
    }
    m_popup->showList(m_view, data);
}

void SelectListMethod::hide()
{
}
