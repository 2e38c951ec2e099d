/*
 * Tests the loader that stands between callers and the connectivity library, with the fake library
 * loaded in its place. Each test gets a temporary folder holding the configuration, the fake's
 * script, its call log and the event files, all announced through environment variables. A test
 * writes the configuration, calls the API functions, then checks their statuses, the logged calls,
 * the thread count and whether the library is still mapped. Event files make the loader's watcher
 * thread unload and reload the library, so those results are polled for. Initialise and terminate
 * calls must balance, since the loader's state outlives a test.
 */
#include "installer/ApiConfiguration.h"
#include "installer/ApiHalf.h"
#include "installer/ConnectivityApi.h"
#include "installer/ServiceEventWatcher.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <dlfcn.h>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using Cobblet::statusLibraryNotFound;
using Cobblet::statusNotExported;
using Cobblet::statusNotLoaded;

namespace {

// One side of the API with its names and entry points, so that a single test body can run against
// either side.
struct Half
{
    const char *pathValue;
    const char *initializeName;
    const char *terminateName;
    PyloStatus (*initialize)(uint32_t, uint32_t);
    PyloStatus (*terminate)(uint32_t);
    uint32_t (*version)();
    uint32_t libraryVersion; // what the fake library's version query answers
};

// The data rows of addHalfRows refer to these by index, so the order must match there.
const Half halves[] = {
    {"DMAPI", "DMAPI_Initialize", "DMAPI_Terminate", &DMAPI_Initialize, &DMAPI_Terminate, &DMAPI_GetAPIVersion,
     0x301},
    {"FSAPI", "FSAPI_Initialize", "FSAPI_Terminate", &FSAPI_Initialize, &FSAPI_Terminate, &FSAPI_GetAPIVersion,
     0x302},
};

// The version query returns an unsigned value, so the loader's "not loaded" status arrives as its
// unsigned bit pattern.
const uint32_t notLoadedVersion = static_cast<uint32_t>(statusNotLoaded);

// Whether the library is still mapped into the process; a handle only
// cleared but never closed would keep it there.
bool inProcess(const char *libraryPath)
{
    // RTLD_NOLOAD yields a handle only if the library is already mapped. That handle is a
    // reference of its own, so it has to be closed or the probe itself would keep the library in
    // the process.
    void *library = dlopen(libraryPath, RTLD_NOW | RTLD_NOLOAD);
    if (!library)
        return false;
    dlclose(library);
    return true;
}

// Linux lists one directory here for each thread of the process.
int threadCount()
{
    return QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size();
}

// Asks for the device-management version on a thread of its own until
// stopped, remembering any answer that is neither the library's nor the
// loader's.
class VersionCaller
{
public:
    VersionCaller()
        : m_thread([this] {
            while (m_running) {
                const uint32_t version = DMAPI_GetAPIVersion();
                if (version != 0x301u && version != notLoadedVersion)
                    m_unexpected = version;
            }
        })
    {
    }

    // Joins even when a failed check leaves the test early; destroying a std::thread that is still
    // joinable would terminate the process.
    ~VersionCaller() { stop(); }

    // May be called twice: after the first join the thread is no longer joinable. The flag has to
    // be cleared before the join, or the loop would never end.
    void stop()
    {
        m_running = false;
        if (m_thread.joinable())
            m_thread.join();
    }

    // Zero means that nothing unexpected was seen; otherwise it is the latest such answer. It is
    // final only after stop().
    uint32_t unexpected() const { return m_unexpected; }

private:
    std::atomic<bool> m_running{true};
    std::atomic<uint32_t> m_unexpected{0};
    // Declared last because members are initialised in this order: the thread starts at once and
    // uses both atomics above.
    std::thread m_thread;
};

} // namespace

class tst_ConnectivityLoader : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void nestedInitialisationCountsReferences_data();
    void nestedInitialisationCountsReferences();
    void failedInitialisation_data();
    void failedInitialisation();
    void forwarders();
    void fallsBackToDefaultName_data();
    void fallsBackToDefaultName();
    void serviceEventsUnloadAndReload_data();
    void serviceEventsUnloadAndReload();
    void oneSignalReachesBothHalves();
    void forwardersNeverCallAFreedLibrary();
    void optionsDecideOnTheWatcher_data();
    void optionsDecideOnTheWatcher();
    void eventsThatCannotBeCreated();
    void libraryPathNamingAFifoDoesNotBlock_data();
    void libraryPathNamingAFifoDoesNotBlock();

private:
    void writeConfiguration(const QByteArray &text);
    void writeScript(const QByteArray &text);
    QStringList calls() const;
    void signalEvent(const char *eventName);
    QString eventFolder() const;
    void addHalfRows();

    std::unique_ptr<QTemporaryDir> m_folder;
};

// Runs before each test row. The assignment deletes the previous row's folder, so log and events
// start empty. No script is written here, so the fake answers with its defaults until a test
// writes one.
void tst_ConnectivityLoader::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    qputenv("COBBLET_API_CONFIG", QFile::encodeName(m_folder->filePath("api.conf")));
    qputenv("COBBLET_API_EVENTS", QFile::encodeName(eventFolder()));
    qputenv("TANDREL_FAKE_SCRIPT", QFile::encodeName(m_folder->filePath("script")));
    qputenv("TANDREL_FAKE_LOG", QFile::encodeName(m_folder->filePath("calls.log")));
    // Both halves name the same library file, so it leaves the process only when neither half
    // holds it.
    writeConfiguration("DMAPI=" TANDREL_FAKE_LIBRARY "\nFSAPI=" TANDREL_FAKE_LIBRARY "\n");
}

void tst_ConnectivityLoader::cleanup()
{
    // Leave both halves unloaded for the next test, whatever this one did.
    for (const Half &half : halves) {
        int open = 0;
        // A test that balanced its calls gets "not loaded" at once. With two initialisations left
        // open, two calls close them and the third ends the loop. The limit of ten keeps a loader
        // that never says so from hanging the run.
        while (open < 10 && half.terminate(0) != statusNotLoaded)
            ++open;
    }
}

// Replaces the whole file. It is closed, and so flushed, on return, before the next initialisation
// can read it. A failed QVERIFY in a helper marks the test as failed but returns only from the
// helper.
void tst_ConnectivityLoader::writeConfiguration(const QByteArray &text)
{
    QFile file(m_folder->filePath("api.conf"));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

void tst_ConnectivityLoader::writeScript(const QByteArray &text)
{
    QFile file(m_folder->filePath("script"));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

QStringList tst_ConnectivityLoader::calls() const
{
    QFile file(m_folder->filePath("calls.log"));
    // The log does not exist until the fake is first called, so a missing file means no calls.
    if (!file.open(QIODevice::ReadOnly))
        return QStringList();
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The mere existence of the file is the signal; it stays empty. QFile does not create folders, so
// a half with a watcher must have been initialised first, which creates the event folder.
void tst_ConnectivityLoader::signalEvent(const char *eventName)
{
    QFile file(QDir(eventFolder()).filePath(QLatin1String(eventName)));
    QVERIFY(file.open(QIODevice::WriteOnly));
}

QString tst_ConnectivityLoader::eventFolder() const
{
    return m_folder->filePath("events");
}

void tst_ConnectivityLoader::addHalfRows()
{
    QTest::addColumn<int>("half");
    QTest::newRow("device management") << 0;
    QTest::newRow("file system") << 1;
}

void tst_ConnectivityLoader::nestedInitialisationCountsReferences_data()
{
    addHalfRows();
}

void tst_ConnectivityLoader::nestedInitialisationCountsReferences()
{
    QFETCH(int, half);
    const Half &api = halves[half];
    // Only the version of the first initialisation, 30, is expected in the log. The nested one
    // with 31 must not reach the library.
    const QString initialized = QStringLiteral("%1\t30\t0").arg(QLatin1String(api.initializeName));
    const QString terminated = QStringLiteral("%1\t0").arg(QLatin1String(api.terminateName));

    QCOMPARE(api.terminate(0), statusNotLoaded);
    QCOMPARE(api.version(), notLoadedVersion);
    const int threadsBefore = threadCount();

    QCOMPARE(api.initialize(30, 0), 0);
    QCOMPARE(api.initialize(31, 0), 0);
    QCOMPARE(calls(), QStringList{initialized});
    // Two initialisations share one watcher thread.
    QCOMPARE(threadCount(), threadsBefore + 1);
    QCOMPARE(api.version(), api.libraryVersion);

    // The first terminate only lowers the count: the library still answers and no new call is
    // logged. The second one reaches the library.
    QCOMPARE(api.terminate(0), 0);
    QCOMPARE(api.version(), api.libraryVersion);
    QCOMPARE(calls(), QStringList{initialized});

    QCOMPARE(api.terminate(0), 0);
    QCOMPARE(calls(), (QStringList{initialized, terminated}));
    QCOMPARE(api.version(), notLoadedVersion);
    // The watcher's thread was told to stop; it ends on its own time.
    QTRY_COMPARE(threadCount(), threadsBefore);
    QVERIFY(!inProcess(TANDREL_FAKE_LIBRARY));
    // One terminate too many is answered by the loader itself.
    QCOMPARE(api.terminate(0), statusNotLoaded);
}

void tst_ConnectivityLoader::failedInitialisation_data()
{
    QTest::addColumn<QByteArray>("libraryPath");
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("loaded");
    QTest::addColumn<QStringList>("expectedCalls");

    QTest::newRow("library missing") << QByteArray("/nonexistent/libTandrel.so") << QByteArray() << statusLibraryNotFound
                                     << false << QStringList();
    // The partial library does load but lacks the initialise function. Expecting it unmapped
    // afterwards shows that the loader closed it again.
    QTest::newRow("initialise not exported, library let go")
        << QByteArray(TANDREL_PARTIAL_LIBRARY) << QByteArray() << statusNotExported << false << QStringList();
    // No terminate is expected in the log, because a library that refused to initialise is not
    // asked to terminate.
    QTest::newRow("library refuses") << QByteArray(TANDREL_FAKE_LIBRARY) << QByteArray("DMAPI_Initialize=-7") << -7
                                     << false << QStringList{"DMAPI_Initialize\t30\t0"};
    // The loader turns the library's 5 into 0, and the library stays loaded.
    QTest::newRow("positive status counts as success")
        << QByteArray(TANDREL_FAKE_LIBRARY) << QByteArray("DMAPI_Initialize=5") << 0 << true
        << QStringList{"DMAPI_Initialize\t30\t0", "DMAPI_Terminate\t0"};
}

void tst_ConnectivityLoader::failedInitialisation()
{
    QFETCH(QByteArray, libraryPath);
    QFETCH(QByteArray, script);
    QFETCH(int, status);
    QFETCH(bool, loaded);
    QFETCH(QStringList, expectedCalls);
    writeConfiguration("DMAPI=" + libraryPath);
    writeScript(script);

    QCOMPARE(DMAPI_Initialize(30, 0), status);
    QCOMPARE(DMAPI_GetAPIVersion(), loaded ? 0x301u : notLoadedVersion);
    QCOMPARE(inProcess(libraryPath.constData()), loaded);
    // The failed call still counts: one terminate matches it, a second finds nothing open.
    QCOMPARE(DMAPI_Terminate(0), 0);
    QCOMPARE(DMAPI_Terminate(0), statusNotLoaded);
    QCOMPARE(calls(), expectedCalls);
}

void tst_ConnectivityLoader::forwarders()
{
    // Before any initialisation, a forwarder returning a pointer answers null and one returning a
    // status answers statusNotLoaded.
    QCOMPARE(PyloAllocFileDataMemory(16), nullptr);
    QCOMPARE(PyloCloseFS(1), statusNotLoaded);

    QCOMPARE(DMAPI_Initialize(30, 0), 0);
    uint32_t handle = 0;
    QCOMPARE(PyloOpenDM(&handle), 0);
    QCOMPARE(handle, 100u);
    // The fake does not define this function, so the loader reports it as missing while the
    // library stays usable. PyloFindEnd below is the same case in the other half.
    QCOMPARE(PyloRefreshDeviceList(handle, 0), statusNotExported);
    QCOMPARE(PyloCloseDM(handle), 0);

    QCOMPARE(FSAPI_Initialize(32, 0), 0);
    void *memory = PyloAllocFileDataMemory(16);
    QVERIFY(memory);
    QCOMPARE(PyloFreeFileDataMemory(memory), 0);
    QCOMPARE(PyloFindEnd(1), statusNotExported);
    QCOMPARE(FSAPI_Terminate(0), 0);
    QCOMPARE(DMAPI_Terminate(0), 0);
    // The memory functions are absent because the fake does not log them, and the calls that were
    // not exported or came too early never reached it.
    QCOMPARE(calls(), (QStringList{"DMAPI_Initialize\t30\t0", "PyloOpenDM", "PyloCloseDM\t100",
                                   "FSAPI_Initialize\t32\t0", "FSAPI_Terminate\t0", "DMAPI_Terminate\t0"}));
}

void tst_ConnectivityLoader::fallsBackToDefaultName_data()
{
    QTest::addColumn<QByteArray>("configuration");
    QTest::newRow("no configuration") << QByteArray();
    QTest::newRow("path that does not load") << QByteArray("DMAPI=/nonexistent/libTandrel.so");
    // The path is the slash plus 259 letters, 260 characters before any terminator.
    QTest::newRow("path too long for its buffer") << "DMAPI=/" + QByteArray(259, 'a');
}

void tst_ConnectivityLoader::fallsBackToDefaultName()
{
    // Probes whether the default name can be found in this run, and closes it again so that the
    // loader does the loading itself. The checks below read the fake's log, so the name must lead
    // to a build of the fake.
    void *defaultLibrary = dlopen(Cobblet::ApiConfiguration::defaultLibraryName, RTLD_NOW | RTLD_LOCAL);
    if (!defaultLibrary)
        QSKIP("the default library is not on the search path of this run");
    dlclose(defaultLibrary);
    QFETCH(QByteArray, configuration);
    writeConfiguration(configuration);

    QCOMPARE(DMAPI_Initialize(30, 0), 0);
    QCOMPARE(DMAPI_GetAPIVersion(), 0x301u);
    QCOMPARE(DMAPI_Terminate(0), 0);
    QCOMPARE(calls(), (QStringList{"DMAPI_Initialize\t30\t0", "DMAPI_Terminate\t0"}));
}

void tst_ConnectivityLoader::serviceEventsUnloadAndReload_data()
{
    addHalfRows();
}

void tst_ConnectivityLoader::serviceEventsUnloadAndReload()
{
    QFETCH(int, half);
    const Half &api = halves[half];
    const QString terminated = QStringLiteral("%1\t0").arg(QLatin1String(api.terminateName));

    // A version and an option that differ from the other tests, so the reload below shows which of
    // them is kept.
    QCOMPARE(api.initialize(42, 5), 0);
    QCOMPARE(calls(), QStringList{QStringLiteral("%1\t42\t5").arg(QLatin1String(api.initializeName))});

    signalEvent(Cobblet::ServiceEventWatcher::unloadEventName);
    // The watcher works on its own thread, so the change is polled for. Once it shows, the
    // terminate call must already be logged and the library unmapped.
    QTRY_COMPARE(api.version(), notLoadedVersion);
    QCOMPARE(calls().last(), terminated);
    QVERIFY(!inProcess(TANDREL_FAKE_LIBRARY));
    // Waits until the unload event has been removed, so that it cannot be taken up again after the
    // reload.
    QTRY_VERIFY(!QFile::exists(QDir(eventFolder()).filePath(Cobblet::ServiceEventWatcher::unloadEventName)));

    // The library comes back with the version of the first initialisation.
    signalEvent(Cobblet::ServiceEventWatcher::reloadEventName);
    QTRY_COMPARE(api.version(), api.libraryVersion);
    // The reload repeats version 42 but passes option 0, not the caller's 5.
    QCOMPARE(calls().last(), QStringLiteral("%1\t42\t0").arg(QLatin1String(api.initializeName)));

    // The unload left the caller's initialisation open.
    QCOMPARE(api.terminate(0), 0);
    // The four are initialise, terminate by the unload, initialise by the reload, and this
    // terminate.
    QCOMPARE(calls().size(), 4);
    QCOMPARE(calls().last(), terminated);
    QCOMPARE(api.terminate(0), statusNotLoaded);
}

void tst_ConnectivityLoader::oneSignalReachesBothHalves()
{
    QCOMPARE(DMAPI_Initialize(30, 0), 0);
    QCOMPARE(FSAPI_Initialize(32, 0), 0);
    signalEvent(Cobblet::ServiceEventWatcher::unloadEventName);
    // Both halves must be seen unloaded before the reload is signalled; otherwise a half that
    // missed the unload would still show its old version and pass the checks after it.
    QTRY_COMPARE(DMAPI_GetAPIVersion(), notLoadedVersion);
    QTRY_COMPARE(FSAPI_GetAPIVersion(), notLoadedVersion);
    signalEvent(Cobblet::ServiceEventWatcher::reloadEventName);
    QTRY_COMPARE(DMAPI_GetAPIVersion(), 0x301u);
    QTRY_COMPARE(FSAPI_GetAPIVersion(), 0x302u);
    QCOMPARE(FSAPI_Terminate(0), 0);
    QCOMPARE(DMAPI_Terminate(0), 0);
}

// Unloads and reloads the library while another thread keeps calling a forwarder. That thread may
// see only the library's version or the "not loaded" answer.
void tst_ConnectivityLoader::forwardersNeverCallAFreedLibrary()
{
    QCOMPARE(DMAPI_Initialize(30, 0), 0);
    {
        // The inner scope ends the calling thread before the last terminate, also when a check in
        // the loop fails.
        VersionCaller caller;
        for (int round = 0; round < 5; ++round) {
            signalEvent(Cobblet::ServiceEventWatcher::unloadEventName);
            QTRY_COMPARE(DMAPI_GetAPIVersion(), notLoadedVersion);
            signalEvent(Cobblet::ServiceEventWatcher::reloadEventName);
            QTRY_COMPARE(DMAPI_GetAPIVersion(), 0x301u);
        }
        // The join makes the value read next final.
        caller.stop();
        QCOMPARE(caller.unexpected(), 0u);
    }
    QCOMPARE(DMAPI_Terminate(0), 0);
}

void tst_ConnectivityLoader::optionsDecideOnTheWatcher_data()
{
    QTest::addColumn<QByteArray>("options");
    QTest::addColumn<bool>("watching");
    QTest::newRow("no value") << QByteArray() << true;
    QTest::newRow("bit 0 set") << QByteArray("Options=1") << false;
    // 0x3 has bit 0 set, so the second bit makes no difference and there is no watcher.
    QTest::newRow("other bits ignored") << QByteArray("Options=0x3") << false;
    QTest::newRow("only other bits") << QByteArray("Options=2") << true;
    QTest::newRow("not a number") << QByteArray("Options=one") << true;
    // Cut to 32 bits this would be 1 and switch the watcher off. The row expects it on, so the
    // value must be ignored, not shortened.
    QTest::newRow("wider than a word") << QByteArray("Options=0x100000001") << true;
}

void tst_ConnectivityLoader::optionsDecideOnTheWatcher()
{
    QFETCH(QByteArray, options);
    QFETCH(bool, watching);
    writeConfiguration("DMAPI=" TANDREL_FAKE_LIBRARY "\n" + options + '\n');

    const int threadsBefore = threadCount();
    QCOMPARE(DMAPI_Initialize(30, 0), 0);
    // Checked without waiting: the thread has to exist by the time initialisation returns.
    QCOMPARE(threadCount(), threadsBefore + (watching ? 1 : 0));
    // The watcher opens the events, creating their folder.
    QCOMPARE(QFileInfo(eventFolder()).isDir(), watching);
    QCOMPARE(DMAPI_Terminate(0), 0);
}

void tst_ConnectivityLoader::eventsThatCannotBeCreated()
{
    // A regular file takes the place of the parent folder, so the event folder below it cannot be
    // created, whatever rights the test runs with. Initialising and terminating must work all the
    // same.
    QFile blocker(m_folder->filePath("blocker"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    qputenv("COBBLET_API_EVENTS", QFile::encodeName(m_folder->filePath("blocker/events")));

    QCOMPARE(DMAPI_Initialize(30, 0), 0);
    QCOMPARE(DMAPI_GetAPIVersion(), 0x301u);
    QCOMPARE(DMAPI_Terminate(0), 0);
    QCOMPARE(DMAPI_GetAPIVersion(), notLoadedVersion);
}

void tst_ConnectivityLoader::libraryPathNamingAFifoDoesNotBlock_data()
{
    addHalfRows();
}

void tst_ConnectivityLoader::libraryPathNamingAFifoDoesNotBlock()
{
    QFETCH(int, half);
    const Half &tested = halves[half];
    const QByteArray fifo = QFile::encodeName(m_folder->filePath("library.so"));
    // Opening a FIFO for reading normally blocks until a writer appears, which is how a careless
    // look at the file would hang here.
    QCOMPARE(::mkfifo(fifo.constData(), 0600), 0);
    writeConfiguration(QByteArray(tested.pathValue) + "=" + fifo + "\n");

    std::atomic<bool> done{false};
    std::atomic<int> status{0};
    // Runs on its own thread so that the test can give up after five seconds. The status is stored
    // before the flag, so it is valid once done is seen.
    std::thread caller([&] {
        status = tested.initialize(30, 0);
        done = true;
    });
    const bool returned = QTest::qWaitFor([&] { return done.load(); }, 5000);
    if (!returned) {
        // A writer that comes and goes lets the blocked open go and ends
        // the read, so that the thread can be joined.
        const int writer = ::open(fifo.constData(), O_WRONLY | O_NONBLOCK);
        // With O_NONBLOCK, opening for writing fails at once if nobody has the FIFO open for
        // reading; then there is nothing to close.
        if (writer >= 0)
            ::close(writer);
    }
    // Joined before the check, since a failing QVERIFY2 returns, and the thread uses locals of
    // this function.
    caller.join();
    QVERIFY2(returned, "initialising waited on the FIFO");
    // Nothing loadable there; the default name is not on this run's search path.
    QCOMPARE(status.load(), statusLibraryNotFound);
    // A failed initialisation counts too, so one terminate is due. The empty log shows that no
    // library was called.
    QCOMPARE(tested.terminate(0), 0);
    QCOMPARE(calls(), QStringList());
}

// Runs the tests without creating an application object.
QTEST_APPLESS_MAIN(tst_ConnectivityLoader)
#include "tst_connectivityloader.moc"
