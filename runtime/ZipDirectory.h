#ifndef ZIPDIRECTORY_H
#define ZIPDIRECTORY_H

#include <QString>
#include <QtGlobal>

// What a zip archive's central directory holds, read by walking it from its
// start to its end rather than trusting the end record's count, which a
// 16-bit field can hold only modulo 65,536.
struct ZipDirectory {
    enum class Status { Valid, TooManyEntries, Refused };

    Status status = Status::Refused;
    // The entries walked; for TooManyEntries, more than the limit.
    qint64 entries = 0;
    // Why the archive was refused, for the user.
    QString problem;
};

// Opens only a regular file, without blocking. The archive is refused when
// it has no end record, when the directory's entries do not fill exactly
// the size its end record (or Zip64 record) declares, or when their number
// differs from the declared count, or when an entry is encrypted (there is
// no password to read it with). The walk stops after maxEntries + 1.
ZipDirectory readZipDirectory(const QString &archivePath, qint64 maxEntries);

#endif // ZIPDIRECTORY_H
