#pragma once

#include <QPointer>
#include <qwebkitplatformplugin.h>

class SelectListPopup;
class SimWebView;

// The engine's list of one select, on a page of a keypad phone: the engine
// asks it to show and hide the list and hears which entry was chosen; the
// list itself is a popup in the phone screen over the view.
class SelectListMethod : public QWebSelectMethod
{
public:
    explicit SelectListMethod(SimWebView *view);
    ~SelectListMethod() override;

    void show(const QWebSelectData &data) override;
    // The engine asks this of a press elsewhere on the page, which the OK
    // key's click sends after its own; like the engine's own list, this one
    // stays until the user closes it, the views reload or the select goes.
    void hide() override;
    // The list covers the phone screen, whatever the select's place and font.
    void setGeometry(const QRect &) override {}
    void setFont(const QFont &) override {}

private:
    QPointer<SimWebView> m_view;
    // A child of the view while shown, so it may go with the view first.
    QPointer<SelectListPopup> m_popup;
};
