#include "views/SelectListMethod.h"

#include "views/SelectChangeWatch.h"
#include "views/SelectListPopup.h"
#include "views/SimWebView.h"

#include <QWebElementCollection>
#include <QWebFrame>

namespace {

// The engine opens the list of the select it has just given the focus.
QWebElement focusedSelect(QWebFrame *frame)
{
    const QWebElementCollection selects = frame->findAllElements(QStringLiteral("select"));
    for (const QWebElement &select : selects) {
        if (select.hasFocus())
            return select;
    }
    const QList<QWebFrame *> children = frame->childFrames();
    for (QWebFrame *child : children) {
        const QWebElement select = focusedSelect(child);
        if (!select.isNull())
            return select;
    }
    return QWebElement();
}

} // namespace

SelectListMethod::SelectListMethod(SimWebView *view)
    : m_view(view)
{
}

SelectListMethod::~SelectListMethod()
{
    if (!m_popup)
        return;
    // The engine drops its list, and the data it reads, while the select or
    // the page goes; it hears no more of it.
    m_popup->disconnect(this);
    m_popup->forgetData();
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
    if (QWebPage *page = m_view->page())
        SelectChangeWatch::start(focusedSelect(page->mainFrame()), m_popup, data.itemCount());
}

void SelectListMethod::hide()
{
    if (m_popup)
        m_popup->detach();
}
