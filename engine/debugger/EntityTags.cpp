#include "engine/debugger/EntityTags.h"

#include <QCryptographicHash>

namespace {
bool isSpace(char c)
{
    return c == ' ' || c == '\t';
}

// Bytes allowed inside the quotes of a tag: visible ASCII but the quote,
// and any byte above ASCII.
bool isTagByte(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return byte == 0x21 || (byte >= 0x23 && byte != 0x7f);
}

// The tags of one field value, each with its quotes and without "W/";
// false when the value is not a list of tags.
bool parseList(const QByteArray &value, QList<QByteArray> &tags)
{
    int i = 0;
    const int size = value.size();
    for (;;) {
        while (i < size && (isSpace(value.at(i)) || value.at(i) == ','))
            ++i;
        if (i == size)
            return true;
        if (value.mid(i, 2) == "W/")
            i += 2;
        if (i == size || value.at(i) != '"')
            return false;
        const int close = value.indexOf('"', i + 1);
        if (close < 0)
            return false;
        for (int j = i + 1; j < close; ++j) {
            if (!isTagByte(value.at(j)))
                return false;
        }
        tags.append(value.mid(i, close - i + 1));
        i = close + 1;
        while (i < size && isSpace(value.at(i)))
            ++i;
        if (i < size && value.at(i) != ',')
            return false;
    }
}
} // namespace

namespace EntityTags {

QByteArray forContent(const QByteArray &content)
{
    return '"' + QCryptographicHash::hash(content, QCryptographicHash::Sha1).toHex() + '"';
}

bool noneMatchNames(const QList<QByteArray> &fields, const QByteArray &tag)
{
    QList<QByteArray> tags;
    for (const QByteArray &field : fields) {
        if (field.trimmed() == "*")
            return true;
        if (!parseList(field, tags))
            return false;
    }
    return tags.contains(tag);
}

} // namespace EntityTags
