/*
 * Writes small web apps into a temporary folder, opens them in the whole program through a
 * JourneyFixture, changes their files, and compares what the phone's page then holds. Each page
 * carries a telling text such as "before" or "after", so the text read back by evaluate() shows
 * which file, and which state of it, was loaded. Where a page is to load again, markPage() comes
 * before the action and waitForPage() after it. The fixture's list of dialogs is the second thing
 * checked: tests clear it after the opening or count it, so that an extra prompt fails them.
 */
#include "tests/journey/JourneyFixture.h"
#include "tests/runtime/ZipFixture.h"

#include "core/StartupParameters.h"
#include "runtime/BrinWidgetManager.h"
#include "workbench/TorvalineControlPanel.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>
#include <QWebView>
#include <QtTest>

using FileMap = QMap<QByteArray, QByteArray>;

namespace {

// A W3C app: no platform feature.
QByteArray plainConfig(const QByteArray &content = "<content src='index.html'/>")
{
    // The content element goes in as it stands. An empty one gives an app that names no start
    // file, which leaves the choice to the default start file names.
    return "<?xml version='1.0' encoding='UTF-8'?>\n"
           "<widget xmlns='http://www.w3.org/ns/widgets' id='http://example.org/journey' version='1.0'>\n"
           "  <name>Journey</name>\n  " + content + "\n</widget>\n";
}

// The text is title and body at once and is not escaped. The namespace makes the elements HTML
// ones even when the text is parsed as XML, which matters for a start file such as index.xhtml.
QByteArray page(const QByteArray &text)
{
    return "<html xmlns='http://www.w3.org/1999/xhtml'><head><title>" + text + "</title></head><body>" + text
           + "</body></html>";
}

const char kPageText[] = "document.body.textContent";

} // namespace

// Opening web apps as their developer does: by path, by a later start of the
// program, and again after editing them.
class tst_JourneyOpening : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void everyValidAppShows_data();
    void everyValidAppShows();
    void editBringsPromptAndOkShowsIt();
    void reloadAfterEditShowsIt_data();
    void reloadAfterEditShowsIt();
    void startPageEditReloadsAStartFileChangeReopens_data();
    void startPageEditReloadsAStartFileChangeReopens();
    void configEditShowsTheStartFileItNames_data();
    void configEditShowsTheStartFileItNames();
    void twoHandOversInARowShowTheLater();
    void openRequestedWhileAnOpenRunsFollowsIt();

private:
    // Builds a name only and creates nothing. It needs the folder made by init().
    QString path(const QString &name) const { return m_dir->filePath(name); }
    // Writes the files into the folder; returns its "config.xml".
    QString writeApp(const QString &folder, const FileMap &files) const;
    void edit(const QString &file, const QByteArray &text) const;
    bool startWithApp(JourneyFixture &program, const QString &config);

    // Held by pointer so that init() can put a new folder in its place.
    std::unique_ptr<QTemporaryDir> m_dir;
};

// Qt Test calls this before each test function and each data row, so every row writes its app into
// an empty folder. Assigning the new QTemporaryDir deletes the folder of the row before, and a
// failed check here keeps the row from running.
void tst_JourneyOpening::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

// The keys are paths relative to the app's folder and may hold subfolders, as "js/app.js" does;
// edit() creates these on the way.
QString tst_JourneyOpening::writeApp(const QString &folder, const FileMap &files) const
{
    for (auto it = files.cbegin(); it != files.cend(); ++it)
        edit(path(folder) + QLatin1Char('/') + QString::fromUtf8(it.key()), it.value());
    return path(folder) + QStringLiteral("/config.xml");
}

// Creates or replaces: missing folders are made, and WriteOnly empties a file that exists before
// the new text goes in. The file is closed when the function returns, so the text is on disk for
// the next step of the test. A failed QVERIFY leaves only this function; the test is marked as
// failed, but its caller runs on.
void tst_JourneyOpening::edit(const QString &file, const QByteArray &text) const
{
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile out(file);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(text);
}

// The chain stops at the first step that fails. The wait in the middle lets the program's first
// page finish, so that the app is not opened into a start still under way. The opening leaves one
// entry in the list of dialogs, which callers clear or count.
bool tst_JourneyOpening::startWithApp(JourneyFixture &program, const QString &config)
{
    return program.start() && program.waitForPage() && program.openApp(config);
}

void tst_JourneyOpening::everyValidAppShows_data()
{
    // True packs the same files into one .wgt archive, false opens the folder's config.xml.
    QTest::addColumn<bool>("bundle");
    QTest::addColumn<QByteArray>("config");
    // The name under which the page with the text "shown" is saved, thus the file the program has
    // to find.
    QTest::addColumn<QByteArray>("startFile");

    QTest::newRow("plain folder app") << false << plainConfig() << QByteArray("index.html");
    QTest::newRow("plain bundle") << true << plainConfig() << QByteArray("index.html");
    QTest::newRow("default start file") << false << plainConfig(QByteArray()) << QByteArray("index.htm");
    QTest::newRow("bundle with default start file") << true << plainConfig(QByteArray()) << QByteArray("index.xhtml");
    // The content element is passed over for the default start file.
    QTest::newRow("content naming a missing file")
        << false << plainConfig("<content src='start.html'/>") << QByteArray("index.html");
    // Every app of this test has an other.php, so here the named file exists and is passed over
    // for its kind, unlike start.html in the row above, which is missing.
    QTest::newRow("bundle whose content names a file the browser cannot show")
        << true << plainConfig("<content src='other.php' type='text/html'/>") << QByteArray("index.htm");
}

void tst_JourneyOpening::everyValidAppShows()
{
    QFETCH(bool, bundle);
    QFETCH(QByteArray, config);
    QFETCH(QByteArray, startFile);

    // The two "other" files are decoys: if the wrong file is chosen as the start file, the page
    // reads "other" and the comparison with "shown" fails, instead of passing by chance.
    const FileMap files{{"config.xml", config}, {startFile, page("shown")}, {"other.html", page("other")},
                        {"other.php", page("other")}};
    QString app = writeApp("app", files);
    // The archive lies beside the folder and takes its place as the path to open.
    if (bundle) {
        QVector<ZipFixtureEntry> entries;
        for (auto it = files.cbegin(); it != files.cend(); ++it)
            entries.append(zipEntry(it.key(), it.value()));
        app = path("app.wgt");
        QVERIFY(writeZipFixture(app, entries));
    }

    JourneyFixture program;
    QVERIFY(startWithApp(program, app));
    QCOMPARE(program.evaluate(kPageText).toString(), QStringLiteral("shown"));
    // Holds for bundles as well: their pages too are shown from local files.
    QCOMPARE(program.evaluate("location.protocol").toString(), QStringLiteral("file:"));
    QCOMPARE(program.dialogs().requests().size(), 1); // the open dialog
}

void tst_JourneyOpening::editBringsPromptAndOkShowsIt()
{
    const QString app = writeApp("app", {{"config.xml", plainConfig()}, {"index.html", page("before")}});
    JourneyFixture program;
    QVERIFY(startWithApp(program, app));
    // Drops the entry of the open dialog, so that the modified file's prompt is at index 0 below.
    program.dialogs().clear();

    // The developer edits the page in an editor, then comes back.
    edit(path("app/index.html"), page("after"));
    // The change has to be noticed before the user comes back, as the return is the moment the
    // prompt is expected. Returning earlier could find nothing to ask about.
    QTRY_VERIFY(program.panel()->dirtyFlags() != 0);
    program.markPage();
    // The answer is set before the return, because the prompt comes up during it.
    program.dialogs().pushButton(QMessageBox::Ok);
    program.returnToProgram();

    QVERIFY(program.waitForPage());
    QCOMPARE(program.evaluate(kPageText).toString(), QStringLiteral("after"));
    QCOMPARE(program.dialogs().requests().size(), 1);
    QCOMPARE(program.dialogs().requests().at(0).title, QStringLiteral("File modified"));
    QCOMPARE(program.dialogs().requests().at(0).text,
             QStringLiteral("The file index.html has been modified do you want to reload the Web App?"));
}

void tst_JourneyOpening::reloadAfterEditShowsIt_data()
{
    // 0 stands for the reload button; other values are a Qt key to press together with the
    // modifiers.
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");

    QTest::newRow("reload button") << 0 << 0;
    QTest::newRow("F5") << int(Qt::Key_F5) << 0;
    QTest::newRow("Ctrl+R") << int(Qt::Key_R) << int(Qt::ControlModifier);
}

void tst_JourneyOpening::reloadAfterEditShowsIt()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);

    // The first index.html does not load js/app.js; only the edited one does.
    const QString app = writeApp("app", {{"config.xml", plainConfig()}, {"index.html", page("before")},
                                         {"js/app.js", "var text = 'script before';"}});
    JourneyFixture program;
    QVERIFY(startWithApp(program, app));
    QVERIFY(program.activatePhone());
    program.dialogs().clear();

    // Files the watcher does not see are edited too, one in a new folder.
    edit(path("app/js/app.js"), "var text = 'script after';");
    edit(path("app/late/more.js"), "text += ' and more';");
    edit(path("app/index.html"),
         page("after") + "<script src='js/app.js'></script><script src='late/more.js'></script>");
    // The page is saved last, so once its change is noticed both scripts are on disk as well.
    QTRY_VERIFY(program.panel()->dirtyFlags() != 0);
    program.markPage();
    if (key == 0)
        QTest::mouseClick(program.panel()->refreshButton, Qt::LeftButton);
    else
        program.pressShortcut(key, Qt::KeyboardModifiers(modifiers));

    QVERIFY(program.waitForPage());
    // The title gives "after", app.js sets "script after" and late/more.js adds " and more". An
    // old app.js would give "script before and more", and without the new folder's file the end
    // would be missing.
    QCOMPARE(program.evaluate("document.title + ', ' + text").toString(),
             QStringLiteral("after, script after and more"));
    // A reload the user asks for brings no prompt, unlike a return to the program after an edit.
    QVERIFY(program.dialogs().requests().isEmpty());
}

void tst_JourneyOpening::startPageEditReloadsAStartFileChangeReopens_data()
{
    QTest::addColumn<QStringList>("startFiles"); // default start files of the app, in order
    QTest::addColumn<QString>("written");        // saved with the text "after"; empty: none
    QTest::addColumn<QString>("removed");        // removed; empty: none
    QTest::addColumn<bool>("reopened");
    QTest::addColumn<QString>("shown");

    QTest::newRow("start page edited") << QStringList{"index.html"} << "index.html" << QString() << false
                                       << "index.html: after";
    // index.htm comes before index.html among the default names. Once it is added, the app's start
    // file is another one, and reloading the shown page would not be enough.
    QTest::newRow("start file added before it")
        << QStringList{"index.html"} << "index.htm" << QString() << true << "index.htm: after";
    // The reverse case: index.htm was shown, and after its removal index.html takes over with its
    // text "before", as it was never edited.
    QTest::newRow("start file removed")
        << QStringList{"index.htm", "index.html"} << QString() << "index.htm" << true << "index.html: before";
}

void tst_JourneyOpening::startPageEditReloadsAStartFileChangeReopens()
{
    QFETCH(QStringList, startFiles);
    QFETCH(QString, written);
    QFETCH(QString, removed);
    QFETCH(bool, reopened);
    QFETCH(QString, shown);

    // Without a content element the start file depends on which default names exist, and that is
    // what the rows change.
    FileMap files{{"config.xml", plainConfig(QByteArray())}};
    for (const QString &file : qAsConst(startFiles))
        files.insert(file.toUtf8(), page("before"));
    const QString app = writeApp("app", files);
    JourneyFixture program;
    QVERIFY(startWithApp(program, app));
    QVERIFY(program.activatePhone());
    program.dialogs().clear();
    // A QPointer turns null when its object is deleted, so a view or page built anew cannot pass
    // for the old one, even at the same address.
    const QPointer<QWebView> view = program.pageView();
    const QPointer<QWebPage> shownPage = view->page();
    // Both spies start after the app is open, so the first opening is not counted.
    QSignalSpy opens(BrinWidgetManager::instance(), &WebAppManager::openWidget);
    QSignalSpy noticed(BrinWidgetManager::instance(), &WebAppManager::manifestModified);

    if (!written.isEmpty())
        edit(path("app/" + written), page("after"));
    if (!removed.isEmpty())
        QVERIFY(QFile::remove(path("app/" + removed)));
    // The reload must not come before the manager has noticed the change, or it would act on what
    // it knew earlier.
    QTRY_VERIFY(!noticed.isEmpty());
    program.markPage();
    QTest::mouseClick(program.panel()->refreshButton, Qt::LeftButton);

    QVERIFY(program.waitForPage());
    // Joins file name and text, as in "index.htm: after", so the right text from the wrong file
    // fails too.
    QCOMPARE(program.evaluate("location.pathname.split('/').pop() + ': ' + document.body.textContent").toString(),
             shown);
    // A reload keeps the phone's view and page; an open builds them anew.
    QCOMPARE(opens.count(), reopened ? 1 : 0);
    // Only the edited start page keeps its view and page; for the other rows the count of openings
    // is the check.
    if (!reopened) {
        QCOMPARE(program.pageView(), view.data());
        QCOMPARE(program.pageView()->page(), shownPage.data());
    }
    QVERIFY(program.dialogs().requests().isEmpty());
}

void tst_JourneyOpening::configEditShowsTheStartFileItNames_data()
{
    QTest::addColumn<bool>("prompt");
    QTest::newRow("reload button") << false;
    QTest::newRow("OK in the prompt") << true;
}

void tst_JourneyOpening::configEditShowsTheStartFileItNames()
{
    QFETCH(bool, prompt);
    const QString app = writeApp("app", {{"config.xml", plainConfig()}, {"index.html", page("before")},
                                         {"other.html", page("other")}});
    JourneyFixture program;
    QVERIFY(startWithApp(program, app));
    QVERIFY(program.activatePhone());
    program.dialogs().clear();

    // Twice: the second reopen starts from an app that was itself reopened.
    for (const QByteArray &startFile : {QByteArray("other.html"), QByteArray("index.html")}) {
        // The first round moves the start from index.html to other.html, the second moves it back.
        edit(path("app/config.xml"), plainConfig("<content src='" + startFile + "'/>"));
        QTRY_VERIFY(program.panel()->dirtyFlags() != 0);
        program.markPage();
        if (prompt) {
            // Each round expects one prompt and sets one answer for it.
            program.dialogs().pushButton(QMessageBox::Ok);
            program.returnToProgram();
        } else {
            QTest::mouseClick(program.panel()->refreshButton, Qt::LeftButton);
        }
        QVERIFY(program.waitForPage());
        // The rounds give "other.html: other" and then "index.html: before", since only config.xml
        // is edited.
        QCOMPARE(program.evaluate("location.pathname.split('/').pop() + ': ' + document.body.textContent").toString(),
                 QString::fromLatin1(startFile + ": " + (startFile == "index.html" ? "before" : "other")));
    }
    // One prompt in each of the two rounds, or none when the reload button is used.
    QCOMPARE(program.dialogs().requests().size(), prompt ? 2 : 0);
}

void tst_JourneyOpening::twoHandOversInARowShowTheLater()
{
    const QString first = writeApp("first", {{"config.xml", plainConfig()}, {"index.html", page("first")}});
    const QString second = writeApp("second", {{"config.xml", plainConfig()}, {"index.html", page("second")}});
    JourneyFixture program;
    QVERIFY(program.start());
    QVERIFY(program.waitForPage());

    // One mark serves both hand-overs. No wait lies between them, so the second can arrive while
    // the first is still being dealt with.
    program.markPage();
    program.handOver({"-f", first});
    program.handOver({"-f", second});
    // Waits for the second app's path first, as the page that loads may still be the first app's.
    // For the same reason the text below is compared with retries.
    QTRY_COMPARE(BrinWidgetManager::instance()->manifestPath(), second);
    QVERIFY(program.waitForPage());
    QTRY_COMPARE(program.evaluate(kPageText).toString(), QStringLiteral("second"));
    QCOMPARE(program.panel()->startupParameters().webAppPath, second);
    QVERIFY(program.dialogs().requests().isEmpty());
}

void tst_JourneyOpening::openRequestedWhileAnOpenRunsFollowsIt()
{
    const QString first = writeApp("first", {{"config.xml", plainConfig()}, {"index.html", page("first")}});
    const QString second = writeApp("second", {{"config.xml", plainConfig()}, {"index.html", page("second")}});
    JourneyFixture program;
    QVERIFY(program.start());
    QVERIFY(program.waitForPage());

    // A later instance's record arrives while the first app is being installed.
    StartupParameters record;
    // Built and serialized as a later start of the program would send it, with the second app as
    // its path.
    record.fromCommandLine = true;
    record.webAppPath = second;
    const QString message = serializeStartupParameters(record);
    QStringList installed;
    // The signal comes from within the first app's opening, which places the hand-over in the
    // middle of it. The panel as context ends the connection when the panel is destroyed.
    QObject::connect(BrinWidgetManager::instance(), &WebAppManager::installationSucceed, program.panel(),
                     [&](const QString &) {
                         installed << BrinWidgetManager::instance()->manifestPath();
                         // Only the first installation hands over. Without this check the second
                         // app's own installation would ask for the second app again.
                         if (installed.size() == 1)
                             program.panel()->requests().handOver(message);
                     });

    QVERIFY(program.openApp(first));
    // Compared without waiting: both installations, in this order, have to be over when openApp()
    // returns.
    QCOMPARE(installed, (QStringList{first, second}));
    QTRY_COMPARE(program.evaluate(kPageText).toString(), QStringLiteral("second"));
    QCOMPARE(program.panel()->startupParameters().webAppPath, second);
    QCOMPARE(program.dialogs().requests().size(), 1); // the open dialog
}

JOURNEY_MAIN(tst_JourneyOpening)
#include "tst_journey_opening.moc"
