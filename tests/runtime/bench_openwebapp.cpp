// Times opening a generated local web app (500 files, 20 MB) through the
// web-app manager, which packs the folder and installs the bundle, next to a
// plain "cp -r" of the same folder in the same run. The target is at most
// three times the copy. Everything happens inside a private temporary folder.

#include "runtime/BrinWidgetManager.h"

#include "core/PlatformFeature.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>

namespace {

constexpr int kFileCount = 500;
constexpr qint64 kTotalBytes = 20 * 1024 * 1024;
constexpr int kRounds = 5;

bool writeFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

// config.xml, index.html and data files spread over ten folders.
bool generateApp(const QString &folder)
{
    const QByteArray config = "<?xml version='1.0' encoding='UTF-8'?>\n"
                              "<widget xmlns='http://www.w3.org/ns/widgets' id='http://example.org/bench'>\n"
                              "  <name>Bench</name>\n  <content src='index.html'/>\n"
                              "  <feature name='" + QByteArray(gPlatformFeatureUri.latin1()) + "/1.0'/>\n"
                              "</widget>\n";
    if (!writeFile(folder + "/config.xml", config) || !writeFile(folder + "/index.html", "<html>bench</html>"))
        return false;

    const int dataFiles = kFileCount - 2;
    const qint64 perFile = kTotalBytes / dataFiles;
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

qint64 timeCopy(const QString &source, const QString &target)
{
    QElapsedTimer timer;
    timer.start();
    const int status = QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-r"), source, target});
    return status == 0 ? timer.elapsed() : -1;
}

qint64 timeOpen(BrinWidgetManager &manager, const QString &configPath)
{
    QElapsedTimer timer;
    timer.start();
    const bool opened = manager.open(configPath, false);
    return opened ? timer.elapsed() : -1;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir work;
    if (!work.isValid())
        return 1;
    // The manager installs into the data folder and packs in the temporary
    // folder: both are kept inside the work folder.
    QDir().mkpath(work.filePath("data"));
    QDir().mkpath(work.filePath("tmp"));
    qputenv("XDG_DATA_HOME", QFile::encodeName(work.filePath("data")));
    qputenv("TMPDIR", QFile::encodeName(work.filePath("tmp")));
    QApplication app(argc, argv);
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &message) {
        if (type != QtDebugMsg)
            QTextStream(stderr) << message << '\n';
    });

    QTextStream out(stdout);
    const QString source = work.filePath("app");
    if (!generateApp(source)) {
        out << "cannot generate the web app\n";
        return 1;
    }

    BrinWidgetManager manager;
    QVector<qint64> opens;
    QVector<qint64> copies;
    for (int round = 0; round < kRounds; ++round) {
        const QString copy = work.filePath(QStringLiteral("copy%1").arg(round));
        const qint64 copyTime = timeCopy(source, copy);
        const qint64 openTime = timeOpen(manager, source + "/config.xml");
        if (copyTime < 0 || openTime < 0) {
            out << "round " << round + 1 << " failed\n";
            return 1;
        }
        QDir(copy).removeRecursively();
        copies.append(copyTime);
        opens.append(openTime);
        out << "round " << round + 1 << ": open " << openTime << " ms, cp -r " << copyTime << " ms\n";
    }

    std::sort(opens.begin(), opens.end());
    std::sort(copies.begin(), copies.end());
    const qint64 open = opens.at(kRounds / 2);
    const qint64 copy = std::max<qint64>(1, copies.at(kRounds / 2));
    out << "web app: " << kFileCount << " files, " << kTotalBytes / (1024 * 1024) << " MB\n"
        << "median: open " << open << " ms, cp -r " << copy << " ms, ratio "
        << QString::number(double(open) / double(copy), 'f', 2) << " (target at most 3.00)\n";
    return 0;
}
