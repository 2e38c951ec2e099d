#ifndef KORDANE_CORE_TEXTFILECACHE_H
#define KORDANE_CORE_TEXTFILECACHE_H

#include <QDateTime>
#include <QHash>
#include <QString>

// Keeps the text of files that are read again and again (the scripts and
// style sheets given to every page) and reads a file again only when its
// size or modification time changed. GUI thread only.
class TextFileCache
{
public:
    // The whole text of the file, read as text; false when it cannot be
    // opened.
    bool read(const QString &path, QString *text);

private:
    struct Entry {
        QDateTime modified;
        qint64 size = -1;
        QString text;
    };
    QHash<QString, Entry> m_entries;
};

#endif
