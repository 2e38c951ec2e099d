#pragma once

#include <QByteArray>
#include <QString>

// The content types the debug HTTP server gives its answers.
namespace ContentTypes {

// The type of a fetched file by the extension of its path's last component,
// compared case-sensitively; empty when the extension is not known.
QByteArray forFetchedPath(const QString &path);

// The type of a file of the program's resources: the types above, and the
// others the inspector interface is made of; text is marked UTF-8.
QByteArray forResource(const QString &path);

} // namespace ContentTypes
