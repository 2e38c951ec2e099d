#ifndef KORDANE_CORE_LOGARG_H
#define KORDANE_CORE_LOGARG_H

#include <QByteArray>
#include <QString>

#include <type_traits>

// One argument of a WriteLog call, copied so the logger never reads a C
// vararg: a number (integers, bools, chars and enumerations) or a text (C
// strings, QString as UTF-8, QByteArray, QLatin1String). A null C string is
// a text that prints nothing. Any other type does not compile.
class LogArg
{
public:
    LogArg() = default;
    LogArg(const char *text) : m_isText(true), m_text(text) {}
    LogArg(char *text) : LogArg(static_cast<const char *>(text)) {}
    LogArg(const QByteArray &text) : m_isText(true), m_text(text) {}
    LogArg(const QString &text) : m_isText(true), m_text(text.toUtf8()) {}
    LogArg(QLatin1String text) : m_isText(true), m_text(text.data(), text.size()) {}
    template <typename T, std::enable_if_t<std::is_integral<T>::value || std::is_enum<T>::value, int> = 0>
    LogArg(T number) : m_number(static_cast<long long>(number)) {}
    template <typename T, std::enable_if_t<!std::is_integral<T>::value && !std::is_enum<T>::value, int> = 0>
    LogArg(const T &) = delete;

    bool isText() const { return m_isText; }
    long long number() const { return m_number; }
    const QByteArray &text() const { return m_text; }

private:
    bool m_isText = false;
    long long m_number = 0;
    QByteArray m_text;
};

#endif
