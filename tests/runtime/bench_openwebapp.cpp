// Times opening generated local web apps through the web-app manager against
// a plain "cp -r" of the same folder, in one run. Each round syncs the disks,
// then runs, in alternating order, the copy and the open of the app after
// every one of its files changed (the previous install on disk, as after a
// save of everything); it also times opening the unchanged app again, next to
// a plain listing of its folder, and the reload a user waits for after an
// edit of one file (the install brought up to date and the page reloaded, or
// the app opened anew when it cannot be, to the page's end of loading), next
// to a bare web view's reload of the same page. A later run of the program is timed
// too: a new process opens the unchanged, installed app, alternating with a
// new process that only lists the app folder; each reports the time of its
// own step, so Qt's start-up in the first does not hide what the open costs.
// Medians of the rounds and their ratios are printed. Everything happens
// inside a private temporary folder.

#include "runtime/BrinWidgetManager.h"
#include "runtime/InstallCleanup.h"

#include "core/PlatformFeature.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <QUrl>
#include <QWebView>

#include <sys/time.h>

#include <algorithm>
#include <functional>

namespace {

constexpr int kRounds = 7;
constexpr qint64 kMegabyte = 1024 * 1024;
// The most an open may take, as a multiple of the copy.
constexpr double kGoal = 1.5;

struct AppShape {
    int files;
    qint64 bytes;
};

bool writeFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

// config.xml, index.html and data files spread over ten folders.
bool generateApp(const QString &folder, const AppShape &shape)
{
    const QByteArray config = "<?xml version='1.0' encoding='UTF-8'?>\n"
                              "<widget xmlns='http://www.w3.org/ns/widgets' id='http://example.org/bench'>\n"
                              "  <name>Bench</name>\n  <content src='index.html'/>\n"
                              "  <feature name='" + QByteArray(gPlatformFeatureUri.latin1()) + "/1.0'/>\n"
                              "</widget>\n";
    if (!writeFile(folder + "/config.xml", config) || !writeFile(folder + "/index.html", "<html>bench</html>"))
        return false;

    const int dataFiles = shape.files - 2;
    const qint64 perFile = shape.bytes / dataFiles;
    QRandomGenerator random(1234);
    QByteArray data(int(perFile), Qt::Uninitialized);
    for (int i = 0; i < dataFiles; ++i) {
        random.fillRange(reinterpret_cast<quint32 *>(data.data()), int(data.size() / sizeof(quint32)));
        const QString name = QStringLiteral("%1/assets/part%2/file%3.bin").arg(folder).arg(i % 10).arg(i);
        if (!writeFile(name, data))
            return false;
    }
    return true;
}

// Marks every file of the folder as changed, as a save of each would.
void touchAll(const QString &folder)
{
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        ::utimes(QFile::encodeName(it.next()).constData(), nullptr);
}

qint64 timed(const std::function<bool()> &work)
{
    QElapsedTimer timer;
    timer.start();
    return work() ? timer.elapsed() : -1;
}

qint64 timedMicro(const std::function<bool()> &work)
{
    QElapsedTimer timer;
    timer.start();
    return work() ? timer.nsecsElapsed() / 1000 : -1;
}

// Starts a load of view and waits until it has finished; false when it failed.
bool loadOf(QWebView &view, const std::function<void()> &start)
{
    QEventLoop loop;
    bool finished = false;
    bool loaded = false;
    const QMetaObject::Connection connection =
        QObject::connect(&view, &QWebView::loadFinished, &loop, [&](bool ok) {
            finished = true;
            loaded = ok;
            loop.quit();
        });
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    start();
    if (!finished)
        loop.exec();
    QObject::disconnect(connection);
    return loaded;
}

// Nothing of one measurement is left in flight for the next.
void settle()
{
    InstallCleanup::waitForCleanup();
    QProcess::execute(QStringLiteral("sync"), {});
}

qint64 median(QVector<qint64> values)
{
    std::sort(values.begin(), values.end());
    return std::max<qint64>(1, values.at(values.size() / 2));
}

QString ratio(qint64 part, qint64 whole)
{
    return QString::number(double(part) / double(whole), 'f', 2);
}

bool listFolder(const QString &folder)
{
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    qint64 bytes = 0;
    while (it.hasNext()) {
        it.next();
        bytes += it.fileInfo().size();
    }
    return bytes > 0;
}

// This program started anew with one step to do; its time from start to
// exit is counted, as a user's later start would count it, and the step's
// own time, which it prints, in *stepMs.
bool runSelf(const QString &step, const QString &path, qint64 *stepMs)
{
    QProcess process;
    process.start(QCoreApplication::applicationFilePath(), {step, path});
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return false;
    bool number = false;
    *stepMs = process.readAllStandardOutput().trimmed().toLongLong(&number);
    return number;
}

// Runs a step of a later run in this process and prints its time.
int timeStep(const std::function<bool()> &step)
{
    QElapsedTimer timer;
    timer.start();
    if (!step())
        return 1;
    QTextStream(stdout) << timer.elapsed() << '\n';
    return 0;
}

// A later run: a new process opens the app that the last one installed.
void measureLaterRuns(QTextStream &out, const QString &source, const QString &config, qint64 copy)
{
    QVector<qint64> opens;
    QVector<qint64> listings;
    QVector<qint64> openSteps;
    QVector<qint64> listSteps;
    for (int round = 0; round < kRounds; ++round) {
        settle();
        qint64 openStep = -1;
        qint64 listStep = -1;
        const auto openOnce = [&] { return runSelf(QStringLiteral("--open"), config, &openStep); };
        const auto listOnce = [&] { return runSelf(QStringLiteral("--list"), source, &listStep); };
        if (round % 2 == 0) {
            opens << timed(openOnce);
            listings << timed(listOnce);
        } else {
            listings << timed(listOnce);
            opens << timed(openOnce);
        }
        openSteps << openStep;
        listSteps << listStep;
    }
    const qint64 open = median(opens);
    const qint64 listing = median(listings);
    const qint64 openStep = median(openSteps);
    const qint64 listStep = median(listSteps);
    out << "  a new process opening the unchanged, installed app " << open << " ms, ratio to cp -r "
        << ratio(open, copy) << "; a new process listing the folder " << listing << " ms, ratio to it "
        << ratio(open, listing) << "\n"
        << "  in those processes, without their start-up: the open " << openStep << " ms, the listing " << listStep
        << " ms, ratio " << ratio(openStep, listStep) << "\n";
}

bool measure(QTextStream &out, const QString &work, const AppShape &shape, BrinWidgetManager &manager)
{
    const QString source = QDir(work).filePath(QStringLiteral("app%1").arg(shape.files));
    const QString copyFolder = source + QStringLiteral("-copy");
    const QString config = source + QStringLiteral("/config.xml");
    if (!generateApp(source, shape) || !manager.open(config, false)) {
        out << "cannot generate or open the web app\n";
        return false;
    }

    QVector<qint64> copies;
    QVector<qint64> opens;
    QVector<qint64> reopens;
    QVector<qint64> listings;
    for (int round = 0; round < kRounds; ++round) {
        QDir(copyFolder).removeRecursively();
        touchAll(source);
        settle();
        const auto copyOnce = [&] {
            return QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-r"), source, copyFolder}) == 0;
        };
        const auto openOnce = [&] { return manager.open(config, false); };
        qint64 copyTime = 0;
        qint64 openTime = 0;
        if (round % 2 == 0) {
            copyTime = timed(copyOnce);
            settle();
            openTime = timed(openOnce);
        } else {
            openTime = timed(openOnce);
            settle();
            copyTime = timed(copyOnce);
        }
        settle();
        const qint64 reopenTime = timed(openOnce);
        const qint64 listTime = timed([&] { return listFolder(source); });
        if (copyTime < 0 || openTime < 0 || reopenTime < 0 || listTime < 0) {
            out << "round " << round + 1 << " failed\n";
            return false;
        }
        copies << copyTime;
        opens << openTime;
        reopens << reopenTime;
        listings << listTime;
    }
    QDir(copyFolder).removeRecursively();

    // A reload after one file was saved, as the control panel does it, to
    // the page's end of loading, next to a bare view's reload of the page.
    QWebView phone;
    QWebView bare;
    const QMetaObject::Connection showing =
        QObject::connect(&manager, &WebAppManager::openWidget, &phone,
                         [&phone](const QString &url) { phone.load(QUrl::fromLocalFile(url)); });
    manager.setDefaultPageOpened(false);
    if (!loadOf(phone, [&] { manager.open(config, true); })
        || !loadOf(bare, [&] { bare.load(QUrl::fromLocalFile(source + QStringLiteral("/index.html"))); })) {
        out << "cannot show " << config << "\n";
        return false;
    }
    const QString edited = source + QStringLiteral("/assets/part0/file0.bin");
    QVector<qint64> reloads;
    QVector<qint64> bareReloads;
    for (int round = 0; round < kRounds * 3; ++round) {
        settle();
        if (!writeFile(edited, QByteArray(64, char('a' + round % 26)))) {
            out << "cannot edit " << edited << "\n";
            return false;
        }
        const auto reloadOnce = [&] {
            return loadOf(phone, [&] {
                if (manager.bringInstallUpToDate())
                    phone.reload();
                else
                    manager.open(config, true);
            });
        };
        const auto bareOnce = [&] { return loadOf(bare, [&] { bare.reload(); }); };
        if (round % 2 == 0) {
            reloads << timedMicro(reloadOnce);
            bareReloads << timedMicro(bareOnce);
        } else {
            bareReloads << timedMicro(bareOnce);
            reloads << timedMicro(reloadOnce);
        }
        if (reloads.last() < 0 || bareReloads.last() < 0) {
            out << "a reload after an edit did not load\n";
            return false;
        }
    }
    QObject::disconnect(showing);
    manager.setDefaultPageOpened(true);

    const qint64 copy = median(copies);
    const qint64 open = median(opens);
    const qint64 reopen = median(reopens);
    const qint64 listing = median(listings);
    out << "web app: " << shape.files << " files, " << shape.bytes / kMegabyte << " MB, " << kRounds
        << " rounds, medians\n"
        << "  cp -r " << copy << " ms; open after every file changed " << open << " ms, ratio " << ratio(open, copy)
        << " (goal at most " << QString::number(kGoal, 'f', 2) << ")\n"
        << "  open of the unchanged app " << reopen << " ms, ratio to cp -r " << ratio(reopen, copy)
        << "; listing the folder " << listing << " ms, ratio to it " << ratio(reopen, listing) << "\n";
    const qint64 reload = median(reloads);
    const qint64 bareReload = median(bareReloads);
    out << "  reload after a one-file edit, to the page's load " << QString::number(reload / 1000.0, 'f', 2)
        << " ms; a bare view's reload of the page " << QString::number(bareReload / 1000.0, 'f', 2)
        << " ms, ratio " << ratio(reload, bareReload) << "\n";
    measureLaterRuns(out, source, config, copy);
    QDir(source).removeRecursively();
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The steps of a later run, in a process of their own.
    if (argc == 3 && qstrcmp(argv[1], "--list") == 0)
        return timeStep([&] { return listFolder(QFile::decodeName(argv[2])); });
    if (argc == 3 && qstrcmp(argv[1], "--open") == 0) {
        QApplication app(argc, argv);
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
        BrinWidgetManager manager;
        return timeStep([&] { return manager.open(QFile::decodeName(argv[2]), false); });
    }
    QTemporaryDir work;
    if (!work.isValid())
        return 1;
    // The manager installs into the data folder and unpacks in the temporary
    // folder: both are kept inside the work folder.
    QDir().mkpath(work.filePath("data"));
    QDir().mkpath(work.filePath("tmp"));
    qputenv("XDG_DATA_HOME", QFile::encodeName(work.filePath("data")));
    qputenv("TMPDIR", QFile::encodeName(work.filePath("tmp")));
    QDir().mkpath(work.filePath("runtime"));
    QFile::setPermissions(work.filePath("runtime"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(work.filePath("runtime")));
    QApplication app(argc, argv);
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &message) {
        if (type != QtDebugMsg)
            QTextStream(stderr) << message << '\n';
    });

    QTextStream out(stdout);
    BrinWidgetManager manager;
    for (const AppShape &shape : {AppShape{500, 20 * kMegabyte}, AppShape{5000, 20 * kMegabyte},
                                  AppShape{500, 200 * kMegabyte}}) {
        if (!measure(out, work.path(), shape, manager))
            return 1;
        out.flush();
    }
    return 0;
}
