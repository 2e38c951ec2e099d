#ifndef KORDANE_CORE_NETWORKHELPERS_H
#define KORDANE_CORE_NETWORKHELPERS_H

#include <QNetworkProxy>
#include <QNetworkReply>
#include <QString>

// The proxy the user chose in the settings window: the system's, an HTTP
// proxy ("NetworkProxy", "NetworkPort", default port 8080) or none.
QNetworkProxy proxyFromSettings();

// The local offset from UTC as the phone network sends it: "GMT+05:30",
// "GMT-10:00", "GMT+00:00".
QString timeZoneText();
// The same text for an offset in seconds east of UTC.
QString timeZoneTextForOffset(int offsetSeconds);

// The default locale's country number followed by "01".
QString networkCodeText();

// True for every content type but HTML and XHTML; the view controller
// downloads what is not a page.
bool isNonHtmlContentType(const QString &contentType);

// The name of a network error (a QNetworkReply::NetworkError code), "" for a
// code without one.
QString networkErrorName(int code);

// The page shown in place of one that could not be loaded; `detail` is shown
// as text.
QString errorPageHtml(const QString &detail, QNetworkReply::NetworkError error);

#endif
