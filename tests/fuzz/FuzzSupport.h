#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

// What the harnesses share: a Qt application object made once, Qt's own
// messages silenced (the parsers warn about every damaged input, and
// printing would be most of the run), and a scratch folder of the process's
// own for parsers that read files.
namespace FuzzSupport {

QByteArray bytes(const uint8_t *data, size_t size);
// An empty folder, the same one on every call; emptied each time.
QString emptyScratchFolder();
void writeFile(const QString &path, const QByteArray &content);

} // namespace FuzzSupport
