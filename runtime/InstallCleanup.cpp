#include "runtime/InstallCleanup.h"

#include "core/Log.h"

#include <QAtomicInt>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QThreadPool>
#include <QVector>
#include <QtConcurrent>

#include <ftw.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <utility>

namespace {

const char kTag[] = "WebAppInstaller";
// ioprio_set(2): the calling thread, the lowest level of the best-effort class.
constexpr int kIoprioWhoProcess = 1;
constexpr int kIoprioClassBestEffort = 2;
constexpr int kIoprioClassShift = 13;
constexpr int kIoprioLowestLevel = 7;
constexpr int kLowestNice = 19;

// One thread of the lowest priority deletes replaced installs and writes
// records, in the order they were asked for, so that neither competes with
// the page being shown.
QThreadPool &cleanupPool()
{
    static QThreadPool pool;
    pool.setMaxThreadCount(1);
    pool.setExpiryTimeout(-1);
    return pool;
}

void runAtLowPriority(const std::function<void()> &work)
{
    QtConcurrent::run(&cleanupPool(), [work] {
        // The lowest share of the processor and of the disk, for this thread
        // only; not the idle classes, which a busy machine starves, and the
        // program waits for this work when it ends.
        ::setpriority(PRIO_PROCESS, pid_t(::syscall(SYS_gettid)), kLowestNice);
        ::syscall(SYS_ioprio_set, kIoprioWhoProcess, 0,
                  (kIoprioClassBestEffort << kIoprioClassShift) | kIoprioLowestLevel);
        work();
    });
}

int removeEntry(const char *path, const struct stat *, int type, struct FTW *)
{
    return (type == FTW_DP ? ::rmdir(path) : ::unlink(path)) == 0 ? 0 : -1;
}

// Deletions of replaced installs and record writes that wait for
// afterPageLoaded(), in the order they were asked for.
QVector<std::function<void()>> &deferredWork()
{
    static QVector<std::function<void()>> work;
    return work;
}

} // namespace

void InstallCleanup::afterPage(std::function<void()> work)
{
    deferredWork().append(std::move(work));
}

void InstallCleanup::afterPageLoaded()
{
    const QVector<std::function<void()>> work = std::exchange(deferredWork(), {});
    if (!work.isEmpty())
        runAtLowPriority([work] {
            for (const std::function<void()> &step : work)
                step();
        });
}

void InstallCleanup::waitForCleanup()
{
    afterPageLoaded();
    cleanupPool().waitForDone();
}

// Spread over the thread pool the deletion would compete with the page.
void InstallCleanup::removeTree(const QString &folder)
{
    if (::nftw(QFile::encodeName(folder).constData(), removeEntry, 32, FTW_DEPTH | FTW_PHYS) != 0)
        WriteLog(1, kTag, "Cannot delete the replaced install %s\n", folder);
}

QString InstallCleanup::moveAside(const QString &folder, const QString &base)
{
    static QAtomicInt counter;
    const QString trash = QStringLiteral("%1.old%2-%3")
                              .arg(base)
                              .arg(QDateTime::currentMSecsSinceEpoch())
                              .arg(counter.fetchAndAddRelaxed(1));
    return QDir().rename(folder, trash) ? trash : QString();
}

void InstallCleanup::removeOffThread(const QString &folder)
{
    runAtLowPriority([folder] { removeTree(folder); });
}

void InstallCleanup::removeLeftovers(const QString &installFolder)
{
    static QSet<QString> swept;
    if (swept.contains(installFolder))
        return;
    swept.insert(installFolder);
    const QFileInfo install(installFolder);
    const QFileInfoList entries = install.dir().entryInfoList({install.fileName() + QStringLiteral(".old*")},
                                                              QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QFileInfo &entry : entries)
        removeOffThread(entry.absoluteFilePath());
}
