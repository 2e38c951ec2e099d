/*
 * Drives BrinWidgetManager through opening web apps and checks what reaches the disk, the signals
 * and the stored settings. A test typically writes an app as a folder or a zip bundle into a
 * temporary directory, hands its path to open, then looks at the install folder, the start file
 * and the failure text. Several tests open a valid app first, so that a refused open can be shown
 * to leave it in place. init gives each run, data rows included, a new directory and a new
 * manager, but StorageManager::instance() is not reset between them.
 */
#include "runtime/BrinWidgetManager.h"
#include "tests/runtime/ZipFixture.h"

#include "core/Constants.h"
#include "core/FileHelpers.h"
#include "core/PlatformFeature.h"
#include "core/Platform.h"
#include "widgets/ScriptedDialogs.h"
#include "core/StorageManager.h"

#include <QFileSystemWatcher>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using FileMap = QMap<QByteArray, QByteArray>;

namespace {

// Joins the feature address and a version with a slash, so the default argument ends in "/2.0".
// The tests expect runtimeVersion() to report that last part.
QByteArray platformFeature(const QByteArray &version = "2.0")
{
    return QByteArray(gPlatformFeatureUri.latin1()) + '/' + version;
}

// Both arguments go into the XML as they are. An empty content leaves out the start file, and an
// empty features makes a plain app. The name "Test App" and the preference colour=blue are fixed
// because preparesProperties expects exactly these.
QByteArray config(const QByteArray &features, const QByteArray &content = "<content src='index.html'/>")
{
    return "<?xml version='1.0' encoding='UTF-8'?>\n"
           "<widget xmlns='http://www.w3.org/ns/widgets' id='http://example.org/app' version='1.0'>\n"
           "  <name short='App'>Test App</name>\n  " + content + "\n  " + features + "\n"
           "  <preference name='colour' value='blue'/>\n</widget>\n";
}

QByteArray featureElement(const QByteArray &name)
{
    return "<feature name='" + name + "'/>";
}

// A file that cannot be opened gives "<missing>" instead of an empty array, so a comparison tells
// a file that is absent from one that is there but empty.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

} // namespace

// The slots ending in _data fill the table for the slot of the same name, which then runs once per
// row. The helpers below turn short relative names into files in the temporary directory. m_dir is
// declared before m_manager, so the manager is destroyed first, while the files it may still watch
// exist.
class tst_BrinWidgetManager : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void refusedPathChangesNothing_data();
    void refusedPathChangesNothing();
    void opensLocalApps_data();
    void opensLocalApps();
    void signalOrder_data();
    void signalOrder();
    void failedOpens_data();
    void failedOpens();
    void hostileBundleWritesNothingOutside();
    void opensUrl_data();
    void opensUrl();
    void languageOnOpen_data();
    void languageOnOpen();
    void plainAppKeepsToTheSharedSettings();
    void installsFilesOfPhoneLanguage();
    void installReplacesPreviousApp();
    void installBundleResults();
    void oversizedBundleInstallsNothing();
    void bundleCheckNeverWritesThroughALink();
    void bundleCountMustMatchItsDirectory_data();
    void bundleCountMustMatchItsDirectory();
    void appTooDeepForTheFileSystemIsRefused();
    void defaultStartFile_data();
    void defaultStartFile();
    void openDefaultPage();
    void openDefaultPageWithoutPage();
    void nestedOpenIsRefused();
    void preparesProperties_data();
    void preparesProperties();
    void watchesSourceOfEveryFolderApp();
    void reloadUnlessTheStartFileChanges_data();
    void reloadUnlessTheStartFileChanges();

private:
    QString path(const QString &name) const { return m_dir->filePath(name); }
    // Returns the path of the folder's config.xml, whether or not files holds one. Calling it
    // again for the same folder adds or overwrites the given files and leaves the others, which
    // lets a test edit an app that is already open.
    QString writeApp(const QString &folder, const FileMap &files) const;
    QString writeBundle(const QString &name, const FileMap &files) const;
    QString languageStored(const QString &table) const;

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<BrinWidgetManager> m_manager;
};

// Runs before each data row as well as before each plain test, so no row sees another's files or
// manager state. A failed check here makes Qt Test skip the test function that would follow.
void tst_BrinWidgetManager::init()
{
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
    m_manager.reset(new BrinWidgetManager);
    QVERIFY(StorageManager::instance());
}

void tst_BrinWidgetManager::cleanup()
{
    // The manager goes first, while its temporary directory is still there; the directory itself
    // is only replaced by the next init. Clearing the program folder undoes what the default page
    // tests set, since that setting is static and would reach the tests after them.
    m_manager.reset();
    Platform::setProgramFolder(QString());
}

QString tst_BrinWidgetManager::writeApp(const QString &folder, const FileMap &files) const
{
    // The keys are paths relative to the folder, such as "locales/fr/index.html", so the parent
    // folders are made before each file. WriteOnly truncates, which means a second write replaces
    // the old text completely.
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        const QString name = QDir(path(folder)).filePath(QString::fromUtf8(it.key()));
        QDir().mkpath(QFileInfo(name).absolutePath());
        QFile f(name);
        if (f.open(QIODevice::WriteOnly))
            f.write(it.value());
    }
    return QDir(path(folder)).filePath("config.xml");
}

QString tst_BrinWidgetManager::writeBundle(const QString &name, const FileMap &files) const
{
    QVector<ZipFixtureEntry> entries;
    // FileMap is a QMap, so the entries enter the archive sorted by the bytes of their names, not
    // in the order the test lists them. A name that starts with "../" therefore comes before
    // config.xml.
    for (auto it = files.cbegin(); it != files.cend(); ++it)
        entries.append(zipEntry(it.key(), it.value()));
    writeZipFixture(path(name), entries);
    return path(name);
}

QString tst_BrinWidgetManager::languageStored(const QString &table) const
{
    return StorageManager::instance()->get(table, QStringLiteral("language")).toString();
}

void tst_BrinWidgetManager::refusedPathChangesNothing_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("detail");

    // The detail is compared in full, so these texts have to match the manager's wording to the
    // letter. One ending is for addresses refused for how they begin, the other for local paths
    // whose last part is not accepted.
    const QString scheme = QStringLiteral(" is refused: only addresses that begin with \"http://\", in lower case, "
                                          "are opened.");
    const QString kind = QStringLiteral(" is neither a folder's config.xml nor a .wgt bundle.");
    QTest::newRow("https URL") << "https://example.org/app/" << "The address https://example.org/app/" + scheme;
    QTest::newRow("HTTP in capitals") << "HTTP://example.org/app/" << "The address HTTP://example.org/app/" + scheme;
    // The name config.xml has to be in lower case, whereas opensLocalApps shows that the .wgt
    // suffix may be in capitals.
    QTest::newRow("Config.xml") << "/some/app/Config.xml" << "/some/app/Config.xml" + kind;
    QTest::newRow("CONFIG.XML") << "/some/app/CONFIG.XML" << "/some/app/CONFIG.XML" + kind;
    QTest::newRow("zip archive") << "/some/app.zip" << "/some/app.zip" + kind;
}

void tst_BrinWidgetManager::refusedPathChangesNothing()
{
    QFETCH(QString, path);
    QFETCH(QString, detail);
    // With the flag at false the manager believes a user's app is shown, and a successful open
    // would then emit currentWebAppClosing, as signalOrder shows. Zero closing signals therefore
    // prove that the path was refused before anything was closed.
    m_manager->setDefaultPageOpened(false);
    QSignalSpy closing(m_manager.get(), &WebAppManager::currentWebAppClosing);
    QSignalSpy opened(m_manager.get(), &WebAppManager::openWidget);

    QVERIFY(!m_manager->open(path, false));
    QVERIFY(m_manager->manifestPath().isEmpty());
    QVERIFY(!m_manager->isDefaultPageOpened());
    QCOMPARE(closing.count(), 0);
    QCOMPARE(opened.count(), 0);
    QCOMPARE(m_manager->openFailureText(), QStringLiteral("Invalid Web App"));
    QCOMPARE(m_manager->openFailureDetail(), detail);
}

// The rows cross the two sources, folder and bundle, with apps that do and do not declare the
// platform feature. The feature decides the flags, the runtime version and the settings table, not
// whether the app is shown.
void tst_BrinWidgetManager::opensLocalApps_data()
{
    QTest::addColumn<bool>("bundle");
    QTest::addColumn<QString>("bundleName");
    QTest::addColumn<bool>("platformApp");
    QTest::addColumn<bool>("shown");

    QTest::newRow("platform folder") << false << "" << true << true;
    QTest::newRow("plain folder is shown") << false << "" << false << true;
    QTest::newRow("platform bundle") << true << "app.wgt" << true << true;
    QTest::newRow("plain bundle is shown") << true << "app.wgt" << false << true;
    QTest::newRow("bundle with capital suffix") << true << "APP.WGT" << true << true;
}

void tst_BrinWidgetManager::opensLocalApps()
{
    QFETCH(bool, bundle);
    QFETCH(QString, bundleName);
    QFETCH(bool, platformApp);
    QFETCH(bool, shown);

    const FileMap files{{"config.xml", config(platformApp ? featureElement(platformFeature()) : QByteArray())},
                        {"index.html", "<html>hello</html>"}, {"js/app.js", "app()"}};
    const QString appPath = bundle ? writeBundle(bundleName, files) : writeApp("app", files);
    // Plants a file in the upload folder, so that the checks after the open can tell an emptied
    // folder from one that was empty anyway. It is closed at once, because only its existence
    // matters.
    QVERIFY(QDir().mkpath(tempUploadFolder()));
    QFile staleUpload(tempUploadFolder() + "/stale.txt");
    QVERIFY(staleUpload.open(QIODevice::WriteOnly));
    staleUpload.close();
    m_manager->setDefaultPageOpened(false);
    QSignalSpy opened(m_manager.get(), &WebAppManager::openWidget);
    QSignalSpy installed(m_manager.get(), &WebAppManager::installationSucceed);

    QVERIFY(m_manager->open(appPath, false));
    // Every open starts with an empty upload folder.
    QVERIFY(QFileInfo(tempUploadFolder()).isDir());
    QVERIFY(!QFile::exists(tempUploadFolder() + "/stale.txt"));

    const QString installFolder = BrinWidgetManager::installPath();
    QCOMPARE(m_manager->manifestPath(), appPath);
    QCOMPARE(m_manager->installFolder(), installFolder);
    QCOMPARE(m_manager->startFile(), QStringLiteral("index.html"));
    QCOMPARE(readAll(installFolder + "/index.html"), QByteArray("<html>hello</html>"));
    QCOMPARE(readAll(installFolder + "/js/app.js"), QByteArray("app()"));
    // One open gives one installationSucceed, carrying the installed config.xml and not the path
    // that was opened. For a bundle this is the unpacked copy, while manifestPath() keeps naming
    // the .wgt file.
    QCOMPARE(installed.count(), 1);
    QCOMPARE(installed.first().first().toString(), installFolder + "/config.xml");
    QCOMPARE(opened.count(), shown ? 1 : 0);
    if (shown)
        QCOMPARE(opened.first().first().toString(), installFolder + "/index.html");
    // Both flags follow the declared feature. The version is cut from the end of its name:
    // ".../2.0" gives "2.0", and a plain app gets an empty version.
    QCOMPARE(m_manager->isVeskApp(), platformApp);
    QCOMPARE(m_manager->isLocalWebApp(), platformApp);
    QCOMPARE(m_manager->runtimeVersion(), platformApp ? QStringLiteral("2.0") : QString(""));
    if (platformApp)
        QCOMPARE(m_manager->settingsStorageTable(), appPath + "Local");
    QVERIFY(installFolder.startsWith(Platform::dataFolder()));
}

// The rows differ only in what is shown before the open. A user's app is closed by going back to
// the default page, which gives "defaultPageOpened true", and leaving that page again for the new
// app gives the false that follows.
void tst_BrinWidgetManager::signalOrder_data()
{
    QTest::addColumn<bool>("userAppShown");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("a user's app is closed first")
        << true << QStringList{"currentWebAppClosing", "setTitleBarText Kordane", "defaultPageOpened true",
                               "defaultPageOpened false", "installationSucceed", "openWidget"};
    QTest::newRow("nothing to close while the default page is shown")
        << false << QStringList{"installationSucceed", "openWidget"};
}

void tst_BrinWidgetManager::signalOrder()
{
    QFETCH(bool, userAppShown);
    QFETCH(QStringList, expected);
    const QString app = writeApp("app", {{"config.xml", config(featureElement(platformFeature()))},
                                         {"index.html", "hi"}});
    // Set before the connections are made, so a signal that this call might emit would not enter
    // the list.
    m_manager->setDefaultPageOpened(!userAppShown);

    QStringList seen;
    // The connections are direct, as manager and test live in one thread, so the list holds the
    // signals in the order in which they were emitted.
    BrinWidgetManager *manager = m_manager.get();
    connect(manager, &WebAppManager::currentWebAppClosing, this, [&] { seen << "currentWebAppClosing"; });
    connect(manager, &WebAppManager::setTitleBarText, this, [&](const QString &t) { seen << "setTitleBarText " + t; });
    connect(manager, &WebAppManager::defaultPageOpened, this,
            [&](bool on) { seen << QString("defaultPageOpened ") + (on ? "true" : "false"); });
    connect(manager, &WebAppManager::installationSucceed, this, [&] { seen << "installationSucceed"; });
    connect(manager, &WebAppManager::openWidget, this, [&] { seen << "openWidget"; });

    QVERIFY(m_manager->open(app, false));
    QCOMPARE(seen, expected);
    // The flag ends as it began. In the first row it goes from false to true and back to false; in
    // the second it stays true and no signal is sent.
    QCOMPARE(m_manager->isDefaultPageOpened(), !userAppShown);
}

// kind tells failedOpens how to build the app, content is the text written for it, and detail is
// either the whole message or the part that follows the app's path.
void tst_BrinWidgetManager::failedOpens_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("content");
    // What the user is told, after the app's path.
    QTest::addColumn<QString>("detail");

    QTest::newRow("missing config.xml") << "missing" << QByteArray() << " does not exist or cannot be opened.";
    QTest::newRow("config.xml that is not XML")
        << "folder" << QByteArray("this is not xml <<<") << ", line 1: Start tag expected.";
    QTest::newRow("damaged config.xml") << "folder" << QByteArray("<widget>\n<feature name='x'/>\n<oops></widget>")
                                        << ", line 3: Opening and ending tag mismatch.";
    // A start file is missing in two senses in the "nostart" rows: config.xml names none that can
    // be used, and the root of the app holds only main.html. The message lists the default names
    // in the order in which they are tried.
    QTest::newRow("no content element, no default start file")
        << "nostart" << config(featureElement(platformFeature()), QByteArray())
        << "config.xml names no start file (no content element with a src), and the app has none of index.htm, "
           "index.html, index.svg, index.xhtml, index.xht.";
    // The dot-dot path leads out of the app's folder, so it has to be turned down as a start file
    // even where the file it reaches exists.
    QTest::newRow("start file outside the app, no default start file")
        << "nostart" << config(QByteArray(), "<content src='../../../../../../../../etc/passwd'/>")
        << "The start file \"../../../../../../../../etc/passwd\" that config.xml names lies outside the app. No "
           "default start file (index.htm, index.html, index.svg, index.xhtml, index.xht) is there to start with "
           "instead.";
    QTest::newRow("missing start file, no default start file")
        << "nostart" << config(QByteArray(), "<content src='missing.html'/>")
        << "The start file \"missing.html\" that config.xml names is not in the app. No default start file "
           "(index.htm, index.html, index.svg, index.xhtml, index.xht) is there to start with instead.";
    QTest::newRow("bundle that is not a zip") << "textbundle" << QByteArray("not a zip")
                                              << " is no zip archive: it has no end record.";
    QTest::newRow("bundle on the web") << "http" << QByteArray() << " does not exist or cannot be opened.";
    // Hostile files: none of them may hold the program.
    QTest::newRow("config.xml that is a FIFO") << "fifo" << QByteArray() << " is not a regular file.";
    QTest::newRow("config.xml of 200 MB") << "huge" << config(QByteArray()) << " is larger than 1.00MB.";
    QTest::newRow("bundle that is a FIFO") << "fifobundle" << QByteArray() << " is not a regular file.";
}

void tst_BrinWidgetManager::failedOpens()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, content);
    QFETCH(QString, detail);

    QString app;
    if (kind == "missing") {
        app = path("nowhere/config.xml");
    } else if (kind == "folder") {
        // Here index.html is present, so the only thing wrong with the app is its config.xml.
        app = writeApp("app", {{"config.xml", content}, {"index.html", "hi"}});
    } else if (kind == "fifo" || kind == "fifobundle") {
        QVERIFY(QDir().mkpath(path("app")));
        app = path(kind == "fifo" ? "app/config.xml" : "app/app.wgt");
        // Opening a FIFO for reading normally blocks until some process opens it for writing, and
        // none does here. The manager has to see the file type before it waits for data, or this
        // test would hang.
        QCOMPARE(::mkfifo(QFile::encodeName(app).constData(), 0600), 0);
    } else if (kind == "huge") {
        app = writeApp("app", {{"config.xml", content}, {"index.html", "hi"}});
        // One huge name, without the disk it would take.
        QFile huge(app);
        // ReadWrite keeps the valid XML at the start, and resize only extends the file, to
        // 209,715,200 bytes. The refusal can thus come from the size alone, and not from damaged
        // XML in the part that was written.
        QVERIFY(huge.open(QIODevice::ReadWrite));
        QVERIFY(huge.resize(200 * 1024 * 1024));
    } else if (kind == "nostart") {
        // The French index.html has a default name but lies in a language folder. The open below
        // does not keep the language and so runs as en-US, where this copy must not count as a
        // start file.
        app = writeApp("app", {{"config.xml", content}, {"main.html", "hi"}, {"locales/fr/index.html", "fr"}});
    } else if (kind == "textbundle") {
        app = path("app.wgt");
        QFile f(app);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    } else {
        app = "http://127.0.0.1:1/app.wgt";
    }
    // The app that runs meanwhile is neither closed nor replaced.
    const QString running = writeApp("running", {{"config.xml", config(featureElement(platformFeature()))},
                                                 {"index.html", "running"}});
    // The valid app is opened before the spies are made, so its own signals are not counted. The
    // flag is set to false afterwards, so that replacing this app would have to emit
    // currentWebAppClosing.
    QVERIFY(m_manager->open(running, false));
    m_manager->setDefaultPageOpened(false);
    QSignalSpy closing(m_manager.get(), &WebAppManager::currentWebAppClosing);
    QSignalSpy opened(m_manager.get(), &WebAppManager::openWidget);

    QVERIFY(!m_manager->open(app, false));
    QCOMPARE(closing.count(), 0);
    QCOMPARE(opened.count(), 0);
    QCOMPARE(m_manager->manifestPath(), running);
    QVERIFY(!m_manager->isDefaultPageOpened());
    QCOMPARE(m_manager->openFailureText(), QStringLiteral("Invalid Web App"));
    const QString told = m_manager->openFailureDetail();
    QVERIFY2(told == app + detail || told == detail, qPrintable(told));
}

void tst_BrinWidgetManager::hostileBundleWritesNothingOutside()
{
    const QString previous = writeApp("previous", {{"config.xml", config(featureElement(platformFeature()))},
                                                   {"index.html", "previous"}});
    QVERIFY(m_manager->open(previous, false));

    // Climbs to the root with more dot-dots than the install folder is expected to be deep, which
    // does no harm because ".." at the root stays there, and then goes down the absolute path of
    // escaped.js. That path begins with a slash, so the two parts join correctly.
    const QByteArray escape = "../../../../../../../../../../.." + QFile::encodeName(path("escaped.js"));
    const QString bundle = writeBundle("evil.wgt", {{"config.xml", config(QByteArray())}, {"index.html", "x"},
                                                    {escape, "pwned"}});
    QVERIFY(!m_manager->open(bundle, false));
    // The target lies in this test's own directory, so if the entry were written out the file
    // would appear exactly here.
    QVERIFY(!QFile::exists(path("escaped.js")));
    // The refusal came before anything was installed.
    QCOMPARE(readAll(BrinWidgetManager::installPath() + "/index.html"), QByteArray("previous"));
}

// The addresses use port 1 on the local machine, where normally nothing listens. The opens succeed
// all the same, so open must not depend on an answer from the server.
void tst_BrinWidgetManager::opensUrl_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("veskApp");

    QTest::newRow("platform app on the web") << "http://127.0.0.1:1/app/" << true;
    QTest::newRow("plain page") << "http://127.0.0.1:1/index.html" << false;
    QTest::newRow("URL ending with config.xml") << "http://127.0.0.1:1/app/config.xml" << false;
}

void tst_BrinWidgetManager::opensUrl()
{
    QFETCH(QString, url);
    QFETCH(bool, veskApp);
    // No config.xml is read for a web address, so the caller says beforehand whether it is a
    // platform app and open keeps that. The local flag starts at true, which makes its change
    // visible: it turns false for the platform app and stays true for a plain page.
    m_manager->setVeskApp(veskApp);
    m_manager->setLocalWebApp(true);
    QSignalSpy opened(m_manager.get(), &WebAppManager::openWidget);

    QVERIFY(m_manager->open(url, true));
    QCOMPARE(opened.count(), 1);
    // The window is given the address itself, not a file in the install folder.
    QCOMPARE(opened.first().first().toString(), url);
    QCOMPARE(m_manager->manifestPath(), url);
    QCOMPARE(m_manager->isVeskApp(), veskApp);
    QCOMPARE(m_manager->isLocalWebApp(), !veskApp);
    // The file watch is dropped for good.
    QTRY_VERIFY(m_manager->findChildren<QFileSystemWatcher *>().isEmpty());
}

// In the two reset rows both the current language and the stored text change; when the language is
// kept, neither does. The stored value starts as "Russian (ru-RU)", which matches no row's
// language, so a value written by open can be told from one left alone.
void tst_BrinWidgetManager::languageOnOpen_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<bool>("keepLanguage");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("stored");

    QTest::newRow("reset") << "fr" << false << "en-US" << "English(en-US)";
    // "EN-us" differs from the default only in letter case. The result still has to be the exact
    // spelling "en-US", and the stored text has to be replaced too.
    QTest::newRow("reset from other letter case") << "EN-us" << false << "en-US" << "English(en-US)";
    QTest::newRow("kept") << "fr" << true << "fr" << "Russian (ru-RU)";
}

void tst_BrinWidgetManager::languageOnOpen()
{
    QFETCH(QString, before);
    QFETCH(bool, keepLanguage);
    QFETCH(QString, language);
    QFETCH(QString, stored);

    const QString app = writeApp("app", {{"config.xml", config(featureElement(platformFeature()))},
                                         {"index.html", "hi"}});
    // This is the name open gives the settings table of a platform app: the config.xml path with
    // "Local" added. Storing a language under it beforehand imitates settings left by an earlier
    // run of the same app.
    const QString table = app + "Local";
    m_manager->setSettingsStorageTable(table);
    QVERIFY(StorageManager::instance()->set(table, "language", "Russian (ru-RU)"));
    m_manager->setCurrentLanguageType(before);

    QVERIFY(m_manager->open(app, keepLanguage));
    QCOMPARE(m_manager->currentLanguage(), language);
    QCOMPARE(languageStored(table), stored);
}

// A plain app has no phone of its own: it takes the shared device settings,
// never the table of the platform app opened before it.
void tst_BrinWidgetManager::plainAppKeepsToTheSharedSettings()
{
    const QString platformApp = writeApp("platform", {{"config.xml", config(featureElement(platformFeature()))},
                                                      {"index.html", "hi"}});
    const QString plainApp = writeApp("plain", {{"config.xml", config(QByteArray())}, {"index.html", "hi"}});
    QVERIFY(m_manager->open(platformApp, false));
    // Written after the first open, because that open does not keep the language and would
    // overwrite it. The second open resets the language again, so the value survives only if the
    // plain app writes to another table.
    QVERIFY(StorageManager::instance()->set(platformApp + "Local", "language", "Chinese (zh-CN)"));

    QVERIFY(m_manager->open(plainApp, false));
    QCOMPARE(m_manager->settingsStorageTable(), QString(gSettingsGroup));
    QCOMPARE(languageStored(platformApp + "Local"), QStringLiteral("Chinese (zh-CN)"));
}

void tst_BrinWidgetManager::installsFilesOfPhoneLanguage()
{
    const QString app = writeApp("app", {{"config.xml", config(featureElement(platformFeature()))},
                                         {"index.html", "hello"}, {"locales/fr/index.html", "bonjour"}});
    // Set in capitals on purpose: "FR" has to find the folder locales/fr. The open then passes
    // true to keep the language, since false would put it back to en-US and install the text
    // "hello".
    m_manager->setCurrentLanguageType("FR");

    QVERIFY(m_manager->open(app, true));
    // The French copy takes the place of the root file under the same name, so index.html needs no
    // language in its path. The locales folder itself is not installed.
    QCOMPARE(readAll(BrinWidgetManager::installPath() + "/index.html"), QByteArray("bonjour"));
    QVERIFY(!QFileInfo::exists(BrinWidgetManager::installPath() + "/locales"));
}

void tst_BrinWidgetManager::installReplacesPreviousApp()
{
    const QString first = writeApp("first", {{"config.xml", config(featureElement(platformFeature()))},
                                             {"index.html", "first"}, {"only-first.js", "old"}});
    const QString second = writeApp("second", {{"config.xml", config(featureElement(platformFeature()))},
                                               {"index.html", "second"}});
    QVERIFY(m_manager->open(first, false));
    // The file is put straight into the install folder and is in neither app, so it goes only if
    // the folder is cleared as a whole. Its leading dot makes it hidden, which a clearing that
    // lists only visible files would miss.
    QFile hidden(BrinWidgetManager::installPath() + "/.leftover");
    QVERIFY(hidden.open(QIODevice::WriteOnly));
    hidden.close();

    QVERIFY(m_manager->open(second, false));
    QDir installed(BrinWidgetManager::installPath());
    // The Hidden filter is needed for the dot file to show up here. Sorting by name gives the list
    // a fixed order to compare with.
    QCOMPARE(installed.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
             (QStringList{"config.xml", "index.html"}));
}

void tst_BrinWidgetManager::installBundleResults()
{
    const QString good = writeBundle("good.wgt", {{"config.xml", config(QByteArray())}, {"index.html", "hi"}});
    const QString noStart = writeBundle("nostart.wgt", {{"config.xml", config(QByteArray(), QByteArray())}});
    const QString bad = path("bad.wgt");
    QFile text(bad);
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write("text");
    text.close();

    QSignalSpy installed(m_manager.get(), &WebAppManager::installationSucceed);
    // The result is 2 when the bundle is installed and has a start file, 1 when no start file is
    // found, and 0 when the archive cannot be unpacked. Only the first case emits
    // installationSucceed, hence the single signal after three calls.
    QCOMPARE(m_manager->installBundle(good), 2);
    QCOMPARE(m_manager->startFilePath(), BrinWidgetManager::installPath() + "/index.html");
    QCOMPARE(m_manager->installBundle(noStart), 1);
    // The path from the good bundle must not linger, or the window could be given a page that
    // belongs to the earlier app.
    QCOMPARE(m_manager->startFilePath(), QString());
    QCOMPARE(m_manager->installBundle(bad), 0);
    QCOMPARE(installed.count(), 1);
    // A bundle that cannot be unpacked leaves the installed app.
    QVERIFY(QFile::exists(BrinWidgetManager::installPath() + "/config.xml"));
}

void tst_BrinWidgetManager::oversizedBundleInstallsNothing()
{
    const QString previous = writeApp("previous", {{"config.xml", config(QByteArray())}, {"index.html", "previous"}});
    QVERIFY(m_manager->open(previous, false));

    // Two entries are there already, so the loop starts at 2 and runs up to and including
    // MaxEntries. It adds MaxEntries - 1 more, which makes MaxEntries + 1 in all: the smallest
    // count that has to be refused.
    QVector<ZipFixtureEntry> entries{zipEntry("config.xml", config(QByteArray())), zipEntry("index.html", "big")};
    for (int i = entries.size(); i <= WebAppInstaller::MaxEntries; ++i)
        entries.append(zipEntry("f/" + QByteArray::number(i)));
    QVERIFY(writeZipFixture(path("big.wgt"), entries));

    QVERIFY(!m_manager->open(path("big.wgt"), false));
    QCOMPARE(m_manager->openFailureText(), QStringLiteral("Invalid Web App"));
    QCOMPARE(m_manager->openFailureDetail(),
             QStringLiteral("The web app holds more than 65535 files, more than the simulator can install."));
    QCOMPARE(readAll(BrinWidgetManager::installPath() + "/index.html"), QByteArray("previous"));
    // A successful open also clears the failure text of the refused one, so the detail is empty
    // again.
    QVERIFY(m_manager->open(previous, false));
    QCOMPARE(m_manager->openFailureDetail(), QString());
}

namespace {

// Appends the lowest size bytes of value, least significant first. For 0x04034b50 and size 4 the
// bytes are 50 4b 03 04. Bits above the given size are dropped without notice, so the caller has
// to choose a size that holds the value.
void appendLittleEndian(QByteArray &bytes, quint64 value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes.append(char((value >> (8 * i)) & 0xff));
}

// A bundle of empty stored files with the end record's count fields set to
// declaredEntries, and no Zip64 record: as a tool that stores the count
// modulo 65,536 writes it.
QByteArray bundleDeclaring(int entries, quint16 declaredEntries)
{
    // The archive is built in two strings that grow together: local takes the headers with their
    // data, directory the matching central entries. They can only be joined at the end, since the
    // directory comes after all the data.
    QByteArray local;
    QByteArray directory;
    // Gives distinct names by index: 0 is config.xml, 1 is index.html, and 2 becomes "f/2". At
    // least two entries are needed for an app that opens, because the config text names
    // index.html.
    const auto entryName = [](int index) {
        return index == 0 ? QByteArray("config.xml") : index == 1 ? QByteArray("index.html")
                                                                   : "f/" + QByteArray::number(index);
    };
    const QByteArray configText = "<widget xmlns='http://www.w3.org/ns/widgets'><content src='index.html'/></widget>";
    for (int index = 0; index < entries; ++index) {
        const QByteArray name = entryName(index);
        const QByteArray data = index == 0 ? configText : QByteArray();
        // Only config.xml has data; for the empty files crc32 returns its start value 0. The
        // checksum and sizes are written to both headers and have to agree there.
        const quint32 crc = quint32(crc32(0, reinterpret_cast<const Bytef *>(data.constData()), uInt(data.size())));
        // Has to be taken before anything of this entry is appended, as the directory must point
        // at the start of the local header. local opens the archive, so its length so far is the
        // position in the finished file.
        const quint32 offset = quint32(local.size());
        appendLittleEndian(local, 0x04034b50, 4);
        appendLittleEndian(local, 10, 2); // version needed
        appendLittleEndian(local, 0, 2);  // flags
        appendLittleEndian(local, 0, 2);  // stored
        appendLittleEndian(local, 0, 4);  // time and date
        appendLittleEndian(local, crc, 4);
        // Size packed and size unpacked. The data is stored without compression, so the two are
        // equal.
        appendLittleEndian(local, quint32(data.size()), 4);
        appendLittleEndian(local, quint32(data.size()), 4);
        appendLittleEndian(local, quint16(name.size()), 2);
        appendLittleEndian(local, 0, 2);
        local += name + data;

        // The central entry repeats the name, checksum and sizes of the local header and adds the
        // offset. A reader that walks the directory finds all entries here, whatever count the end
        // record gives.
        appendLittleEndian(directory, 0x02014b50, 4);
        appendLittleEndian(directory, 20, 2);
        appendLittleEndian(directory, 10, 2);
        appendLittleEndian(directory, 0, 2);
        appendLittleEndian(directory, 0, 2);
        appendLittleEndian(directory, 0, 4);
        appendLittleEndian(directory, crc, 4);
        appendLittleEndian(directory, quint32(data.size()), 4);
        appendLittleEndian(directory, quint32(data.size()), 4);
        appendLittleEndian(directory, quint16(name.size()), 2);
        appendLittleEndian(directory, 0, 2); // extra
        appendLittleEndian(directory, 0, 2); // comment
        appendLittleEndian(directory, 0, 2); // disk
        appendLittleEndian(directory, 0, 2); // internal attributes
        appendLittleEndian(directory, 0, 4); // external attributes
        appendLittleEndian(directory, offset, 4);
        directory += name;
    }
    QByteArray end;
    appendLittleEndian(end, 0x06054b50, 4);
    // Four zero bytes fill two 2-byte disk numbers at once.
    appendLittleEndian(end, 0, 4);
    // The count is stored once for this disk and once for the whole archive. Both get the declared
    // number, so the record agrees with itself and only counting the directory reveals a
    // difference.
    appendLittleEndian(end, declaredEntries, 2);
    appendLittleEndian(end, declaredEntries, 2);
    // The directory's size and then its position. It follows the local part directly, so the
    // position equals the length of local.
    appendLittleEndian(end, quint32(directory.size()), 4);
    appendLittleEndian(end, quint32(local.size()), 4);
    appendLittleEndian(end, 0, 2);
    return local + directory + end;
}

} // namespace

void tst_BrinWidgetManager::bundleCountMustMatchItsDirectory_data()
{
    QTest::addColumn<int>("entries");
    QTest::addColumn<int>("declared");
    QTest::addColumn<QString>("detail");

    // 70002 % 65536 is 4466, a count that would pass the limit if it were believed. The expected
    // message speaks of more than 65535 files, so the real number of entries has to decide.
    QTest::newRow("count modulo 65,536") << 70002 << (70002 % 65536)
                                         << "The web app holds more than 65535 files, more than the simulator can "
                                            "install.";
    // The two rows are off by one in either direction and far below the limit, so the mismatch
    // alone is the reason for the refusal.
    QTest::newRow("one entry more than declared") << 10 << 9 << " declares 9 entries, but its central directory holds 10.";
    QTest::newRow("one entry less than declared") << 10 << 11
                                                  << " declares 11 entries, but its central directory holds 10.";
}

void tst_BrinWidgetManager::bundleCountMustMatchItsDirectory()
{
    QFETCH(int, entries);
    QFETCH(int, declared);
    QFETCH(QString, detail);

    // This app gives the install folder a known text, which the last check uses to see that the
    // refused bundle wrote nothing.
    const QString previous = writeApp("previous", {{"config.xml", config(QByteArray())}, {"index.html", "previous"}});
    QVERIFY(m_manager->open(previous, false));
    const QString bundle = path("counted.wgt");
    {
        QFile out(bundle);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(bundleDeclaring(entries, quint16(declared)));
    }
    // The honest twin opens: the archive itself is sound.
    const QString honest = path("honest.wgt");
    {
        QFile out(honest);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(bundleDeclaring(10, 10));
    }
    QVERIFY(m_manager->open(honest, false));
    // The honest bundle has just replaced the installed files and its index.html is empty. Opening
    // the previous app again restores the text that the last line compares.
    QVERIFY(m_manager->open(previous, false));

    QVERIFY(!m_manager->open(bundle, false));
    const QString told = m_manager->openFailureDetail();
    QVERIFY2(told == detail || told == bundle + detail, qPrintable(told));
    QCOMPARE(readAll(BrinWidgetManager::installPath() + "/index.html"), QByteArray("previous"));
}

void tst_BrinWidgetManager::appTooDeepForTheFileSystemIsRefused()
{
    const QString manifest = writeApp("deep", {{"config.xml", config(QByteArray())}, {"index.html", "top"}});
    // Nested deeper than a path may be long, made one level at a time.
    int folder = ::open(QFile::encodeName(path("deep")).constData(), O_RDONLY | O_DIRECTORY);
    QVERIFY(folder >= 0);
    // Each level adds "/dd", three bytes, so 2500 levels make some 7500 bytes, beyond the 4096
    // that Linux allows for a path in one call. mkdirat and openat take the name relative to the
    // open folder, so no call here sees more than "dd".
    for (int level = 0; level < 2500; ++level) {
        QCOMPARE(::mkdirat(folder, "dd", 0700), 0);
        const int next = ::openat(folder, "dd", O_RDONLY | O_DIRECTORY);
        ::close(folder);
        // The parent is closed as soon as the child is open, so only one descriptor is held at a
        // time and the depth does not run into the limit on open files.
        folder = next;
        QVERIFY(folder >= 0);
    }
    // Puts a file at the very bottom, so that there is something to install which cannot be
    // reached by its full path.
    const int deepest = ::openat(folder, "deepest.html", O_WRONLY | O_CREAT, 0600);
    QVERIFY(deepest >= 0);
    ::close(deepest);
    ::close(folder);

    QVERIFY(!m_manager->open(manifest, false));
    // Only a part of the message is compared, because the text before it is not fixed by this
    // test.
    QVERIFY2(m_manager->openFailureDetail().contains(
                 QStringLiteral(" cannot be installed: its path is too long or too deep for the file system, or it "
                                "cannot be read.")),
             qPrintable(m_manager->openFailureDetail()));
    // The temporary folder's own removal cannot reach that deep.
    QCOMPARE(QProcess::execute(QStringLiteral("rm"), {QStringLiteral("-rf"), path("deep")}), 0);
}

void tst_BrinWidgetManager::bundleCheckNeverWritesThroughALink()
{
    // The returned path names a config.xml that is not written; only its folder is used, as the
    // target of the link. keep.txt shows afterwards whether the folder was emptied.
    const QString elsewhere = writeApp("elsewhere", {{"keep.txt", "keep"}});
    QVERIFY(QDir().mkpath(Platform::tempFolder()));
    const QString scratch = QDir(Platform::tempFolder()).filePath("tempunzip");
    // A folder left under this name would make QFile::link fail, as a link cannot replace
    // something that exists.
    QDir(scratch).removeRecursively();
    QVERIFY(QFile::link(QFileInfo(elsewhere).absolutePath(), scratch));
    const QString bundle = writeBundle("app.wgt", {{"config.xml", config(featureElement(platformFeature()))}});

    // The bundle does declare the platform feature, so false can only mean that the check gave up
    // on finding the link. Neither the removal of old files nor the unpacking may go through it to
    // the folder behind.
    QVERIFY(!m_manager->checkPlatformFeature(bundle));
    QVERIFY(QFile::exists(path("elsewhere/keep.txt")));
    QVERIFY(!QFile::exists(path("elsewhere/config.xml")));
    // Removes the link, not the folder it points to, so that later bundle checks find the name
    // free. That it succeeds also shows that the link was still in place.
    QVERIFY(QFile::remove(scratch));
}

// Taken together the rows fix the order index.htm, index.html, index.svg, index.xhtml, index.xht.
// The files are listed out of that order in most rows, so the sequence in the list cannot decide.
void tst_BrinWidgetManager::defaultStartFile_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("startFile");

    QTest::newRow("index.htm first") << QStringList{"index.html", "index.htm", "index.svg"} << "index.htm";
    QTest::newRow("index.html") << QStringList{"index.xht", "index.html"} << "index.html";
    QTest::newRow("index.svg") << QStringList{"index.svg", "index.xhtml"} << "index.svg";
    QTest::newRow("index.xhtml") << QStringList{"index.xht", "index.xhtml"} << "index.xhtml";
    // An index.html in a sub-folder does not count, although its name ranks higher: only the root
    // of the app is searched.
    QTest::newRow("index.xht") << QStringList{"index.xht", "sub/index.html"} << "index.xht";
}

void tst_BrinWidgetManager::defaultStartFile()
{
    QFETCH(QStringList, files);
    QFETCH(QString, startFile);

    // config.xml names no start file here, so a default one has to be found. The root files hold
    // their own names as text and the French copy holds "fr", which lets the last check see which
    // of them was installed.
    FileMap app{{"config.xml", config(QByteArray(), QByteArray())}, {"locales/fr/" + startFile.toUtf8(), "fr"}};
    for (const QString &file : qAsConst(files))
        app.insert(file.toUtf8(), file.toUtf8());
    m_manager->setCurrentLanguageType("fr");
    QSignalSpy opened(m_manager.get(), &WebAppManager::openWidget);
    QVERIFY(m_manager->open(writeApp("app", app), true));
    QCOMPARE(m_manager->startFile(), startFile);
    QCOMPARE(opened.count(), 1);
    // The start file is the copy for the phone language.
    QCOMPARE(readAll(opened.first().first().toString()), QByteArray("fr"));
}

void tst_BrinWidgetManager::openDefaultPage()
{
    // The default page is read from the program folder, which is pointed at the source tree
    // through an environment variable. The variable has to be set by whoever runs the test, or the
    // path shrinks to "/resources/files".
    Platform::setProgramFolder(qEnvironmentVariable("KORDANE_SOURCE_DIR") + "/resources/files");
    m_manager->setDefaultPageOpened(false);
    QSignalSpy closing(m_manager.get(), &WebAppManager::currentWebAppClosing);
    QSignalSpy opened(m_manager.get(), &WebAppManager::openWidget);

    QVERIFY(m_manager->openDefaultPage());
    QVERIFY(m_manager->isDefaultPageOpened());
    // The flag was false, as if a user's app were shown, yet opening the default page emits no
    // closing signal. This is unlike open, which closes such an app first.
    QCOMPARE(closing.count(), 0);
    QVERIFY(m_manager->isVeskApp());
    QCOMPARE(opened.count(), 1);
    const QString start = opened.first().first().toString();
    QVERIFY(start.startsWith(BrinWidgetManager::installPath()));
    QVERIFY(readAll(start).contains("Kordane"));
    // Opening the page leaves the app info empty; it is filled only by prepareVeskProperties,
    // which is called here with the installed config.xml.
    QCOMPARE(m_manager->webAppInfo().size(), 0);
    m_manager->prepareVeskProperties(BrinWidgetManager::installPath() + "/config.xml");
    QCOMPARE(m_manager->webAppInfo().value(WebAppManager::InfoName), QStringLiteral("Kordane"));
}

void tst_BrinWidgetManager::openDefaultPageWithoutPage()
{
    // This folder is never created, so there is no page to install. The call fails, but the flag
    // still turns true: it says that the default page was asked for, not that it is on the screen.
    Platform::setProgramFolder(path("emptyProgram"));
    m_manager->setDefaultPageOpened(false);
    QVERIFY(!m_manager->openDefaultPage());
    QVERIFY(m_manager->isDefaultPageOpened());
}

void tst_BrinWidgetManager::nestedOpenIsRefused()
{
    // Nested requests wait in the control panel's request road; the manager
    // itself refuses an open asked for while one runs, and the running open
    // goes on undisturbed.
    ScriptedDialogs dialogs;
    const QString first = writeBundle("first.wgt", {{"config.xml", config(featureElement(platformFeature()))},
                                                    {"index.html", "first"}});
    const QString second
        = writeApp("second", {{"config.xml", config(featureElement(platformFeature()))}, {"index.html", "second"}});
    // Collects the text of the start page while the signal is being handled, so the list says
    // which app's files were installed at that moment.
    QStringList shown;
    connect(m_manager.get(), &WebAppManager::openWidget, this,
            [&](const QString &start) { shown << QString::fromUtf8(readAll(start)); });

    bool nestedRan = false;
    // Starts at true so that only a real refusal can turn it to false; nestedRan shows separately
    // that the inner call took place.
    bool nestedResult = true;
    // installationSucceed is emitted from inside open, so the slot runs while the first open is
    // still on the stack. nestedRan is set before the inner call, so an inner open that did get as
    // far as installing would not start a third.
    connect(m_manager.get(), &WebAppManager::installationSucceed, this, [&] {
        if (nestedRan)
            return;
        nestedRan = true;
        nestedResult = m_manager->open(second, false);
    });

    QVERIFY(m_manager->open(first, false));
    QVERIFY(nestedRan);
    QVERIFY(!nestedResult);
    // The text of the refused inner open is still there after the outer one has succeeded. The
    // start page, by contrast, is shown once and belongs to the first app, and no dialog was asked
    // for.
    QCOMPARE(m_manager->openFailureDetail(), QStringLiteral("Another web app is being opened."));
    QCOMPARE(shown, QStringList{"first"});
    QCOMPARE(m_manager->manifestPath(), first);
    QVERIFY(dialogs.requests().isEmpty());
}

// The version is preset to 9.9 by the test, so a row that expects "9.9" means that nothing was
// written. Only a complete version at the end of the feature's name replaces it.
void tst_BrinWidgetManager::preparesProperties_data()
{
    QTest::addColumn<QByteArray>("features");
    QTest::addColumn<bool>("featureDeclared");
    QTest::addColumn<QString>("runtimeVersion");

    QTest::newRow("platform feature gives its version")
        << featureElement(platformFeature("2.0")) << true << "2.0";
    QTest::newRow("a later plain feature keeps it")
        << featureElement(platformFeature("2.0")) + featureElement("http://www.w3.org/TR/geolocation") << true << "2.0";
    QTest::newRow("feature without a version changes nothing")
        << featureElement(gPlatformFeatureUri.latin1()) << true << "9.9";
    // The name ends in "/1", which is not taken as a version: a lone digit without its second part
    // leaves the preset value.
    QTest::newRow("version cut short changes nothing")
        << featureElement(QByteArray(gPlatformFeatureUri.latin1()) + "/1") << true << "9.9";
    // Without a declared feature the version is 1.0, even though the name in config.xml ends in
    // 2.0.
    QTest::newRow("undeclared features run as 1.0")
        << featureElement(platformFeature("2.0")) << false << "1.0";
    QTest::newRow("undeclared, a plain feature also runs as 1.0")
        << featureElement("http://www.w3.org/TR/geolocation") << false << "1.0";
}

void tst_BrinWidgetManager::preparesProperties()
{
    QFETCH(QByteArray, features);
    QFETCH(bool, featureDeclared);
    QFETCH(QString, runtimeVersion);

    // Only config.xml is written. The content entry of the info is therefore the name given in the
    // XML, and no such file has to exist.
    const QString app = writeApp("app", {{"config.xml", config(features)}});
    m_manager->setRuntimeVersion("9.9");
    m_manager->setFeatureDeclared(featureDeclared);
    m_manager->prepareVeskProperties(app);

    QCOMPARE(m_manager->runtimeVersion(), runtimeVersion);
    const QStringList info = m_manager->webAppInfo();
    QCOMPARE(info.size(), int(WebAppManager::InfoCount));
    QCOMPARE(info.at(WebAppManager::InfoName), QStringLiteral("Test App"));
    QCOMPARE(info.at(WebAppManager::InfoContent), QStringLiteral("index.html"));
    QCOMPARE(m_manager->widgetPreferences(), (QMap<QString, QString>{{"colour", "blue"}}));

    // The lists were filled a moment ago, so finding them empty shows that a config.xml that
    // cannot be read clears them and does not leave the last app's values.
    m_manager->prepareVeskProperties(path("missing/config.xml"));
    QVERIFY(m_manager->webAppInfo().isEmpty());
    QVERIFY(m_manager->widgetPreferences().isEmpty());
}

void tst_BrinWidgetManager::watchesSourceOfEveryFolderApp()
{
    const QString app = writeApp("app", {{"config.xml", config(QByteArray())}, {"index.html", "hi"}});
    const QString other = writeApp("other", {{"config.xml", config(QByteArray())}, {"index.html", "hi"}});
    m_manager->setDefaultPageOpened(false);
    QVERIFY(m_manager->open(app, false));
    QSignalSpy modified(m_manager.get(), &WebAppManager::manifestModified);

    // An editor that saves by replacing the file, twice.
    for (const QByteArray &text : {QByteArray("first edit"), QByteArray("second edit")}) {
        QFile replacement(path("app/index.html.new"));
        QVERIFY(replacement.open(QIODevice::WriteOnly));
        replacement.write(text);
        replacement.close();
        // The system's rename is used because QFile::rename does not overwrite an existing file.
        // It swaps the file in one step, without a moment in which index.html is absent.
        QVERIFY(::rename(QFile::encodeName(replacement.fileName()).constData(),
                         QFile::encodeName(path("app/index.html")).constData()) == 0);
        // The event loop runs while this waits, which the watcher needs to report. The check looks
        // for the one path among the signals, since the temporary .new file may cause others.
        QTRY_VERIFY(modified.contains(QVariantList{path("app/index.html")}));
        modified.clear();
    }

    // The watch goes with the app: only the edit of the app now open is seen.
    QVERIFY(m_manager->open(other, false));
    // The page of the app that was closed is edited first, so a watch left on it would have had
    // its turn by the time the other edit is reported.
    for (const QString &page : {path("app/index.html"), path("other/index.html")}) {
        QFile start(page);
        QVERIFY(start.open(QIODevice::WriteOnly | QIODevice::Append));
        start.write("edit");
    }
    QTRY_VERIFY(modified.contains(QVariantList{path("other/index.html")}));
    QVERIFY(!modified.contains(QVariantList{path("app/index.html")}));
}

// A reload is enough while the start file stays the same and config.xml is untouched; otherwise
// the app has to be opened again. The default names are tried in the order that
// defaultStartFile_data sets out.
void tst_BrinWidgetManager::reloadUnlessTheStartFileChanges_data()
{
    QTest::addColumn<QByteArray>("content");    // config.xml's content element
    QTest::addColumn<QStringList>("files");     // the app's files besides config.xml
    QTest::addColumn<QString>("written");       // saved after the open; empty: none
    QTest::addColumn<QString>("removed");       // removed after the open; empty: none
    QTest::addColumn<bool>("reload");           // a reload shows the app as it is
    QTest::addColumn<QString>("startFile");     // after the reload, or the open that follows

    const QByteArray named = "<content src='index.html'/>";
    const QByteArray start = "<content src='start.html'/>";
    const QStringList page{"index.html", "js/app.js"};
    QTest::newRow("the start page config.xml names, edited")
        << named << page << "index.html" << QString() << true << "index.html";
    QTest::newRow("a default start page, edited")
        << QByteArray() << page << "index.html" << QString() << true << "index.html";
    QTest::newRow("a script edited") << QByteArray() << page << "js/app.js" << QString() << true << "index.html";
    // index.svg ranks below index.html, so adding it changes nothing. Adding index.htm, two rows
    // further on, ranks above it and takes over as the start file.
    QTest::newRow("a default start file after the shown one added")
        << QByteArray() << page << "index.svg" << QString() << true << "index.html";
    // The edit only adds an XML comment and the start file stays the same, yet config.xml has
    // changed and that alone calls for a new open.
    QTest::newRow("config.xml edited") << named << page << "config.xml" << QString() << false << "index.html";
    QTest::newRow("a default start file before the shown one added")
        << QByteArray() << page << "index.htm" << QString() << false << "index.htm";
    QTest::newRow("the default start file removed")
        << QByteArray() << QStringList{"index.htm", "index.html"} << QString() << "index.htm" << false
        << "index.html";
    QTest::newRow("the default start file renamed")
        << QByteArray() << page << "index.xhtml" << "index.html" << false << "index.xhtml";
    // start.html is named but absent at first, so the app starts with index.html. Once the named
    // file appears it takes precedence, and the next row goes the opposite way.
    QTest::newRow("the missing file config.xml names added")
        << start << page << "start.html" << QString() << false << "start.html";
    QTest::newRow("the file config.xml names removed")
        << start << QStringList{"start.html", "index.html"} << QString() << "start.html" << false << "index.html";
}

void tst_BrinWidgetManager::reloadUnlessTheStartFileChanges()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, files);
    QFETCH(QString, written);
    QFETCH(QString, removed);
    QFETCH(bool, reload);
    QFETCH(QString, startFile);

    // All files start as "before" and an edit writes "after", so the install folder shows whether
    // it got the new text.
    FileMap app{{"config.xml", config(QByteArray(), content)}};
    for (const QString &file : qAsConst(files))
        app.insert(file.toUtf8(), "before");
    const QString manifest = writeApp("app", app);
    m_manager->setDefaultPageOpened(false);
    QVERIFY(m_manager->open(manifest, true));

    // Saved as an editor saves, after the open.
    if (!written.isEmpty())
        writeApp("app", {{written.toUtf8(), written == "config.xml" ? config(QByteArray(), content) + "<!-- -->"
                                                                      : QByteArray("after")}});
    if (!removed.isEmpty())
        QVERIFY(QFile::remove(path("app/" + removed)));

    // Returns true when reloading the page is enough. When it returns false the caller has to open
    // the app again, which the test does, so that both ways can be held to the same checks.
    QCOMPARE(m_manager->bringInstallUpToDate(), reload);
    if (!reload)
        QVERIFY(m_manager->open(manifest, true));
    QCOMPARE(m_manager->startFile(), startFile);
    // The install holds what was saved, whichever way it is shown.
    if (!written.isEmpty() && written != "config.xml")
        QCOMPARE(readAll(BrinWidgetManager::installPath() + "/" + written), QByteArray("after"));
    // A file that was deleted from the source must not survive in the install folder, or a page
    // could go on loading it there.
    if (!removed.isEmpty())
        QVERIFY(!QFile::exists(BrinWidgetManager::installPath() + "/" + removed));
}

QTEST_MAIN(tst_BrinWidgetManager)
#include "tst_brinwidgetmanager.moc"
