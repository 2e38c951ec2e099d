#ifndef BUNDLEENTRYNAME_H
#define BUNDLEENTRYNAME_H

#include <QString>

// Where an archive entry named entryName lands when unpacked into
// destinationFolder: an absolute, cleaned path inside that folder, or an empty
// text when the name is refused (absolute names, drive letters, backslashes,
// ".." segments, NUL bytes, or anything else that resolves outside the folder).
// A name that ends with "/" keeps its trailing slash, so callers can tell
// folder entries apart.
QString bundleEntryTarget(const QString &destinationFolder, const QString &entryName);

#endif // BUNDLEENTRYNAME_H
