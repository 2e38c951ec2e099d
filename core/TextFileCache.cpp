/*
 * Serves a file's text from memory while size and modification time match the stored ones.
 */
#include "core/TextFileCache.h"

#include <QFile>
#include <QFileInfo>
#include <QTextStream>

bool TextFileCache::read(const QString &path, QString *text)
{
    const QFileInfo info(path);
    const auto found = m_entries.constFind(path);
    if (found != m_entries.cend() && info.exists() && found->size == info.size()
        && found->modified == info.lastModified()) {
        *text = found->text;
        return true;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        m_entries.remove(path);
        return false;
    }
    // Braces evaluate left to right, so time and size are taken before the text and do not
    // describe a later state.
    Entry entry{info.lastModified(), info.size(), QTextStream(&file).readAll()};
    *text = entry.text;
    m_entries.insert(path, entry);
    return true;
}
