/*
 * Maps a path's extension to a content type by scanning small tables. Fetched files use the first
 * table alone; resources fall back to the second, then to a generic binary type.
 */
#include "engine/debugger/ContentTypes.h"

namespace {
struct Entry
{
    const char *extension;
    const char *type;
};

const Entry kFetched[] = {
    {"js", "text/javascript"}, {"css", "text/css"},  {"html", "text/html"}, {"htm", "text/html"},
    {"jpg", "image/jpeg"},     {"jpeg", "image/jpeg"}, {"png", "image/png"}, {"gif", "image/gif"},
    {"bmp", "image/bmp"},
};

const Entry kResourceOnly[] = {
    {"svg", "image/svg+xml"}, {"json", "application/json"}, {"txt", "text/plain"},
    {"xml", "application/xml"}, {"ui", "application/xml"},
};

template <int N>
QByteArray lookUp(const Entry (&table)[N], const QString &extension)
{
    for (const Entry &entry : table) {
        if (extension == QLatin1String(entry.extension))
            return entry.type;
    }
    return QByteArray();
}

QString extensionOf(const QString &path)
{
    // Cutting to the last component first keeps dots in folder names out: "/a.b/readme" gives a
    // null string, "/lib/x.min.js" gives "js".
    const QString name = path.section(QLatin1Char('/'), -1);
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot + 1);
}
} // namespace

namespace ContentTypes {

QByteArray forFetchedPath(const QString &path)
{
    const QString extension = extensionOf(path);
    return extension.isNull() ? QByteArray() : lookUp(kFetched, extension);
}

QByteArray forResource(const QString &path)
{
    QByteArray type = forFetchedPath(path);
    if (type.isEmpty())
        type = lookUp(kResourceOnly, extensionOf(path));
    if (type.isEmpty())
        type = "application/octet-stream";
    // Applied last, so it covers types from both tables: "a.js" becomes "text/javascript;
    // charset=utf-8", while "a.svg" and "a.xml" stay without a charset.
    if (type.startsWith("text/") || type == "application/json")
        type += "; charset=utf-8";
    return type;
}

} // namespace ContentTypes
