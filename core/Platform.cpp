#include "core/Platform.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QStandardPaths>

#include <cerrno>
#include <cstdlib>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QMutex gPlatformMutex;
QString gProgramFolderOverride;

// Makes sure `path` is a real folder (not a link) of this user that nobody
// else can read or write. A folder of another user is refused, so a name
// taken in a shared /tmp cannot be used to plant files.
bool ensurePrivateFolder(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), 0700) == 0)
        return true;
    if (errno != EEXIST)
        return false;
    struct stat info;
    if (::lstat(native.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid())
        return false;
    if ((info.st_mode & 077) != 0 && ::chmod(native.constData(), 0700) != 0)
        return false;
    return true;
}

QString makeUniquePrivateFolder()
{
    QByteArray pattern = QFile::encodeName(QDir::tempPath() + QStringLiteral("/Kordane-XXXXXX"));
    if (!::mkdtemp(pattern.data()))
        return QString();
    return QFile::decodeName(pattern);
}

} // namespace

QString Platform::dataFolder()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.local/share");
    return base + QStringLiteral("/Orvel/Kordane/");
}

QString Platform::tempFolder()
{
    static const QString preferred = QDir::tempPath() + QStringLiteral("/Kordane-") + QString::number(::geteuid());
    static QString chosen;
    QMutexLocker lock(&gPlatformMutex);
    if (chosen.isEmpty())
        chosen = preferred;
    if (ensurePrivateFolder(chosen))
        return chosen;
    chosen = makeUniquePrivateFolder();
    return chosen;
}

QChar Platform::pathListSeparator()
{
    return QDir::listSeparator();
}

bool Platform::setEnvironment(const QString &name, const QString &value)
{
    return qputenv(QFile::encodeName(name).constData(), QFile::encodeName(value));
}

QString Platform::programFolder()
{
    {
        QMutexLocker lock(&gPlatformMutex);
        if (!gProgramFolderOverride.isEmpty())
            return gProgramFolderOverride;
    }
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
}

void Platform::setProgramFolder(const QString &path)
{
    QMutexLocker lock(&gPlatformMutex);
    gProgramFolderOverride = QDir::cleanPath(path);
}

QString Platform::keyboardScriptPath()
{
    return programFolder() + QStringLiteral("/launchKeyboard.sh");
}

bool Platform::acknowledgeReceivedData(qintptr socketDescriptor)
{
    // The option lasts only until the system's next acknowledgement
    // decision, so it is set after every read.
    const int on = 1;
    return setsockopt(int(socketDescriptor), IPPROTO_TCP, TCP_QUICKACK, &on, sizeof on) == 0;
}
