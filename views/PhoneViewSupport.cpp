/*
 * Helpers for page views: one lays the text-entry window over a view, one unpacks a phone key
 * release into plain values, and one steps back in the history or asks for the web app to close.
 * They keep no state, so they can be called in any order.
 */
#include "views/PhoneViewSupport.h"

#include "core/Log.h"
#include "device/QDeviceSkinEvent.h"
#include "device/QTorvalineEvent.h"
#include "views/SimWebView.h"
#include "views/TextEntryWindow.h"

#include <QPushButton>
#include <QWebHistory>

namespace PhoneViewSupport {

void showTextEntryWindow(QWidget *view, TextEntryWindow *window, const QString &tagName, const QString &text,
                         bool buttonsEnabled, const char *logTag)
{
    WriteLog(4, logTag, "openTextEntryWindow...\n");
    if (!window)
        return;
    window->setGeometry(0, 0, view->width(), view->height());
    // Mouse events the window leaves unhandled would otherwise pass on to its parent, the view
    // beneath.
    window->setAttribute(Qt::WA_NoMousePropagation);
    window->reparent(view, Qt::WindowFlags());
    window->setEnteredText(tagName, text);
    for (const char *name : {"pushButton_Ok", "pushButton_Cancel"}) {
        if (auto *button = window->findChild<QPushButton *>(QLatin1String(name)))
            button->setEnabled(buttonsEnabled);
    }
    window->show();
}

bool releasedPhoneKey(const QEvent *event, PhoneKeyInput *key)
{
    if (int(event->type()) != EventSkinKeyRelease)
        return false;
    // The type number alone does not prove the class, so the cast is checked too. On false, key is
    // left unchanged.
    const auto *skinEvent = dynamic_cast<const QDeviceSkinEvent *>(event);
    if (!skinEvent)
        return false;
    key->keyCode = skinEvent->keyCode();
    key->text = skinEvent->text();
    key->autoRepeat = skinEvent->isAutoRepeat();
    return true;
}

void goBackOrCloseWebApp(SimWebView *view)
{
    if (view->history()->canGoBack())
        view->back();
    else
        emit view->closeWebApp();
}

} // namespace PhoneViewSupport
