/*
 * Drives WebAppInstaller against real files in a temporary folder. An app, given as a folder or as
 * a zip bundle, is staged first and then put in place by commit, while bringUpToDate carries later
 * edits straight into the existing install. The tests compare the installed tree with the expected
 * one and use inode numbers to tell a kept file from a new copy. A record beside the install lets
 * a new installer object reuse what an earlier one made, so tests that play a restart wait for
 * InstallCleanup before they create it.
 */
#include "runtime/InstallCleanup.h"
#include "runtime/InstallRecord.h"
#include "runtime/WebAppInstaller.h"
#include "tests/runtime/ZipFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using FileMap = QMap<QByteArray, QByteArray>;

// The tests share one layout inside the temporary folder: sources such as "app", the target
// "install", and "scratch" for unpacking bundles. Names passed to the helpers are relative to that
// folder or to the install.
class tst_WebAppInstaller : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void installsFilesOfTheLanguage_data();
    void installsFilesOfTheLanguage();
    void mirrorsFolderAndReusesUnchangedFiles();
    void linksOutOfTheFolderAreLeftOut();
    void linkFansEnd();
    void tooManyEntriesInstallNothing_data();
    void tooManyEntriesInstallNothing();
    void bundleIsUnpackedForItsLanguage();
    void failedStageKeepsTheInstall();
    void laterRunReusesTheInstall_data();
    void laterRunReusesTheInstall();
    void editsAreAddedToTheRecord_data();
    void editsAreAddedToTheRecord();
    void everyEditIsBroughtIntoTheInstall_data();
    void everyEditIsBroughtIntoTheInstall();
    void onlyTheInstalledAppIsBroughtUpToDate();
    void reopenOfTheShownAppLooksOnlyAtWhatChanged();
    void replacedInstallGoesAfterThePageLoaded();
    void bundleUnpacksWhileEventsRun();

private:
    QString path(const QString &name) const { return m_dir->filePath(name); }
    void write(const QString &folder, const FileMap &files) const;
    QStringList installedFiles() const;
    // Maps each installed file's relative name to its bytes. Folders do not appear, so an empty
    // folder left in the install goes unnoticed by comparisons with it.
    FileMap installedTree() const;
    QByteArray installed(const QString &name) const;
    ino_t inode(const QString &name) const;

    // Declared before the installer, so that it is destroyed after it and the folder outlives the
    // object working in it.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<WebAppInstaller> m_installer;
};

void tst_WebAppInstaller::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // The limit of 8 is low enough that nine tiny files exceed it. Tests that need more room make
    // their own installer without a limit argument.
    m_installer = std::make_unique<WebAppInstaller>(path("install"), 8);
}

// The installer goes first, then the test waits for the work it left with InstallCleanup.
// Otherwise that work could still be running in this folder when the next init deletes it.
void tst_WebAppInstaller::cleanup()
{
    m_installer.reset();
    InstallCleanup::waitForCleanup();
}

// Adds to a folder or overwrites in it, and leaves files not named alone. An existing file is
// truncated and rewritten in place, so it keeps its inode; several tests need that. A failed
// QVERIFY ends this helper, not the test that called it, although the test is marked as failed.
void tst_WebAppInstaller::write(const QString &folder, const FileMap &files) const
{
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        const QString name = path(folder) + QLatin1Char('/') + QString::fromUtf8(it.key());
        QDir().mkpath(QFileInfo(name).absolutePath());
        QFile file(name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(it.value());
    }
}

QStringList tst_WebAppInstaller::installedFiles() const
{
    QStringList files;
    // Hidden and system entries are listed too, so that a file which should have been left out
    // can't slip past the comparison. Linked folders are not entered.
    QDirIterator it(path("install"), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    // Cuts the install path and the slash after it, so ".../install/js/x.js" becomes "js/x.js".
    while (it.hasNext())
        files << it.next().mid(path("install").size() + 1);
    // The iterator promises no order, while callers compare with a list written in sorted order.
    files.sort();
    return files;
}

FileMap tst_WebAppInstaller::installedTree() const
{
    FileMap tree;
    for (const QString &file : installedFiles())
        tree.insert(file.toUtf8(), installed(file));
    return tree;
}

QByteArray tst_WebAppInstaller::installed(const QString &name) const
{
    QFile file(path("install/") + name);
    // The marker keeps a file that is not there apart from an empty one, which gives an empty
    // array.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// An unchanged number means that the file itself was kept, and a different one that a new file
// took its place. Rewriting in place does not change it. An empty name gives the install folder's
// own number, and 0 means there is no such entry.
ino_t tst_WebAppInstaller::inode(const QString &name) const
{
    struct stat info;
    return ::stat(QFile::encodeName(path("install/") + name).constData(), &info) == 0 ? info.st_ino : 0;
}

void tst_WebAppInstaller::installsFilesOfTheLanguage_data()
{
    QTest::addColumn<FileMap>("source");
    QTest::addColumn<QString>("language");
    QTest::addColumn<FileMap>("expected");

    const FileMap app{{"config.xml", "<widget/>"}, {"index.html", "hello"}, {"js/x.js", "x"},
                      {"locales/fr/index.html", "bonjour"}, {"locales/de/index.html", "hallo"}};
    QByteArray big(300000, Qt::Uninitialized);
    // 7 and 256 have no common factor, so each run of 256 bytes holds every byte value once, zeros
    // included. A copy that treats the data as text would not come out equal.
    for (int i = 0; i < big.size(); ++i)
        big[i] = char(i * 7);

    // Capitals in the language still find locales/fr. The localized page is installed under the
    // plain name, and nothing below locales appears itself.
    QTest::newRow("language in capitals takes the localized start page")
        << app << "FR" << FileMap{{"config.xml", "<widget/>"}, {"index.html", "bonjour"}, {"js/x.js", "x"}};
    QTest::newRow("language without a sub-folder keeps the default files")
        << app << "en-US" << FileMap{{"config.xml", "<widget/>"}, {"index.html", "hello"}, {"js/x.js", "x"}};
    // "locales/fr/abx.js" ends with "x.js", so its text replaces x.js. No abx.js is installed,
    // which shows that the match is on the end of the path and not on the whole name.
    QTest::newRow("a localized path that merely ends with the name replaces it")
        << FileMap{{"config.xml", "c"}, {"x.js", "plain"}, {"locales/fr/abx.js", "suffix"}}
        << "fr" << FileMap{{"config.xml", "c"}, {"x.js", "suffix"}};
    // The rule is wider than folders called locales: the plain file a/locales.txt is left out as
    // well, while its neighbour a/kept.js is installed.
    QTest::newRow("locales at any depth and hidden entries are left out")
        << FileMap{{"config.xml", "c"}, {".hidden", "h"}, {".git/HEAD", "h"}, {"a/locales.txt", "l"},
                   {"a/locales/y.js", "l"}, {"a/kept.js", "k"}}
        << "en-US" << FileMap{{"config.xml", "c"}, {"a/kept.js", "k"}};
    QTest::newRow("locale folder named with a suffix after a dot")
        << FileMap{{"config.xml", "c"}, {"index.html", "hello"}, {"locales/fr.lproj/index.html", "salut"}}
        << "fr" << FileMap{{"config.xml", "c"}, {"index.html", "salut"}};
    // An empty file must be installed as an empty file, not skipped, and the folders img/a/b must
    // be made on the way.
    QTest::newRow("big, empty and deep files")
        << FileMap{{"config.xml", "c"}, {"img/a/b/big.bin", big}, {"empty.txt", ""}}
        << "en-US" << FileMap{{"config.xml", "c"}, {"img/a/b/big.bin", big}, {"empty.txt", ""}};
}

// A folder and its bundle install the same files.
void tst_WebAppInstaller::installsFilesOfTheLanguage()
{
    QFETCH(FileMap, source);
    QFETCH(QString, language);
    QFETCH(FileMap, expected);

    write("app", source);
    // Staging alone does not finish an install. The tree is looked at after commit, which puts the
    // result in place.
    QCOMPARE(m_installer->stageFolder(path("app"), language), WebAppInstaller::Result::Staged);
    QVERIFY(m_installer->commit());
    QCOMPARE(installedTree(), expected);

    QVector<ZipFixtureEntry> entries;
    // The bundle gets entries for files only and none for folders, so unpacking has to make the
    // folders from the names.
    for (auto it = source.cbegin(); it != source.cend(); ++it)
        entries.append(zipEntry(it.key(), it.value()));
    QVERIFY(writeZipFixture(path("app.wgt"), entries));
    // A new object on the same install folder, so the bundle has to replace an install that this
    // object did not make.
    m_installer = std::make_unique<WebAppInstaller>(path("install"));
    QCOMPARE(m_installer->stageBundle(path("app.wgt"), path("scratch")), WebAppInstaller::Result::Staged);
    // stageFolder is told the language up front, but a bundle is unpacked whole and then narrowed
    // to its language, so this step belongs between stageBundle and commit.
    QVERIFY(m_installer->localizeStage(language));
    QVERIFY(m_installer->commit());
    QCOMPARE(installedTree(), expected);
}

void tst_WebAppInstaller::mirrorsFolderAndReusesUnchangedFiles()
{
    write("app", {{"config.xml", "<widget/>"}, {"index.html", "hello"}, {"js/app.js", "one"},
                  {"gone.css", "x"}, {".hidden", "h"}, {"locales/fr/index.html", "bonjour"}});
    QCOMPARE(m_installer->stageFolder(path("app"), "en-US"), WebAppInstaller::Result::Staged);
    QVERIFY(m_installer->commit());
    QCOMPARE(installedFiles(), (QStringList{"config.xml", "gone.css", "index.html", "js/app.js"}));
    // Kept to compare after the next stages: config.xml will stay as it is, js/app.js will change.
    const ino_t config = inode("config.xml");
    const ino_t script = inode("js/app.js");
    // Nothing changed: the install folder itself stays.
    const ino_t folder = inode(QString());
    QCOMPARE(m_installer->stageFolder(path("app"), "en-US"), WebAppInstaller::Result::Staged);
    // With nothing to change no staging folder is made, yet the stage still counts as Staged and
    // commit succeeds.
    QVERIFY(!QFileInfo::exists(m_installer->stagingFolder()));
    QVERIFY(m_installer->commit());
    QCOMPARE(inode(QString()), folder);

    // The same length, so only the file's identity and times tell the change.
    write("app", {{"js/app.js", "two"}});
    QVERIFY(QFile::remove(path("app/gone.css")));
    // The language changes along with the files, so index.html must turn into the French page
    // although its default source was not touched.
    QCOMPARE(m_installer->stageFolder(path("app"), "fr"), WebAppInstaller::Result::Staged);
    QVERIFY(m_installer->commit());
    QCOMPARE(installedFiles(), (QStringList{"config.xml", "index.html", "js/app.js"}));
    QCOMPARE(installed("js/app.js"), QByteArray("two"));
    QCOMPARE(installed("index.html"), QByteArray("bonjour"));
    // config.xml was taken over as the same file although other files changed, whereas the edited
    // script below is a new one.
    QCOMPARE(inode("config.xml"), config);
    QVERIFY(inode("js/app.js") != script);

    // A file changed in the install folder is copied again.
    QFile tampered(path("install/config.xml"));
    QVERIFY(tampered.open(QIODevice::WriteOnly | QIODevice::Append));
    tampered.write("more");
    // Closed before staging, as the appended bytes may sit in the file object's buffer until then.
    tampered.close();
    QCOMPARE(m_installer->stageFolder(path("app"), "fr"), WebAppInstaller::Result::Staged);
    QVERIFY(m_installer->commit());
    QCOMPARE(installed("config.xml"), QByteArray("<widget/>"));
    InstallCleanup::waitForCleanup();
    // No staging folder and no replaced install may remain. Only folders are listed, so the
    // install's record, a file, does not show here.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), (QStringList{"app", "install"}));
}

void tst_WebAppInstaller::linksOutOfTheFolderAreLeftOut()
{
    write("outside", {{"secret.txt", "secret"}, {"deep/file.txt", "deep"}});
    write("app", {{"config.xml", "<widget/>"}, {"img/logo.png", "png"}});
    // Four kinds of link follow: a folder outside, a file outside, a file inside the app, and a
    // folder that leads back to the app itself. Just the third is installed. The last would make a
    // walk that follows links blindly run without end.
    QVERIFY(QFile::link(path("outside"), path("app/linked-folder")));
    QVERIFY(QFile::link(path("outside/secret.txt"), path("app/linked-file")));
    QVERIFY(QFile::link(path("app/img/logo.png"), path("app/logo-link.png")));
    QVERIFY(QFile::link(path("app"), path("app/img/loop")));

    QCOMPARE(m_installer->stageFolder(path("app"), "en-US"), WebAppInstaller::Result::Staged);
    QVERIFY(m_installer->commit());
    QCOMPARE(installedFiles(), (QStringList{"config.xml", "img/logo.png", "logo-link.png"}));
    // The link's target is inside the app, so its content is installed under the link's name.
    QCOMPARE(installed("logo-link.png"), QByteArray("png"));
}

void tst_WebAppInstaller::linkFansEnd()
{
    // Each level links twice to the next: 2^20 paths, 21 real folders.
    const int levels = 20;
    write("app", {{"config.xml", "<widget/>"}});
    // Folder l0 holds links a and b to l1, l1 holds two to l2, and so on up to l20. The number of
    // paths doubles at each level, so a walk that enters a folder once per path would not end in
    // useful time.
    for (int level = 0; level < levels; ++level) {
        const QString folder = path(QStringLiteral("app/l%1").arg(level));
        const QString next = path(QStringLiteral("app/l%1").arg(level + 1));
        QVERIFY(QDir().mkpath(folder) && QDir().mkpath(next));
        QVERIFY(QFile::link(next, folder + QStringLiteral("/a")));
        QVERIFY(QFile::link(next, folder + QStringLiteral("/b")));
    }
    write("app", {{QByteArray("l") + QByteArray::number(levels) + "/leaf.txt", "leaf"}});

    m_installer = std::make_unique<WebAppInstaller>(path("install"));
    QCOMPARE(m_installer->stageFolder(path("app"), "en-US"), WebAppInstaller::Result::Staged);
    QVERIFY(m_installer->commit());
    // config.xml and the one leaf: the leaf may be installed once only, however many paths lead to
    // it.
    QCOMPARE(installedFiles().size(), 2);
}

void tst_WebAppInstaller::tooManyEntriesInstallNothing_data()
{
    QTest::addColumn<bool>("bundle");
    QTest::newRow("folder") << false;
    QTest::newRow("bundle") << true;
}

void tst_WebAppInstaller::tooManyEntriesInstallNothing()
{
    QFETCH(bool, bundle);
    write("previous", {{"config.xml", "previous"}});
    // A good install comes first, so that the refusal below can be seen to leave it alone.
    QCOMPARE(m_installer->stageFolder(path("previous"), "en-US"), WebAppInstaller::Result::Staged);
    QVERIFY(m_installer->commit());

    QVector<ZipFixtureEntry> entries;
    FileMap files;
    // Nine files, one more than the limit of 8 given in init. The same nine go into a folder and
    // into a bundle, so both ways of staging meet the same limit.
    for (int i = 0; i < 9; ++i) {
        files.insert("file" + QByteArray::number(i), "x");
        entries.append(zipEntry("file" + QByteArray::number(i), "x"));
    }
    write("big", files);
    QVERIFY(writeZipFixture(path("big.wgt"), entries));
    const WebAppInstaller::Result result = bundle ? m_installer->stageBundle(path("big.wgt"), path("scratch"))
                                                  : m_installer->stageFolder(path("big"), "en-US");
    QCOMPARE(result, WebAppInstaller::Result::TooManyEntries);
    QCOMPARE(installedFiles(), QStringList{"config.xml"});
    // A refused stage cleans up after itself: commit is not called here, so nothing later would
    // remove a half-filled staging folder.
    QVERIFY(!QFileInfo::exists(m_installer->stagingFolder()));
}

void tst_WebAppInstaller::bundleIsUnpackedForItsLanguage()
{
    QVERIFY(writeZipFixture(path("app.wgt"), {zipEntry("config.xml", "<widget/>"), zipEntry("index.html", "hello"),
                                              zipEntry(".hidden/x", "h"), zipEntry("a/locales.txt", "l"),
                                              zipEntry("locales/fr/index.html", "bonjour")}));
    QCOMPARE(m_installer->stageBundle(path("app.wgt"), path("scratch")), WebAppInstaller::Result::Staged);
    // Given in capitals again. The French page replaces index.html, and the hidden entry and the
    // file whose name starts with "locales" are gone by the commit.
    QVERIFY(m_installer->localizeStage("FR"));
    QVERIFY(m_installer->commit());
    QCOMPARE(installedFiles(), (QStringList{"config.xml", "index.html"}));
    QCOMPARE(installed("index.html"), QByteArray("bonjour"));
    // The scratch folder must not keep its temporary zip after the install.
    QVERIFY(!QFileInfo::exists(path("scratch/tempunzip.zip")));
}

void tst_WebAppInstaller::failedStageKeepsTheInstall()
{
    write("app", {{"config.xml", "kept"}});
    QCOMPARE(m_installer->stageFolder(path("app"), "en-US"), WebAppInstaller::Result::Staged);
    QVERIFY(m_installer->commit());
    QFile text(path("bad.wgt"));
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write("not a zip");
    text.close();

    // Neither failure is followed by a commit, and the install must read as before without one.
    QCOMPARE(m_installer->stageBundle(path("bad.wgt"), path("scratch")), WebAppInstaller::Result::Failed);
    QCOMPARE(m_installer->stageFolder(path("missing"), "en-US"), WebAppInstaller::Result::Failed);
    QCOMPARE(installed("config.xml"), QByteArray("kept"));
}

// The first column names what happens to the record file between two runs. The test below turns
// these words into changes to the file, so a new row needs a branch there. Only an intact record
// of the same source folder may be trusted.
void tst_WebAppInstaller::laterRunReusesTheInstall_data()
{
    QTest::addColumn<QString>("record");
    QTest::addColumn<bool>("reused");
    QTest::newRow("record as written") << "kept" << true;
    QTest::newRow("no record") << "deleted" << false;
    QTest::newRow("damaged record") << "damaged" << false;
    QTest::newRow("record of another folder") << "foreign" << false;
    QTest::newRow("cut record") << "cut" << false;
}

void tst_WebAppInstaller::laterRunReusesTheInstall()
{
    QFETCH(QString, record);
    QFETCH(bool, reused);
    write("app", {{"config.xml", "<widget/>"}, {"index.html", "hello"}, {"js/app.js", "one"}});
    QCOMPARE(m_installer->stageFolder(path("app"), "en-US"), WebAppInstaller::Result::Staged);
    QVERIFY(m_installer->commit());
    const ino_t script = inode("js/app.js");
    // The record may still be on its way to the disk after commit, so the test waits before it
    // reads the file or damages it.
    InstallCleanup::waitForCleanup();
    const QString recordFile = InstallRecord::recordPath(path("install"));
    QVERIFY(QFileInfo(recordFile).isFile());
    // The record lies outside the install folder, where it can't be mistaken for one of the app's
    // files.
    QVERIFY(!recordFile.startsWith(path("install/")));

    QFile file(recordFile);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    // Flips a single bit in the middle. The length stays the same, so the reader has to notice it
    // from the content.
    if (record == "damaged")
        bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 0x20);
    else if (record == "cut")
        bytes.chop(7);
    else if (record == "foreign")
        QVERIFY(InstallRecord::write(path("install"), path("other"), InstallRecord::read(path("install"), path("app"))));
    if (record == "damaged" || record == "cut") {
        // Emptied first, because writing fewer bytes over the old ones would leave the old end in
        // place and the record would not be cut.
        QVERIFY(file.resize(0));
        file.write(bytes);
    }
    file.close();
    if (record == "deleted")
        QVERIFY(QFile::remove(recordFile));

    // The program starts anew: only the record tells what the install holds.
    m_installer = std::make_unique<WebAppInstaller>(path("install"), 8);
    QCOMPARE(m_installer->stageFolder(path("app"), "en-US"), WebAppInstaller::Result::Staged);
    // A staging folder shows that the installer builds a new install. A trusted record with
    // nothing changed needs none.
    QCOMPARE(QFileInfo::exists(m_installer->stagingFolder()), !reused);
    QVERIFY(m_installer->commit());
    // Without a usable record the script must be copied anew, even though the installed one
    // already has the right content.
    QCOMPARE(inode("js/app.js") == script, reused);
    QCOMPARE(installedTree(), (FileMap{{"config.xml", "<widget/>"}, {"index.html", "hello"}, {"js/app.js", "one"}}));

    // An edit made while the program was not running is installed, and so
    // is a file of the install rewritten in place with its size and
    // modification time put back.
    write("app", {{"js/app.js", "two"}});
    struct stat before;
    // The times are taken before the rewrite so that they can be put back. "HELLO" is as long as
    // "hello", so size and modification time then look untouched. The file's change time can't be
    // set this way and still moves, which leaves a trace to find.
    QVERIFY(::stat(QFile::encodeName(path("install/index.html")).constData(), &before) == 0);
    write("install", {{"index.html", "HELLO"}});
    const timespec times[2] = {before.st_atim, before.st_mtim};
    QVERIFY(::utimensat(AT_FDCWD, QFile::encodeName(path("install/index.html")).constData(), times, 0) == 0);
    // The commit above may have record work pending, and the next installer object knows nothing
    // but the record.
    InstallCleanup::waitForCleanup();
    m_installer = std::make_unique<WebAppInstaller>(path("install"), 8);
    QCOMPARE(m_installer->stageFolder(path("app"), "en-US"), WebAppInstaller::Result::Staged);
    QVERIFY(m_installer->commit());
    QCOMPARE(installedTree(), (FileMap{{"config.xml", "<widget/>"}, {"index.html", "hello"}, {"js/app.js", "two"}}));
}

void tst_WebAppInstaller::editsAreAddedToTheRecord_data()
{
    QTest::addColumn<int>("cut");         // bytes cut from the record's end, as a write that stopped
    QTest::addColumn<bool>("lastReused"); // a later run keeps the copy the last edit made
    QTest::newRow("record as written") << 0 << true;
    // Seven bytes reach into the last change added and no further, so the earlier edit is still
    // described and just the last one is lost.
    QTest::newRow("last change cut") << 7 << false;
}

void tst_WebAppInstaller::editsAreAddedToTheRecord()
{
    QFETCH(int, cut);
    QFETCH(bool, lastReused);
    write("app", {{"config.xml", "<widget/>"}, {"index.html", "hello"}, {"js/app.js", "one"}, {"old.js", "old"}});
    QCOMPARE(m_installer->stageFolder(path("app"), "en-US"), WebAppInstaller::Result::Staged);
    QVERIFY(m_installer->commit());
    // The record must be complete before its inode and size are noted, as both are compared after
    // the edits.
    InstallCleanup::waitForCleanup();
    const QString recordFile = InstallRecord::recordPath(path("install"));
    struct stat written;
    QVERIFY(::stat(QFile::encodeName(recordFile).constData(), &written) == 0);

    // Two edits, each brought into the install as a reload does.
    QSet<QString> names;
    write("app", {{"js/app.js", "two"}});
    QVERIFY(m_installer->bringUpToDate(path("app"), "en-US", &names));
    // Waiting after each edit makes the two changes reach the record one at a time. The second
    // then has to be added behind the first.
    InstallCleanup::waitForCleanup();
    QVERIFY(QFile::remove(path("app/old.js")));
    write("app", {{"index.html", "hello again"}});
    QVERIFY(m_installer->bringUpToDate(path("app"), "en-US", &names));
    InstallCleanup::waitForCleanup();
    // Each edit added to the record; none wrote it anew.
    struct stat added;
    QVERIFY(::stat(QFile::encodeName(recordFile).constData(), &added) == 0);
    // The same inode together with a larger size means the file was extended. Writing a new record
    // and renaming it into place would change the inode.
    QCOMPARE(added.st_ino, written.st_ino);
    QVERIFY(added.st_size > written.st_size);
    if (cut > 0)
        QVERIFY(QFile::resize(recordFile, added.st_size - cut));
    const ino_t config = inode("config.xml");
    const ino_t script = inode("js/app.js");
    const ino_t page = inode("index.html");

    // The program starts anew: the record with its changes tells what the install holds.
    m_installer = std::make_unique<WebAppInstaller>(path("install"), 8);
    QCOMPARE(m_installer->stageFolder(path("app"), "en-US"), WebAppInstaller::Result::Staged);
    // Holds for the cut record too: losing the last change does not lead to a whole new install,
    // since the rest of the record still counts.
    QVERIFY(!QFileInfo::exists(m_installer->stagingFolder()));
    QVERIFY(m_installer->commit());
    QCOMPARE(installedTree(), (FileMap{{"config.xml", "<widget/>"}, {"index.html", "hello again"}, {"js/app.js", "two"}}));
    QCOMPARE(inode("config.xml"), config);
    QCOMPARE(inode("js/app.js"), script);
    // index.html was written by the last edit. With that change cut from the record its copy can't
    // be trusted and is made again, with the same text but as a new file. config.xml and js/app.js
    // keep theirs.
    QCOMPARE(inode("index.html") == page, lastReused);
}

// "edit" selects a branch of the test below, "expected" is the whole install afterwards, and
// "changed" lists the names that bringUpToDate must report. These names are relative to the
// install, and files that vanished count as changed.
void tst_WebAppInstaller::everyEditIsBroughtIntoTheInstall_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<FileMap>("expected");
    QTest::addColumn<QStringList>("changed");

    const FileMap app{{"config.xml", "<widget/>"}, {"index.html", "hello"}, {"a/b/c/deep.js", "one"}};
    // Builds the expected tree from the starting one: changes are added or overwrite, then the
    // names in gone are removed. The rows can thus state just their difference from app.
    auto with = [app](const FileMap &changes, const QList<QByteArray> &gone = {}) {
        FileMap files = app;
        for (auto it = changes.cbegin(); it != changes.cend(); ++it)
            files.insert(it.key(), it.value());
        for (const QByteArray &name : gone)
            files.remove(name);
        return files;
    };
    QTest::newRow("a deep file written in place") << "write" << with({{"a/b/c/deep.js", "two"}})
                                                  << QStringList{"a/b/c/deep.js"};
    QTest::newRow("a file added") << "add" << with({{"a/b/added.js", "x"}}) << QStringList{"a/b/added.js"};
    QTest::newRow("a file deleted") << "delete" << with({}, {"index.html"}) << QStringList{"index.html"};
    QTest::newRow("a file saved by a rename over it") << "rename" << with({{"index.html", "hullo"}})
                                                      << QStringList{"index.html"};
    QTest::newRow("a folder made, with files in it") << "new-folder" << with({{"late/x/first.js", "1"}})
                                                     << QStringList{"late/x/first.js"};
    // Moving a to z is reported as files, not as a folder: the old path as gone and the new path
    // as added.
    QTest::newRow("a folder renamed") << "rename-folder" << with({{"z/b/c/deep.js", "one"}}, {"a/b/c/deep.js"})
                                      << QStringList{"a/b/c/deep.js", "z/b/c/deep.js"};
    QTest::newRow("a folder deleted") << "delete-folder" << with({}, {"a/b/c/deep.js"})
                                      << QStringList{"a/b/c/deep.js"};
    QTest::newRow("a file that takes a folder's place") << "file-for-folder" << with({{"a", "file"}}, {"a/b/c/deep.js"})
                                                        << QStringList{"a", "a/b/c/deep.js"};
    // The edit is made in locales/fr/index.html, but the name reported is that of the installed
    // file it ends up in.
    QTest::newRow("the language's version of a file") << "localized" << with({{"index.html", "salut"}})
                                                      << QStringList{"index.html"};
    // The list in this row is not compared. After a loss the installer can't say exactly what
    // changed, so the test looks at the resulting tree alone.
    QTest::newRow("notifications lost to an overflow") << "overflow" << with({{"added.js", "x"}}, {"index.html"})
                                                       << QStringList{"added.js", "index.html", "a/b/c/deep.js"};
    // The write goes through a path outside the app folder, so watching the app's folders for
    // writes by name is not enough to learn of it.
    QTest::newRow("a file changed through another hard link")
        << "hard-link" << with({{"a/b/c/deep.js", "two"}}) << QStringList{"a/b/c/deep.js"};
    QTest::newRow("hidden files and editors' leftovers") << "hidden" << app << QStringList{};
}

// Each reload brings what changed into the install in place, and only that;
// what the install then holds is what a new mirror of the folder would.
void tst_WebAppInstaller::everyEditIsBroughtIntoTheInstall()
{
    QFETCH(QString, edit);
    QFETCH(FileMap, expected);
    QFETCH(QStringList, changed);
    // other.html makes locales/fr exist from the start, so the localized edit adds a file to a
    // folder already there. It has no default version and is not in the expected trees.
    write("app", {{"config.xml", "<widget/>"}, {"index.html", "hello"}, {"a/b/c/deep.js", "one"},
                  {"locales/fr/other.html", "autre"}});
    // Made before the first stage, because adding a link changes the file's change time and would
    // itself look like an edit later.
    if (edit == "hard-link")
        QVERIFY(::link(QFile::encodeName(path("app/a/b/c/deep.js")).constData(),
                       QFile::encodeName(path("elsewhere.js")).constData()) == 0);
    m_installer = std::make_unique<WebAppInstaller>(path("install"));
    QCOMPARE(m_installer->stageFolder(path("app"), "fr"), WebAppInstaller::Result::Staged);
    QVERIFY(m_installer->commit());
    const QString folder = m_installer->installFolder();
    const ino_t untouched = inode("config.xml");
    QSet<QString> names;
    // Nothing was edited since the install, so no name may be reported. It also shows that later
    // names come from the edit and not from the install itself.
    QVERIFY(m_installer->bringUpToDate(path("app"), "fr", &names));
    QVERIFY(names.isEmpty());

    if (edit == "write") {
        QFile deep(path("app/a/b/c/deep.js"));
        // Opened without truncating: "two" is written over "one" in the same file with the same
        // length. The block's end closes the file and brings the bytes to the disk before the
        // update is asked for.
        QVERIFY(deep.open(QIODevice::ReadWrite));
        deep.write("two");
    } else if (edit == "add") {
        write("app", {{"a/b/added.js", "x"}});
    } else if (edit == "delete") {
        QVERIFY(QFile::remove(path("app/index.html")));
    } else if (edit == "rename") {
        // Written under a hidden name and then renamed over the page, the way many editors save.
        // Only index.html may be reported, not the hidden name.
        write("app", {{".index.html.swp", "hullo"}});
        QVERIFY(::rename(QFile::encodeName(path("app/.index.html.swp")).constData(),
                         QFile::encodeName(path("app/index.html")).constData()) == 0);
    } else if (edit == "new-folder") {
        write("app", {{"late/x/first.js", "1"}});
    } else if (edit == "rename-folder") {
        QVERIFY(QDir().rename(path("app/a"), path("app/z")));
    } else if (edit == "delete-folder") {
        QVERIFY(QDir(path("app/a")).removeRecursively());
    } else if (edit == "file-for-folder") {
        // The name a changes from folder to file, so the installed folder has to be cleared away
        // before the file can be put there.
        QVERIFY(QDir(path("app/a")).removeRecursively());
        write("app", {{"a", "file"}});
    } else if (edit == "localized") {
        write("app", {{"locales/fr/index.html", "salut"}});
    } else if (edit == "overflow") {
        // More notifications than the kernel queues: those after are lost.
        write("app", {{"a/one", ""}, {"a/two", ""}});
        // Linux queues 16384 events by default, fewer than these 17000. The files take turns
        // because equal events in a row are merged into one. Each file's mode also alternates: i =
        // 0 and 1 set 0644, 2 and 3 set 0600, then 4 and 5 set 0644 again.
        for (int i = 0; i < 17000; ++i)
            QVERIFY(::chmod(QFile::encodeName(path(i % 2 ? "app/a/one" : "app/a/two")).constData(),
                            i % 4 < 2 ? 0644 : 0600) == 0);
        // Done after the queue is full, so the real edits are the ones that go unreported. The two
        // helper files are removed again and must not show up in the install.
        QVERIFY(QFile::remove(path("app/a/one")) && QFile::remove(path("app/a/two")));
        QVERIFY(QFile::remove(path("app/index.html")));
        write("app", {{"added.js", "x"}});
    } else if (edit == "hard-link") {
        QFile other(path("elsewhere.js"));
        QVERIFY(other.open(QIODevice::ReadWrite));
        other.write("two");
    } else if (edit == "hidden") {
        // None of these belong in an install, so the update must report no name although the
        // folder did change.
        write("app", {{".index.html.swp", "draft"}, {".git/HEAD", "ref"}, {"a/locales/x.js", "x"}});
    }
    // Asked at once, as a reload right after a save asks.
    names.clear();
    QVERIFY(m_installer->bringUpToDate(path("app"), "fr", &names));
    QCOMPARE(installedTree(), expected);
    if (edit != "overflow") {
        // The set has no order, so both lists are sorted before they are compared.
        QStringList sorted = names.values();
        sorted.sort();
        changed.sort();
        QCOMPARE(sorted, changed);
    }
    // Only what changed was copied, in the same install folder.
    QCOMPARE(m_installer->installFolder(), folder);
    QCOMPARE(inode("config.xml"), untouched);
    QVERIFY(!QFileInfo::exists(m_installer->stagingFolder()));
    names.clear();
    // The update has consumed the edit: asking again without a new one reports nothing.
    QVERIFY(m_installer->bringUpToDate(path("app"), "fr", &names));
    QVERIFY(names.isEmpty());

    // A later run finds the install as it is now.
    InstallCleanup::waitForCleanup();
    m_installer = std::make_unique<WebAppInstaller>(path("install"));
    QCOMPARE(m_installer->stageFolder(path("app"), "fr"), WebAppInstaller::Result::Staged);
    // The record written during the update already describes the edited install, so a new
    // installer finds nothing to do.
    QVERIFY(!QFileInfo::exists(m_installer->stagingFolder()));
    QVERIFY(m_installer->commit());
    QCOMPARE(installedTree(), expected);
}

// A reopen may trust the notifications for the folder, which is quicker but blind to changes
// inside the install. The altered js/app.js serves as a probe: as long as it reads "ONE", no full
// look has taken place.
void tst_WebAppInstaller::reopenOfTheShownAppLooksOnlyAtWhatChanged()
{
    write("app", {{"config.xml", "<widget/>"}, {"index.html", "hello"}, {"js/app.js", "one"}});
    QCOMPARE(m_installer->stageFolder(path("app"), "en-US"), WebAppInstaller::Result::Staged);
    QVERIFY(m_installer->commit());
    const ino_t script = inode("js/app.js");

    // An installed copy rewritten behind the installer's back, with its size
    // and modification time put back: only a look at every file finds it.
    struct stat before;
    QVERIFY(::stat(QFile::encodeName(path("install/js/app.js")).constData(), &before) == 0);
    write("install", {{"js/app.js", "ONE"}});
    const timespec times[2] = {before.st_atim, before.st_mtim};
    QVERIFY(::utimensat(AT_FDCWD, QFile::encodeName(path("install/js/app.js")).constData(), times, 0) == 0);
    // The developer saves the start page and config.xml.
    write("app", {{"config.xml", "<widget><content src='index.html'/></widget>"}, {"index.html", "hello again"}});

    // The reopen takes what the folder's notifications named, in place.
    QCOMPARE(m_installer->stageFolder(path("app"), "en-US", WebAppInstaller::Check::ReportedChanges),
             WebAppInstaller::Result::Staged);
    QVERIFY(!QFileInfo::exists(m_installer->stagingFolder()));
    QVERIFY(m_installer->commit());
    QCOMPARE(installedTree(), (FileMap{{"config.xml", "<widget><content src='index.html'/></widget>"},
                                       {"index.html", "hello again"},
                                       {"js/app.js", "ONE"}}));
    // Rewriting a file in place keeps its inode, so the same number shows that the installer did
    // not replace the altered copy.
    QCOMPARE(inode("js/app.js"), script);

    // Notifications that cannot name every change are not trusted.
    QVERIFY(QDir().rename(path("app/js"), path("app/scripts")));
    // A renamed folder brings its files under new names without a notification for each of them.
    // Even though reported changes are asked for, the result must match the source folder.
    QCOMPARE(m_installer->stageFolder(path("app"), "en-US", WebAppInstaller::Check::ReportedChanges),
             WebAppInstaller::Result::Staged);
    QVERIFY(m_installer->commit());
    QCOMPARE(installedFiles(), (QStringList{"config.xml", "index.html", "scripts/app.js"}));

    // Any other open looks at every file, the install's own included.
    write("install", {{"index.html", "HELLO AGAIN"}});
    // Without the last argument the installed files are checked as well, so the altered page is
    // found and copied again from the source.
    QCOMPARE(m_installer->stageFolder(path("app"), "en-US"), WebAppInstaller::Result::Staged);
    QVERIFY(m_installer->commit());
    QCOMPARE(installed("index.html"), QByteArray("hello again"));
}

void tst_WebAppInstaller::onlyTheInstalledAppIsBroughtUpToDate()
{
    write("app", {{"config.xml", "<widget/>"}});
    write("other", {{"config.xml", "<widget/>"}});
    QSet<QString> names;
    // No app is installed yet, so there is nothing to update and the call must say so.
    QVERIFY(!m_installer->bringUpToDate(path("app"), "en-US", &names));
    QCOMPARE(m_installer->stageFolder(path("app"), "en-US"), WebAppInstaller::Result::Staged);
    QVERIFY(m_installer->commit());
    QVERIFY(m_installer->bringUpToDate(path("app"), "en-US", &names));
    // The other folder has the same content. Its path alone makes it a different app.
    QVERIFY(!m_installer->bringUpToDate(path("other"), "en-US", &names));
    // A file that cannot be put in place fails the update; the next open
    // makes a new install.
    write("app", {{"new.js", "new"}});
    // Makes new.js a folder with a file in it inside the install, so the new file of that name
    // can't be put there.
    write("install", {{"new.js/in-the-way", "x"}});
    QVERIFY(!m_installer->bringUpToDate(path("app"), "en-US", &names));
    QVERIFY(m_installer->problem().contains("new.js"));
    // After the failed update a normal stage has to clear the obstacle. The tree compared below no
    // longer holds new.js/in-the-way.
    QCOMPARE(m_installer->stageFolder(path("app"), "en-US"), WebAppInstaller::Result::Staged);
    QVERIFY(m_installer->commit());
    QCOMPARE(installedTree(), (FileMap{{"config.xml", "<widget/>"}, {"new.js", "new"}}));
    // Updates work again once the new install is committed; the failure does not stick.
    QVERIFY(m_installer->bringUpToDate(path("app"), "en-US", &names));
}

// The install that a new one replaced stays until the new one's page has
// loaded, so that deleting it does not compete with the page.
void tst_WebAppInstaller::replacedInstallGoesAfterThePageLoaded()
{
    write("one", {{"config.xml", "one"}});
    write("two", {{"config.xml", "two"}});
    QCOMPARE(m_installer->stageFolder(path("one"), "en-US"), WebAppInstaller::Result::Staged);
    QVERIFY(m_installer->commit());
    QCOMPARE(m_installer->stageFolder(path("two"), "en-US"), WebAppInstaller::Result::Staged);
    QVERIFY(m_installer->commit());
    QCOMPARE(installed("config.xml"), QByteArray("two"));
    // Commit moves the former install aside under a name that begins with install.old, and exactly
    // one such folder may be there.
    const QStringList replaced = QDir(m_dir->path()).entryList({"install.old*"}, QDir::Dirs);
    QCOMPARE(replaced.size(), 1);
    // Gives a deletion that does not wait for the page the time to show itself. Checking at once
    // could pass merely by being early.
    QThread::msleep(100);
    QVERIFY(QFileInfo::exists(path(replaced.first())));
    InstallCleanup::afterPageLoaded();
    // Deleting runs on its own, so the test polls while events are handled. It goes on as soon as
    // the folder is gone; 30 seconds is just the upper bound.
    QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(path(replaced.first())), 30000);
    InstallCleanup::waitForCleanup();
    QVERIFY(!InstallRecord::read(path("install"), path("two")).isEmpty());

    // A bundle takes the place of the folder app before the latter's record
    // was written: no record describes the bundle's install.
    write("two", {{"more.js", "more"}});
    QSet<QString> names;
    // No wait follows, on purpose: this update's record work may still be pending when the bundle
    // takes over below, and it must not leave a record behind.
    QVERIFY(m_installer->bringUpToDate(path("two"), "en-US", &names));
    QVERIFY(writeZipFixture(path("app.wgt"), {zipEntry("config.xml", "bundle")}));
    QCOMPARE(m_installer->stageBundle(path("app.wgt"), path("scratch")), WebAppInstaller::Result::Staged);
    QVERIFY(m_installer->commit());
    InstallCleanup::waitForCleanup();
    // Both the record already on disk and one still to be written for the folder app have to be
    // gone. Either would describe files that the bundle's install does not hold.
    QVERIFY(!QFileInfo::exists(InstallRecord::recordPath(path("install"))));
}

// A big bundle unpacks while the event loop runs: the window keeps painting.
void tst_WebAppInstaller::bundleUnpacksWhileEventsRun()
{
    // Four megabytes, so that unpacking takes long enough for events to be handled meanwhile.
    QVERIFY(writeZipFixture(path("app.wgt"), {zipEntry("config.xml", "<widget/>"),
                                              zipEntry("big.bin", QByteArray(4 * 1024 * 1024, 'x'))}));
    bool ranDuringUnpack = false;
    bool staged = false;
    // Due at once, but it can't fire before an event loop runs. It sees staged as false only if
    // stageBundle itself lets events through. If it doesn't, the timer has not fired by the check
    // below and the flag is still false.
    QTimer::singleShot(0, [&] { ranDuringUnpack = !staged; });
    QCOMPARE(m_installer->stageBundle(path("app.wgt"), path("scratch")), WebAppInstaller::Result::Staged);
    staged = true;
    QVERIFY(ranDuringUnpack);
    QVERIFY(m_installer->commit());
    QCOMPARE(installed("big.bin").size(), 4 * 1024 * 1024);

    // The limits and their refusals are as before.
    QVERIFY(writeZipFixture(path("bad.wgt"), {zipEntry("../outside.txt", "x")}));
    QCOMPARE(m_installer->stageBundle(path("bad.wgt"), path("scratch")), WebAppInstaller::Result::Failed);
    QVERIFY(!m_installer->problem().isEmpty());
    // The refused bundle was not committed, so the big one stays installed.
    QCOMPARE(installed("config.xml"), QByteArray("<widget/>"));
}

QTEST_MAIN(tst_WebAppInstaller)
#include "tst_webappinstaller.moc"
