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

    // Shows the list and, where the page's focused select is found, follows
    // the page's changes to it.
    void show(const QWebSelectData &data) override;
    void hide() override;
    // The list covers the phone screen, whatever the select's place and font.
    void setGeometry(const QRect &) override {}
    void setFont(const QFont &) override {}

private:
    QPointer<SimWebView> m_view;
    // A child of the view while shown, so it may go with the view first.
    QPointer<SelectListPopup> m_popup;
};
