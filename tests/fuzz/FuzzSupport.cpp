/*
 * Prepares the process for libFuzzer, which calls the initializer once before the first input, and
 * gives the harnesses their byte and file helpers.
 */
#include "tests/fuzz/FuzzSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>

namespace {

void dropMessage(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    // Fatal messages still abort, so that the fuzzer records the input as a crash.
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "%s\n", qPrintable(message));
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qInstallMessageHandler(dropMessage);
    // Never deleted: it must outlive every input.
    new QCoreApplication(*argc, *argv);
    return 0;
}

namespace FuzzSupport {

QByteArray bytes(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), int(size));
}

QString emptyScratchFolder()
{
    // Static, so the path stays the same between calls and the folder is removed at normal exit.
    static QTemporaryDir scratch;
    QDir folder(scratch.path() + QStringLiteral("/run"));
    folder.removeRecursively();
    QDir().mkpath(folder.path());
    return folder.path();
}

void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(content);
}

} // namespace FuzzSupport
