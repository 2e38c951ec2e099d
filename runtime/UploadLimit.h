#pragma once

#include <QStringList>
#include <QtGlobal>

class QByteArray;
class QString;

// The phone's limit on what a page may upload, and the copies of chosen
// files that uploads are made from.
class UploadLimit
{
public:
    static constexpr qint64 MaxUploadBytes = 5242880;

    // Tells the user in the phone screen that an upload is over the limit.
    static void showTooLarge();

    enum class CopyResult { Copied, Refused, CopyFailed };
    // Copies a chosen file to target for an upload. Only a regular file
    // within the limit is taken, opened without blocking and read no further
    // than the limit, so a FIFO, a device or a huge file can neither hold the
    // program nor fill the disk: those are refused at once, the user told.
    // CopyFailed when the file cannot be read or the copy written (nothing is
    // left at target then).
    static CopyResult copyChosenFile(const QString &chosen, const QString &target);

    // The upload folder's copies of the files that a form body names.
    static QStringList copiesNamedIn(const QByteArray &body);
    // Removes those copies once their upload has ended.
    static void removeCopies(const QStringList &copies);
};
