/*
 * Checks how changed files of a web app become flags and then a single question for the user.
 * Changes go in through noteChange() with the manifest's path, add up in flags(), and
 * takeDecision() turns them into a prompt and clears them. Two table-driven tests cover the flags
 * and the decisions; the other two cover what remains after a decision and after forgetChanges().
 * The tests report the changes by hand, so none of them waits for file system events.
 */
#include "workbench/AppChangeWatcher.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using Prompt = AppChangeWatcher::Prompt;

// QTest's data columns and QFETCH need Prompt to be a metatype.
Q_DECLARE_METATYPE(Prompt)

class tst_AppChangeWatcher : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void fileChangeFlags_data();
    void fileChangeFlags();
    void decisions_data();
    void decisions();
    void decisionForgetsTheChanges();
    void forgottenChangesAskNothing();

private:
    // Writes the files of an app folder; the manifest's path.
    QString writeApp(const QString &name, const QStringList &files);

    // Shared by the tests, so each app folder needs its own name, and nothing may create
    // "vanished" or "movedAway", whose absence some rows rely on.
    QTemporaryDir m_dir;
};

void tst_AppChangeWatcher::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

QString tst_AppChangeWatcher::writeApp(const QString &name, const QStringList &files)
{
    const QString folder = m_dir.filePath(name);
    // QVERIFY returns without a value, which a function returning QString cannot do; the lambda
    // gives it a void function to leave.
    [&] { QVERIFY(QDir().mkpath(folder)); }();
    for (const QString &file : files) {
        QFile out(folder + QLatin1Char('/') + file);
        [&] { QVERIFY(out.open(QIODevice::WriteOnly)); }();
    }
    return folder + QStringLiteral("/config.xml");
}

void tst_AppChangeWatcher::fileChangeFlags_data()
{
    QTest::addColumn<bool>("folderExists");
    QTest::addColumn<QString>("changed");
    QTest::addColumn<int>("flags");

    // The flags combine as bits: 1 for the manifest, 2 for a page inside the app folder, 8 for a
    // missing app folder. The last row therefore expects 8 + 2 = 10.
    QTest::newRow("manifest named in capitals") << true << "CONFIG.XML" << 1;
    QTest::newRow("another folder's config.xml") << true << "sub/config.xml" << 0;
    QTest::newRow("page in the app folder") << true << "pages/index.HTML" << 2;
    QTest::newRow("page outside the app folder") << true << "/elsewhere/index.html" << 0;
    // The app folder is "flags", so comparing path beginnings without the closing slash would
    // wrongly take "flags-old" for a part of it.
    QTest::newRow("page of a folder named alike") << true << "/flags-old/index.html" << 0;
    QTest::newRow("script") << true << "app.js" << 0;
    QTest::newRow("app folder gone") << false << "notes.txt" << 8;
    QTest::newRow("page of a folder that is gone") << false << "index.html" << 10;
}

void tst_AppChangeWatcher::fileChangeFlags()
{
    QFETCH(bool, folderExists);
    QFETCH(QString, changed);
    QFETCH(int, flags);

    const QString folder = m_dir.filePath(folderExists ? QStringLiteral("flags") : QStringLiteral("vanished"));
    if (folderExists)
        QVERIFY(QDir().mkpath(folder));
    AppChangeWatcher watcher;
    // A leading slash names a file beside the app's folder.
    watcher.noteChange(changed.startsWith(QLatin1Char('/')) ? m_dir.path() + changed
                                                             : folder + QLatin1Char('/') + changed,
                       folder + QStringLiteral("/CONFIG.XML"));
    QCOMPARE(watcher.flags(), flags);
}

void tst_AppChangeWatcher::decisions_data()
{
    QTest::addColumn<QStringList>("changes");
    QTest::addColumn<bool>("folderGone");
    QTest::addColumn<Prompt>("prompt");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<bool>("reopenManifest");

    QTest::newRow("page changed") << QStringList{"index.html"} << false << Prompt::ReloadOne << "index.html" << false;
    QTest::newRow("manifest changed") << QStringList{"config.xml"} << false << Prompt::ReloadOne << "config.xml"
                                      << true;
    // decisions() does not write gone.html, so the watcher finds no such file on disk.
    QTest::newRow("page deleted") << QStringList{"gone.html"} << false << Prompt::FileGone << "gone.html" << false;
    // The last change gives the file name, and with a page changed too the manifest is not marked
    // for reopening.
    QTest::newRow("manifest and page") << QStringList{"config.xml", "index.html"} << false << Prompt::ReloadMany
                                       << "index.html" << false;
    QTest::newRow("script only") << QStringList{"app.js"} << false << Prompt::None << QString() << false;
    QTest::newRow("folder gone") << QStringList{"notes.txt"} << true << Prompt::FolderGone << "notes.txt" << false;
    // Page and folder are both missing here, and the prompt about the file takes precedence over
    // the one about the folder.
    QTest::newRow("page of a folder that is gone")
        << QStringList{"index.html"} << true << Prompt::FileGone << "index.html" << false;
}

void tst_AppChangeWatcher::decisions()
{
    QFETCH(QStringList, changes);
    QFETCH(bool, folderGone);
    QFETCH(Prompt, prompt);
    QFETCH(QString, fileName);
    QFETCH(bool, reopenManifest);

    // The row's name gives each row a fresh folder: "page changed" writes into "page_changed".
    QString manifest = writeApp(QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_')),
                                {"config.xml", "index.html", "app.js", "notes.txt"});
    // This folder is never created, so the changes below lie in a folder that does not exist.
    if (folderGone)
        manifest = m_dir.filePath(QStringLiteral("movedAway/config.xml"));
    const QString folder = QFileInfo(manifest).absolutePath();
    AppChangeWatcher watcher;
    for (const QString &change : changes)
        watcher.noteChange(folder + QLatin1Char('/') + change, manifest);

    const AppChangeWatcher::Decision decision = watcher.takeDecision(manifest);
    QCOMPARE(decision.prompt, prompt);
    // Without a prompt the other fields of the decision are left unchecked.
    if (prompt == Prompt::None)
        return;
    QCOMPARE(decision.folder, folder);
    QCOMPARE(decision.fileName, fileName);
    QCOMPARE(decision.reopenManifest, reopenManifest);
    QCOMPARE(decision.changedFile, folder + QLatin1Char('/') + changes.last());
}

void tst_AppChangeWatcher::decisionForgetsTheChanges()
{
    const QString manifest = writeApp(QStringLiteral("once"), {"config.xml", "index.html"});
    AppChangeWatcher watcher;
    watcher.noteChange(QFileInfo(manifest).absolutePath() + QStringLiteral("/index.html"), manifest);
    QCOMPARE(watcher.takeDecision(manifest).prompt, Prompt::ReloadOne);
    QCOMPARE(watcher.flags(), 0);
    // The first decision used up the change, so the same page is not asked about twice.
    QCOMPARE(watcher.takeDecision(manifest).prompt, Prompt::None);
}

void tst_AppChangeWatcher::forgottenChangesAskNothing()
{
    // Changes seen while another app opened belong to the app that is gone.
    const QString manifest = writeApp(QStringLiteral("reopened"), {"config.xml", "index.html"});
    AppChangeWatcher watcher;
    // Without forgetChanges() this change would lead to ReloadOne, as in the row "manifest
    // changed".
    watcher.noteChange(manifest, manifest);
    watcher.forgetChanges();
    QCOMPARE(watcher.flags(), 0);
    QCOMPARE(watcher.takeDecision(manifest).prompt, Prompt::None);
}

QTEST_GUILESS_MAIN(tst_AppChangeWatcher)
#include "tst_appchangewatcher.moc"
