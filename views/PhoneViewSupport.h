#pragma once

#include <QString>

class QEvent;
class QWidget;
class SimWebView;
class TextEntryWindow;

// Steps the page views of both phone families share.
namespace PhoneViewSupport {

// Lays the text-entry window over the whole view and shows it with the
// field's kind and value. Its own buttons act only on touch phones; the
// soft keys act on the others.
void showTextEntryWindow(QWidget *view, TextEntryWindow *window, const QString &tagName, const QString &text,
                         bool buttonsEnabled, const char *logTag);

// A phone key as the views act on it.
struct PhoneKeyInput
{
    int keyCode = 0;
    QString text;
    bool autoRepeat = false;
};

// The phone key of a skin key release (1104); false for any other event.
bool releasedPhoneKey(const QEvent *event, PhoneKeyInput *key);

// Back on a page of the view's history: the page before it, or, on the
// first page, the web app closes.
void goBackOrCloseWebApp(SimWebView *view);

} // namespace PhoneViewSupport
