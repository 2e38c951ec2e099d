#pragma once

#include <QByteArray>
#include <QList>

// Entity tags, the validators that let a browser ask whether the copy it
// keeps of a file is still the one the debug HTTP server would send.
namespace EntityTags {

// A strong tag for the bytes: a quoted digest of them.
QByteArray forContent(const QByteArray &content);

// Whether the values of a request's If-None-Match fields name the tag:
// "*", or a list of tags one of which equals it when an optional weakness
// mark "W/" is set aside. Fields that do not parse name nothing, so that
// the whole file is sent.
bool noneMatchNames(const QList<QByteArray> &fields, const QByteArray &tag);

} // namespace EntityTags
