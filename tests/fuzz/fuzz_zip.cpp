/*
 * Reads the input's zip directory, unpacks it in a scratch folder, then tries the same bytes as an
 * entry name, aborting when a result breaks a rule.
 */
#include "tests/fuzz/FuzzSupport.h"
#include "runtime/BundleEntryName.h"
#include "runtime/BundleUnzip.h"
#include "runtime/ZipDirectory.h"

#include <QDir>
#include <QDirIterator>

#include <cstdlib>

// A web-app bundle: nothing may land outside the folder it is unpacked into.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString scratch = FuzzSupport::emptyScratchFolder();
    const QString archive = scratch + QStringLiteral("/bundle.zip");
    const QString destination = scratch + QStringLiteral("/app");
    FuzzSupport::writeFile(archive, FuzzSupport::bytes(data, size));
    QDir().mkpath(destination);
    // Its directory is walked from the end records the bytes declare.
    const ZipDirectory directory = readZipDirectory(archive, 1000);
    // A directory reported as Valid must keep to the limit of 1000 passed in.
    if (directory.status == ZipDirectory::Status::Valid && directory.entries > 1000)
        std::abort();
    unzipBundle(archive, destination, 1 << 20);

    // The listing does not descend, so it sees only what lies directly beside the archive and the
    // destination.
    QDirIterator it(scratch, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    while (it.hasNext()) {
        const QString name = QFileInfo(it.next()).fileName();
        if (name != QLatin1String("bundle.zip") && name != QLatin1String("app"))
            std::abort();
    }

    const QString target = bundleEntryTarget(destination, QString::fromUtf8(FuzzSupport::bytes(data, size)));
    // An empty target counts as refused. The added slash keeps a sibling such as "/app2" from
    // passing as inside "/app".
    if (!target.isEmpty() && !target.startsWith(destination + QLatin1Char('/')))
        std::abort();
    return 0;
}
