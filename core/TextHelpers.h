#ifndef KORDANE_CORE_TEXTHELPERS_H
#define KORDANE_CORE_TEXTHELPERS_H

#include <QByteArray>
#include <QChar>
#include <QString>

bool isHexDigit(QChar c);
// True when every character is a hex digit; the empty text is.
bool isHexString(const QString &text);

// Decodes backslash escapes (\\ \b \f \n \r \t \uXXXX; any other escaped
// byte stands for itself) of UTF-8 bytes. `ok` is true only when the whole
// input was decoded; on failure the result is "".
QString unescapeText(const QByteArray &input, bool *ok);

// Breaks the longest word of a popup text after its 20th character when it
// is longer than 22, so it fits the phone screen; the rest stays as it is.
QString breakLongWord(const QString &text);

#endif
