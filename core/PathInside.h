#ifndef KORDANE_CORE_PATHINSIDE_H
#define KORDANE_CORE_PATHINSIDE_H

#include <QString>

// Whether path names something strictly inside folder (the folder itself is
// not inside it), as the file system will resolve it: the part of either that
// exists is followed through its links and "..", the part that does not
// exist yet is taken as written. A link that leads nowhere makes the answer
// false: writing through it would create its target wherever that is. Names
// compare case-sensitively, as the file system here does. Empty texts are
// inside nothing.
bool isPathInsideFolder(const QString &path, const QString &folder);

#endif
