#include "runtime/UploadLimit.h"

#include "core/FileHelpers.h"
#include "core/Log.h"
#include "core/PhonePrompt.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char *const LogTag = "UploadLimit";
const qint64 CopyBlockBytes = 64 * 1024;

} // namespace

void UploadLimit::showTooLarge()
{
    PhonePrompt::ask(QCoreApplication::translate("UploadLimit", "error"),
                     QCoreApplication::translate(
                             "UploadLimit", "This file is too large to be uploaded. Chosse a file smaller than 5.0 MB."),
                     QMessageBox::Ok);
}

UploadLimit::CopyResult UploadLimit::copyChosenFile(const QString &chosen, const QString &target)
{
    // Opened without blocking, so that a FIFO cannot hold the program until
    // someone writes to it; only then is it known what the name stands for.
    const int descriptor = ::open(QFile::encodeName(chosen).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        return CopyResult::CopyFailed;
    QFile source;
    if (!source.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        return CopyResult::CopyFailed;
    }
    struct stat status {};
    if (::fstat(descriptor, &status) != 0)
        return CopyResult::CopyFailed;
    // A FIFO or a device has no end to upload; a larger file is refused
    // before a byte of it is copied.
    if (!S_ISREG(status.st_mode) || status.st_size > MaxUploadBytes) {
        WriteLog(2, LogTag, "refused %s: not a regular file of at most %lld bytes\n", chosen, MaxUploadBytes);
        showTooLarge();
        return CopyResult::Refused;
    }

    if (QFileInfo::exists(target) || QFileInfo(target).isSymLink())
        QFile::remove(target);
    QFile copy(target);
    if (!copy.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return CopyResult::CopyFailed;
    // The size is read, not trusted: the file may grow meanwhile.
    qint64 copied = 0;
    for (;;) {
        const QByteArray block = source.read(CopyBlockBytes);
        if (block.isEmpty())
            break;
        copied += block.size();
        if (copied > MaxUploadBytes) {
            copy.remove();
            showTooLarge();
            return CopyResult::Refused;
        }
        if (copy.write(block) != block.size())
            break;
    }
    if (source.error() != QFileDevice::NoError || copy.error() != QFileDevice::NoError || !copy.flush()) {
        WriteLog(1, LogTag, "cannot copy %s to %s\n", chosen, target);
        copy.remove();
        return CopyResult::CopyFailed;
    }
    return CopyResult::Copied;
}

QStringList UploadLimit::copiesNamedIn(const QByteArray &body)
{
    const QString folder = fileUploadPath();
    if (folder.isEmpty())
        return {};
    static const QRegularExpression fileNameField(QStringLiteral("filename=\"([^\"\\r\\n]*)\""));
    QStringList copies;
    QRegularExpressionMatchIterator matches = fileNameField.globalMatch(QString::fromUtf8(body));
    while (matches.hasNext()) {
        const QString sent = matches.next().captured(1);
        // The engine sends a line break or a quote of a name escaped; a name
        // that holds such an escape itself is sent as it is.
        QString unescaped = sent;
        unescaped.replace(QLatin1String("%0A"), QLatin1String("\n"))
            .replace(QLatin1String("%0D"), QLatin1String("\r"))
            .replace(QLatin1String("%22"), QLatin1String("\""));
        for (QString name : {sent, unescaped}) {
            name.replace(QLatin1Char('\\'), QLatin1Char('/'));
            // Only a plain name within the folder: the body is the page's.
            name = QFileInfo(name).fileName();
            const QString copy = QDir(folder).filePath(name);
            if (!name.isEmpty() && name != QLatin1String("..") && name != QLatin1String(".") && !copies.contains(copy))
                copies.append(copy);
        }
    }
    return copies;
}

void UploadLimit::removeCopies(const QStringList &copies)
{
    for (const QString &copy : copies) {
        const QFileInfo info(copy);
        if (info.isFile() && !info.isSymLink())
            QFile::remove(copy);
    }
}
