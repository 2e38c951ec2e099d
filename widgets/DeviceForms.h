#ifndef KORDANE_WIDGETS_DEVICEFORMS_H
#define KORDANE_WIDGETS_DEVICEFORMS_H

#include <QString>

class QWebView;
class QWidget;

// Builds the form ":/forms/<resolution>/<TT|NT|FT>/<formFile>" of the current
// device as a child of `parent`. None without a parent; none, after a warning
// box, when the device has no such form.
QWidget *loadDeviceForm(const QString &formFile, QWidget *parent);

// Gives a page view the platform font of its resolution at size 14, or the
// free stand-in family when the phone's fonts are absent; any other code
// leaves the view as it is.
void applyWebViewFonts(int resolution, QWebView *view);

#endif
