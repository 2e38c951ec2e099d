#ifndef KORDANE_CORE_TEXTESCAPE_H
#define KORDANE_CORE_TEXTESCAPE_H

#include <QString>

// The one way a text is placed inside a JavaScript string literal (quoted
// with ' or "): backslash, both quotes, line breaks, U+2028, U+2029 and the
// other control characters are escaped, so the script sees the text as it is.
QString escapeJavaScriptString(const QString &text);

// The program's own code for an app's page, marked by its first line: a
// debugger of the page takes it for none of the app's scripts.
QString ownPageScript(const QString &code);

// The one way a text is placed into HTML, as element content or inside a
// quoted attribute.
QString escapeHtml(const QString &text);

#endif
