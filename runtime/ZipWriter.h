#ifndef ZIPWRITER_H
#define ZIPWRITER_H

#include <QString>
#include <QStringList>

// Writes one bundle: the files of a web-app folder as stored (uncompressed)
// entries. One writer is used for one packing.
class ZipWriter
{
public:
    ZipWriter() = default;
    ~ZipWriter();
    ZipWriter(const ZipWriter &) = delete;
    ZipWriter &operator=(const ZipWriter &) = delete;

    // Packs each path of relativeFiles (relative to folder, "/"-separated) under
    // its own name, taking its content from the last path of localizedFiles
    // that ends with it when there is one. On any failure the half-written
    // archive is closed and deleted and false is returned.
    bool zipFolder(const QString &folder, const QStringList &relativeFiles,
                   const QStringList &localizedFiles, const QString &archivePath);

private:
    bool fail(const QString &archivePath);

    void *m_archive = nullptr;
};

#endif // ZIPWRITER_H
