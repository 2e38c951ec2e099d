#ifndef KORDANE_CORE_PATHENVIRONMENT_H
#define KORDANE_CORE_PATHENVIRONMENT_H

#include <QByteArray>
#include <QString>

// PATH with `folder` appended as an entry of its own unless one of its
// entries is exactly `folder`.
QByteArray pathWithFolder(const QByteArray &path, const QString &folder);

// Puts the program's folder on this process's PATH, so the processes it
// starts find the files beside the program.
void setPathEnvironment();

#endif
