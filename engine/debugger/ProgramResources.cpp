#include "engine/debugger/ProgramResources.h"

#include "engine/debugger/EntityTags.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QResource>

namespace {
// The engine's inspector interface was written for this engine alone. Its
// style sheets select with ":matches()", which current browsers know only as
// ":is()"; they drop every rule that names it, and the interface's panels
// overlap. Its scripts call interfaces of this engine that current browsers
// no longer have: its page loads our stand-ins for them first.
QByteArray forCurrentBrowsers(const QString &name, QByteArray content)
{
    if (!name.startsWith(QLatin1String(":/webkit/inspector/")))
        return content;
    if (name.endsWith(QLatin1String(".css"))) {
        content.replace(":matches(", ":is(");
    } else if (name == QLatin1String(":/webkit/inspector/UserInterface/Main.html")) {
        const int firstScript = content.indexOf("<script");
        if (firstScript >= 0)
            content.insert(firstScript,
                           "<script src=\"../../../debug-agent/remote-inspector/InterfaceShims.js\"></script>\n");
    }
    return content;
}

// A tag as computed, with what the file's stored bytes were then.
struct KnownTag
{
    qint64 storedSize;
    uint storedHash;
    QByteArray tag;
};
} // namespace

namespace ProgramResources {

bool read(const QString &name, QByteArray &content)
{
    if (!name.startsWith(QLatin1String(":/")))
        return false;
    QFile file(name);
    if (!QFileInfo(name).isFile() || !file.open(QIODevice::ReadOnly))
        return false;
    content = forCurrentBrowsers(name, file.readAll());
    return true;
}

QByteArray entityTag(const QString &name, QByteArray *content)
{
    if (!name.startsWith(QLatin1String(":/")))
        return QByteArray();
    const QResource resource(name);
    if (!resource.isValid() || !QFileInfo(name).isFile())
        return QByteArray();
    // The stored bytes, compressed or not, are hashed where they lie: far
    // cheaper than reading the file, and enough to notice a changed tree.
    const qint64 storedSize = resource.size();
    const uint storedHash = qHashBits(resource.data(), size_t(storedSize));

    static QMutex mutex;
    static QHash<QString, KnownTag> known;
    QMutexLocker lock(&mutex);
    const auto found = known.constFind(name);
    if (found != known.constEnd() && found->storedSize == storedSize && found->storedHash == storedHash)
        return found->tag;
    QByteArray bytes;
    if (!read(name, bytes))
        return QByteArray();
    const QByteArray tag = EntityTags::forContent(bytes);
    known.insert(name, {storedSize, storedHash, tag});
    if (content)
        *content = bytes;
    return tag;
}

bool isInterfaceFile(const QString &name)
{
    return name.startsWith(QLatin1String(":/webkit/inspector/")) || name.startsWith(QLatin1String(":/debug-agent/"));
}

QByteArray interfaceVersion()
{
    static const QByteArray version = [] {
        QCryptographicHash digest(QCryptographicHash::Sha1);
        for (const char *folder : {":/webkit/inspector", ":/debug-agent"}) {
            QStringList names;
            QDirIterator files(QLatin1String(folder), QDir::Files, QDirIterator::Subdirectories);
            while (files.hasNext())
                names.append(files.next());
            names.sort();
            // The files as served: what the program changes in them counts.
            for (const QString &name : names) {
                QByteArray content;
                read(name, content);
                digest.addData(name.toUtf8() + '\0' + QByteArray::number(content.size()) + '\0');
                digest.addData(content);
            }
        }
        return digest.result().toHex().left(16);
    }();
    return version;
}

} // namespace ProgramResources
