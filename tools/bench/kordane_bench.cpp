// Times the simulator against a bare web view process (bare_webview) doing
// the same: start to a one-file app's end of loading, start to the start
// page's end of loading, the first start of both with empty data folders
// (and how that compares with the simulator's warm start), peak memory with
// the app open, and reloads through the IDE channel of apps of 1, 500 and
// 5,000 files, unchanged and after an edit of 100 files (to show the cost
// following the edit's size), against the bare view's reload of one page.
// Then the edits a developer makes, at 500 and 5,000 files: a reload after a
// save of the start page, of config.xml (which the simulator answers by
// opening the app anew), of a script the page loads and of a file it does
// not load, each against the bare view's reload and each checked to show the
// edit where the page can show it. Runs of the two alternate; medians and
// their ratios are printed beside each figure's goal.
//
// The simulator reports a finished load with a level-3 "Page loaded:" line
// in its log; every run gets a home, data, config and temporary folder of
// its own under one scratch folder, removed at the end. A page that is
// checked names itself in a request for an image from a loopback server of
// the benchmark, so the benchmark sees which version of it was shown.

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QSet>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <QUrl>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

const QByteArray kLoadedLine = "Page loaded: ";
const int kTimeoutMs = 30000;
// Both processes are left this long after the load before their peak
// memory is read, so that work which follows a load is counted too.
const int kSettleMs = 500;

struct Options {
    QString kordane;
    QString bare;
    int runs = 11;
    int reloads = 21;
    // "--starts 0" leaves the start-up comparisons out, "--plain-reloads 0"
    // the reloads of unchanged apps and after an edit of 100 files.
    bool starts = true;
    bool plainReloads = true;
};

bool writeFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

// A config.xml that declares the platform feature.
QByteArray configNaming(const QByteArray &startFile, const QByteArray &name)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<widget xmlns=\"http://www.w3.org/ns/widgets\" id=\"http://example.org/bench\" version=\"1.0\">\n"
           "  <name>" + name + "</name>\n  <content src=\"" + startFile + "\"/>\n"
           "  <feature name=\"veskline://api.vesk/Tamsar/1.0\"/>\n</widget>\n";
}

// A web app of one page beside its "config.xml", which declares the
// platform feature, and `extraFiles` small scripts in ten folders that the
// page does not load: they cost the simulator what an app's size costs it.
QString writeApp(const QString &folder, int extraFiles = 0)
{
    for (int i = 0; i < extraFiles; ++i)
        writeFile(QStringLiteral("%1/lib/part%2/file%3.js").arg(folder).arg(i % 10).arg(i), "var unused = 1;\n");
    writeFile(folder + QStringLiteral("/index.html"),
              "<html><head><title>Bench</title></head><body><p>One page.</p></body></html>");
    writeFile(folder + QStringLiteral("/config.xml"), configNaming("index.html", "Bench"));
    return folder + QStringLiteral("/config.xml");
}

// A page that names itself (marker) in a request to the witness at port.
QByteArray witnessedPage(const QByteArray &marker, quint16 port)
{
    return "<html><head><title>Bench</title></head><body><p>" + marker + "</p><img src=\"http://127.0.0.1:"
           + QByteArray::number(port) + "/" + marker + "\"></body></html>";
}

// The loopback server that witnessed pages ask: it notes the marker each
// request names and answers with no content at once.
class PageWitness
{
public:
    bool listen()
    {
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { answer(socket); });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        return m_server.listen(QHostAddress::LocalHost, 0);
    }
    quint16 port() const { return m_server.serverPort(); }

    void forget() { m_seen.clear(); }
    // Whether a page named marker since the last call; forgets what it saw.
    bool saw(const QByteArray &marker)
    {
        QElapsedTimer timer;
        timer.start();
        while (!m_seen.contains(marker) && timer.elapsed() < kTimeoutMs) {
            QCoreApplication::processEvents();
            QThread::usleep(200);
        }
        const bool seen = m_seen.contains(marker);
        m_seen.clear();
        return seen;
    }

private:
    void answer(QTcpSocket *socket)
    {
        QByteArray &request = m_requests[socket];
        request += socket->readAll();
        if (!request.contains("\r\n\r\n"))
            return;
        // "GET /marker HTTP/1.1"
        m_seen.insert(request.split(' ').value(1).mid(1));
        m_requests.remove(socket);
        socket->write("HTTP/1.1 204 No Content\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QHash<QTcpSocket *, QByteArray> m_requests;
    QSet<QByteArray> m_seen;
};

// A folder that stands for one user: HOME and the XDG folders under it,
// with the simulator's log switched on at level 3.
class Home
{
public:
    explicit Home(const QString &root)
        : m_root(root)
    {
        reset();
    }

    void reset()
    {
        QDir(m_root).removeRecursively();
        for (const char *sub : {"data", "config", "tmp"})
            QDir().mkpath(m_root + QLatin1Char('/') + QLatin1String(sub));
        writeFile(dataFolder() + QStringLiteral("Simulator_Log_Setting.xml"),
                  "<LogSetting><LOGLEVEL>3</LOGLEVEL></LogSetting>\n");
    }

    QString dataFolder() const { return m_root + QStringLiteral("/data/Orvel/Kordane/"); }
    QString logFile() const { return dataFolder() + QStringLiteral("Orvel_Kordane_Simulator.log"); }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), m_root);
        env.insert(QStringLiteral("XDG_DATA_HOME"), m_root + QStringLiteral("/data"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_root + QStringLiteral("/config"));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), m_root + QStringLiteral("/tmp"));
        env.insert(QStringLiteral("TMPDIR"), m_root + QStringLiteral("/tmp"));
        // The witnessed pages ask the benchmark itself.
        env.insert(QStringLiteral("no_proxy"), QStringLiteral("127.0.0.1"));
        if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")))
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // A message box would wait for a user who is not there.
        env.insert(QStringLiteral("KORDANE_HEADLESS_DIALOGS"), QStringLiteral("1"));
        return env;
    }

private:
    QString m_root;
};

// One started process and the number of loads it has reported so far.
class Subject
{
public:
    virtual ~Subject()
    {
        m_process.kill();
        m_process.waitForFinished();
    }

    bool start(const QString &program, const QStringList &arguments, const QProcessEnvironment &env)
    {
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.setStandardErrorFile(QProcess::nullDevice());
        m_process.start(program, arguments);
        return m_process.waitForStarted();
    }

    // Waits until the process has reported `count` loads in all.
    bool waitForLoads(int count)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < kTimeoutMs) {
            QCoreApplication::processEvents();
            if (loads() >= count)
                return true;
            if (m_process.state() != QProcess::Running)
                return false;
            QThread::usleep(200);
        }
        return false;
    }

    // The process's peak resident memory in KiB.
    qint64 peakMemory() const
    {
        QFile status(QStringLiteral("/proc/%1/status").arg(m_process.processId()));
        if (!status.open(QIODevice::ReadOnly))
            return 0;
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("VmHWM:"))
                return line.mid(6).trimmed().split(' ').first().toLongLong();
        }
        return 0;
    }

protected:
    virtual int loads() = 0;
    QProcess m_process;
};

class KordaneSubject : public Subject
{
public:
    explicit KordaneSubject(const Home &home)
        : m_log(home.logFile())
    {
        // Only this run's lines count.
        QFile::remove(home.logFile());
    }

protected:
    int loads() override
    {
        if (!m_log.isOpen() && !m_log.open(QIODevice::ReadOnly))
            return 0;
        m_text += m_log.readAll();
        return m_text.count(kLoadedLine);
    }

private:
    QFile m_log;
    QByteArray m_text;
};

class BareSubject : public Subject
{
protected:
    int loads() override
    {
        m_text += m_process.readAllStandardOutput();
        return m_text.count("loaded\n");
    }

private:
    QByteArray m_text;
};

struct Sample {
    double seconds = 0;
    qint64 memory = 0;
};

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Starts a process, waits for its first load and reads its peak memory.
bool timeStart(Subject &subject, const QString &program, const QStringList &arguments, const Home &home,
               Sample &sample)
{
    QElapsedTimer timer;
    timer.start();
    if (!subject.start(program, arguments, home.environment()) || !subject.waitForLoads(1))
        return false;
    sample.seconds = timer.nsecsElapsed() / 1e9;
    QThread::msleep(kSettleMs);
    sample.memory = subject.peakMemory();
    return true;
}

struct Figure {
    QString name;
    std::vector<double> kordane;
    std::vector<double> bare;
    QString unit;
    double goal;
};

QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

void printFigure(const Figure &figure)
{
    const double k = median(figure.kordane);
    const double b = median(figure.bare);
    const double ratio = b > 0 ? k / b : 0;
    out() << qSetFieldWidth(46) << Qt::left << figure.name << qSetFieldWidth(0) << "  kordane "
          << QString::number(k, 'f', 4) << figure.unit << "  bare " << QString::number(b, 'f', 4) << figure.unit
          << "  ratio " << QString::number(ratio, 'f', 2) << "  goal <= " << figure.goal
          << (ratio <= figure.goal ? "  met" : "  NOT met") << " (" << figure.kordane.size() << " runs)\n";
    out().flush();
}

// Alternates starts of the simulator and of the bare view. A fresh home for
// every run stands for a first start; otherwise both keep one home, warmed
// by a start that is not counted.
bool compareStarts(const Options &options, const QString &scratch, const QString &name,
                   const QStringList &kordaneArguments, const QStringList &bareArguments, bool fresh,
                   Figure &times, Figure *memory)
{
    Home kordaneHome(scratch + QStringLiteral("/home-kordane-") + name);
    Home bareHome(scratch + QStringLiteral("/home-bare-") + name);
    for (int run = -1; run < options.runs; ++run) {
        if (fresh) {
            kordaneHome.reset();
            bareHome.reset();
        }
        Sample kordane;
        Sample bare;
        {
            KordaneSubject subject(kordaneHome);
            if (!timeStart(subject, options.kordane, kordaneArguments, kordaneHome, kordane)) {
                out() << name << ": kordane did not report a loaded page; see " << kordaneHome.logFile() << "\n";
                return false;
            }
        }
        {
            BareSubject subject;
            if (!timeStart(subject, options.bare, bareArguments, bareHome, bare)) {
                out() << name << ": bare_webview did not report a loaded page\n";
                return false;
            }
        }
        if (run < 0)
            continue;
        times.kordane.push_back(kordane.seconds);
        times.bare.push_back(bare.seconds);
        if (memory) {
            memory->kordane.push_back(kordane.memory / 1024.0);
            memory->bare.push_back(bare.memory / 1024.0);
        }
    }
    return true;
}

// What is changed before each of the simulator's reloads (not timed), as a
// save in an editor does, and what the page must show then; round counts
// the reloads from 0.
struct Edit {
    std::function<void(int round)> write;
    // The page the bare view loads in place of a reload of its own; empty: a reload.
    std::function<QString(int round)> barePage;
    // What the page shown by both must name after the reload; empty: not checked.
    std::function<QByteArray(int round)> marker;
};

// Reload over the IDE channel: the benchmark is the IDE, listening on a
// loopback port that both processes connect to; it sends the reload message
// and waits for the next load. Reloads of the two alternate.
bool compareReloads(const Options &options, const QString &scratch, const QString &config, const QString &page,
                    Figure &figure, const Edit &edit = Edit(), PageWitness *witness = nullptr)
{
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, 0))
        return false;
    const QString port = QString::number(server.serverPort());
    auto accept = [&server]() -> std::unique_ptr<QTcpSocket> {
        if (!server.waitForNewConnection(kTimeoutMs))
            return nullptr;
        return std::unique_ptr<QTcpSocket>(server.nextPendingConnection());
    };

    Home kordaneHome(scratch + QStringLiteral("/home-kordane-reload"));
    Home bareHome(scratch + QStringLiteral("/home-bare-reload"));
    KordaneSubject kordane(kordaneHome);
    if (!kordane.start(options.kordane, {QStringLiteral("-port"), port, QStringLiteral("-f"), config},
                       kordaneHome.environment()))
        return false;
    const std::unique_ptr<QTcpSocket> kordaneChannel = accept();
    BareSubject bare;
    if (!bare.start(options.bare, {page, port}, bareHome.environment()))
        return false;
    const std::unique_ptr<QTcpSocket> bareChannel = accept();
    if (!kordaneChannel || !bareChannel || !kordane.waitForLoads(1) || !bare.waitForLoads(1)) {
        out() << "reload: a process did not connect or load; see " << kordaneHome.logFile() << "\n";
        return false;
    }

    auto reload = [](Subject &subject, QTcpSocket &channel, const QByteArray &message, int loads) {
        QElapsedTimer timer;
        timer.start();
        channel.write(message);
        channel.flush();
        if (!subject.waitForLoads(loads))
            return -1.0;
        return timer.nsecsElapsed() / 1e9;
    };
    auto shown = [&](const char *who, int round) {
        if (!witness || !edit.marker || witness->saw(edit.marker(round)))
            return true;
        out() << "reload: " << who << " did not show the edit " << edit.marker(round) << "; see "
              << kordaneHome.logFile() << "\n";
        return false;
    };
    const QByteArray message = "{\"type\":\"SimCoreMessage\",\"method\":\"reload\",\"params\":{}}\n";
    // Both pages loaded before the first edit: what they asked for is not news.
    if (witness)
        witness->forget();
    // The first reload of each is not counted.
    for (int run = -1; run < options.reloads; ++run) {
        const int round = run + 1;
        if (edit.write)
            edit.write(round);
        const double k = reload(kordane, *kordaneChannel, message, run + 3);
        const QByteArray bareMessage = edit.barePage ? edit.barePage(round).toUtf8() + '\n' : "reload\n";
        const double b = k < 0 || !shown("kordane", round) ? -1 : reload(bare, *bareChannel, bareMessage, run + 3);
        if (k < 0 || b < 0) {
            out() << "reload: a reload did not finish; see " << kordaneHome.logFile() << "\n";
            return false;
        }
        if (!shown("bare_webview", round))
            return false;
        // Both settle before the next round.
        QThread::msleep(50);
        if (run < 0)
            continue;
        figure.kordane.push_back(k * 1000);
        figure.bare.push_back(b * 1000);
    }
    return true;
}

// The simulator's reload after a save of that many of the app's scripts.
Edit scriptsEdit(const QString &appFolder, int editedFiles)
{
    Edit edit;
    edit.write = [appFolder, editedFiles](int round) {
        for (int i = 0; i < editedFiles; ++i)
            writeFile(QStringLiteral("%1/lib/part%2/file%3.js").arg(appFolder).arg(i % 10).arg(i),
                      "var edited = " + QByteArray::number(round + 1) + ";\n");
    };
    return edit;
}

// A save of a script that the start page loads: the script shown must be
// the saved one.
Edit loadedScriptEdit(const QString &appFolder, quint16 witnessPort)
{
    writeFile(appFolder + QStringLiteral("/index.html"),
              "<html><head><title>Bench</title><script src=\"js/app.js\"></script></head>"
              "<body><p>Script.</p></body></html>");
    Edit edit;
    edit.marker = [](int round) { return "script-" + QByteArray::number(round); };
    edit.write = [appFolder, witnessPort, marker = edit.marker](int round) {
        writeFile(appFolder + QStringLiteral("/js/app.js"),
                  "new Image().src = \"http://127.0.0.1:" + QByteArray::number(witnessPort) + "/" + marker(round)
                      + "\";\n");
    };
    return edit;
}

// A save of the start page: the page shown must be the saved one.
Edit startPageEdit(const QString &appFolder, quint16 witnessPort)
{
    Edit edit;
    edit.marker = [](int round) { return "start-page-" + QByteArray::number(round); };
    edit.write = [appFolder, witnessPort, marker = edit.marker](int round) {
        writeFile(appFolder + QStringLiteral("/index.html"), witnessedPage(marker(round), witnessPort));
    };
    return edit;
}

// A save of config.xml that names the other of two start pages and a new
// app name: the page shown must be the one named.
Edit configEdit(const QString &appFolder, quint16 witnessPort)
{
    for (const char *name : {"first", "second"})
        writeFile(QStringLiteral("%1/%2.html").arg(appFolder, QLatin1String(name)), witnessedPage(name, witnessPort));
    Edit edit;
    edit.marker = [](int round) { return QByteArray(round % 2 ? "second" : "first"); };
    edit.write = [appFolder, marker = edit.marker](int round) {
        writeFile(appFolder + QStringLiteral("/config.xml"),
                  configNaming(marker(round) + ".html", "Bench " + QByteArray::number(round)));
    };
    edit.barePage = [appFolder, marker = edit.marker](int round) {
        return QUrl::fromLocalFile(appFolder + QLatin1Char('/') + QString::fromLatin1(marker(round) + ".html"))
            .toString();
    };
    return edit;
}

Options parseOptions()
{
    Options options;
    options.kordane = QStringLiteral(KORDANE_PROGRAM_DIR "/kordane");
    options.bare = QCoreApplication::applicationDirPath() + QStringLiteral("/bare_webview");
    const QStringList arguments = QCoreApplication::arguments();
    for (int i = 1; i + 1 < arguments.size(); i += 2) {
        const QString name = arguments.at(i);
        const QString value = arguments.at(i + 1);
        if (name == QLatin1String("--runs"))
            options.runs = value.toInt();
        else if (name == QLatin1String("--reloads"))
            options.reloads = value.toInt();
        else if (name == QLatin1String("--kordane"))
            options.kordane = value;
        else if (name == QLatin1String("--starts"))
            options.starts = value != QLatin1String("0");
        else if (name == QLatin1String("--plain-reloads"))
            options.plainReloads = value != QLatin1String("0");
    }
    return options;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const Options options = parseOptions();
    QTemporaryDir scratch;
    if (!scratch.isValid() || !QFile::exists(options.kordane) || !QFile::exists(options.bare)) {
        out() << "usage: kordane_bench [--runs N] [--reloads N] [--kordane PATH] [--starts 0] [--plain-reloads 0]\n"
              << "needs " << options.kordane << " and " << options.bare << "\n";
        return 2;
    }
    const QString config = writeApp(scratch.path() + QStringLiteral("/app"));
    const QString appPage = QUrl::fromLocalFile(scratch.path() + QStringLiteral("/app/index.html")).toString();
    const QString startPage = QUrl::fromLocalFile(QFileInfo(options.kordane).absolutePath()
                                                  + QStringLiteral("/RecentFiles/index.html"))
                                  .toString();

    Figure appStart{QStringLiteral("start to a one-file app's loadFinished"), {}, {}, QStringLiteral(" s"), 1.2};
    Figure memory{QStringLiteral("peak memory, small app open"), {}, {}, QStringLiteral(" MiB"), 1.1};
    Figure startPageStart{QStringLiteral("start to the start page loaded"), {}, {}, QStringLiteral(" s"), 1.2};
    Figure firstStart{QStringLiteral("first start of both (empty data folders)"), {}, {}, QStringLiteral(" s"),
                      1.2};

    if (options.starts) {
        if (!compareStarts(options, scratch.path(), QStringLiteral("app"), {QStringLiteral("-f"), config}, {appPage},
                           false, appStart, &memory))
            return 1;
        printFigure(appStart);
        printFigure(memory);
        if (!compareStarts(options, scratch.path(), QStringLiteral("start"), {}, {startPage}, false, startPageStart,
                           nullptr))
            return 1;
        printFigure(startPageStart);
        if (!compareStarts(options, scratch.path(), QStringLiteral("first"), {QStringLiteral("-f"), config}, {appPage},
                           true, firstStart, nullptr))
            return 1;
        printFigure(firstStart);
        out() << qSetFieldWidth(46) << Qt::left << "kordane's first start / its warm start" << qSetFieldWidth(0) << "  "
              << QString::number(median(firstStart.kordane) / median(appStart.kordane), 'f', 2) << "\n";
    }
    if (options.plainReloads) {
        for (int files : {1, 500, 5000}) {
            const QString folder = scratch.path() + QStringLiteral("/reload%1").arg(files);
            const QString reloadConfig = writeApp(folder, files - 1);
            const QString reloadPage = QUrl::fromLocalFile(folder + QStringLiteral("/index.html")).toString();
            Figure reload{QStringLiteral("reload of a %1-file app (IDE channel)").arg(files), {}, {},
                          QStringLiteral(" ms"), files == 1 ? 1.2 : 1.3};
            if (!compareReloads(options, scratch.path(), reloadConfig, reloadPage, reload))
                return 1;
            printFigure(reload);
        }
        // A reload after an edit costs what the edit changed, not the app's size.
        const QString folder = scratch.path() + QStringLiteral("/edit5000-100");
        const QString editConfig = writeApp(folder, 4999);
        const QString editPage = QUrl::fromLocalFile(folder + QStringLiteral("/index.html")).toString();
        Figure reload{QStringLiteral("100-file edit, reload of a 5000-file app"), {}, {}, QStringLiteral(" ms"), 30.0};
        if (!compareReloads(options, scratch.path(), editConfig, editPage, reload, scriptsEdit(folder, 100)))
            return 1;
        printFigure(reload);
    }
    // The edits a developer makes, each reload beside the bare view's; the
    // page shown is checked to be the saved one where it shows the edit.
    PageWitness witness;
    if (!witness.listen())
        return 1;
    enum class Saved { StartPage, Config, LoadedScript, UnloadedFile };
    const struct {
        Saved saved;
        const char *name;
        double goal;
    } edits[] = {{Saved::StartPage, "start page", 3.0},
                 {Saved::Config, "config.xml", 5.0},
                 {Saved::LoadedScript, "loaded-script", 3.0},
                 {Saved::UnloadedFile, "unloaded-file", 3.0}};
    for (int files : {500, 5000}) {
        for (const auto &kind : edits) {
            const QString folder = scratch.path() + QStringLiteral("/edit-%1-%2").arg(int(kind.saved)).arg(files);
            const QString editConfig = writeApp(folder, files - 1);
            const QString editPage = QUrl::fromLocalFile(folder + QStringLiteral("/index.html")).toString();
            Figure reload{QStringLiteral("%1 edit, reload of a %2-file app").arg(QLatin1String(kind.name)).arg(files),
                          {}, {}, QStringLiteral(" ms"), kind.goal};
            Edit edit;
            switch (kind.saved) {
            case Saved::StartPage:
                edit = startPageEdit(folder, witness.port());
                break;
            case Saved::Config:
                edit = configEdit(folder, witness.port());
                break;
            case Saved::LoadedScript:
                edit = loadedScriptEdit(folder, witness.port());
                break;
            case Saved::UnloadedFile:
                edit = scriptsEdit(folder, 1);
                break;
            }
            if (!compareReloads(options, scratch.path(), editConfig, editPage, reload, edit, &witness))
                return 1;
            printFigure(reload);
        }
    }
    return 0;
}
