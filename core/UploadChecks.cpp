/*
 * Decides whether a chosen file may be uploaded, asking the user where needed. checkUploadFile()
 * refuses files over the limit, then lets optimizeImageForUpload() shrink a picture in place, and
 * asks about a large file only if that function did not deal with it.
 */
#include "core/UploadChecks.h"

#include "core/FileHelpers.h"
#include "core/Log.h"
#include "core/PhonePrompt.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QImage>
#include <QSaveFile>
#include <QStringList>

namespace {

// Sizes are in bytes and both limits are themselves allowed: exactly 5242880 is still accepted.
const qint64 gMaximumUploadSize = 5242880;
const qint64 gLargeUploadSize = 512000;
const int gMaximumImageWidth = 640;
const int gMaximumImageHeight = 480;

// The image format to write for a file suffix: "jpe" is a JPEG that Qt does
// not know by that name.
QByteArray imageFormat(const QString &suffix)
{
    if (suffix == QLatin1String("jpe"))
        return QByteArrayLiteral("jpg");
    return suffix.toLatin1();
}

QString tr(const char *text)
{
    return QCoreApplication::translate("UploadChecks", text);
}

} // namespace

// True means the file needs no further question, even if it was left unchanged; false means it is
// no listed image type or the prompt got another answer.
bool optimizeImageForUpload(const QString &path)
{
    static const QStringList imageSuffixes = {QStringLiteral("jpe"), QStringLiteral("jpeg"), QStringLiteral("jpg"),
                                              QStringLiteral("png"), QStringLiteral("bmp"), QStringLiteral("gif")};
    const QFileInfo info(path);
    const QString suffix = info.suffix().toLower();
    if (!imageSuffixes.contains(suffix))
        return false;

    const QMessageBox::StandardButton answer = PhonePrompt::ask(
        tr("resizing"), tr("Optimizing %1 for faster upload").arg(info.fileName()),
        QMessageBox::Ok);
    if (answer == QMessageBox::NoButton)
        return true;
    if (answer != QMessageBox::Ok)
        return false;

    const QImage image(path);
    if (image.isNull())
        return true;
    // Only ever shrink: enlarging a small picture makes the upload bigger.
    if (image.width() <= gMaximumImageWidth && image.height() <= gMaximumImageHeight)
        return true;
    // The picture is fitted into the box with its proportions kept: 1280 by 720 becomes 640 by
    // 360, and 1000 by 1000 becomes 480 by 480.
    const QImage scaled = image.scaled(gMaximumImageWidth, gMaximumImageHeight, Qt::KeepAspectRatio,
                                       Qt::FastTransformation);
    // The upload goes on with the original when the smaller copy cannot be
    // written (Qt writes no GIF, for one).
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and replaces the original only in commit(), so a failed
    // write leaves the picture intact.
    if (!file.open(QIODevice::WriteOnly) || !scaled.save(&file, imageFormat(suffix).constData())) {
        file.cancelWriting();
        WriteLog(1, "UploadChecks", "could not write the smaller %s\n", path);
    } else if (!file.commit()) {
        WriteLog(1, "UploadChecks", "could not replace %s\n", path);
    }
    return true;
}

// The size is taken before any shrinking, so a picture over the limit is refused without being
// offered for optimization.
bool checkUploadFile(const QString &path)
{
    const qint64 size = QFileInfo(path).size();
    if (size > gMaximumUploadSize) {
        PhonePrompt::ask(tr("error"), tr("This file is too large to be uploaded. Chosse a file smaller than 5.0 MB."),
                         QMessageBox::Ok);
        return false;
    }
    if (optimizeImageForUpload(path))
        return true;
    if (size > gLargeUploadSize) {
        const QMessageBox::StandardButton answer = PhonePrompt::ask(
            tr("size"),
            tr("This is a large file(%1) and will take a while to upload. Would you like to continue?")
                .arg(fileSizeText(size)),
            QMessageBox::Yes | QMessageBox::No);
        return answer == QMessageBox::Yes;
    }
    return true;
}
