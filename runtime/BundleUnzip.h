#ifndef BUNDLEUNZIP_H
#define BUNDLEUNZIP_H

#include <QString>
#include <QtGlobal>

// The most a bundle may unpack to, all entries together.
constexpr qint64 gMaxUnpackedBundleBytes = Q_INT64_C(1) << 30;

// Unpacks the zip archive at archivePath into destinationFolder. Returns 0 when
// every entry was written, -1 when the archive cannot be read or must be
// refused: an entry whose name leaves the folder, an encrypted entry, an
// unreadable, truncated or corrupt entry, an entry that cannot be written, or more than maxUnpackedBytes
// in all. Names, sizes and the check values of stored entries are checked
// before anything is written; an entry named twice is written once, with the
// last content. No event loop runs meanwhile. The archive is mapped while it
// is unpacked: it must be a private copy that nothing else changes meanwhile.
// On -1, *problem (when given) says why, for the user.
int unzipBundle(const QString &archivePath, const QString &destinationFolder,
                qint64 maxUnpackedBytes = gMaxUnpackedBundleBytes, QString *problem = nullptr);

#endif // BUNDLEUNZIP_H
