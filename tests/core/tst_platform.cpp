/*
 * Checks the platform layer on the running system: the data, temporary and program folders, the
 * environment, a socket option and fixed texts, and also the scripted answers for dialogs. The
 * folder tests change real state, such as the mode of the temporary folder or the program folder
 * of the process, and then ask Platform again to see what it makes of the change. The data folder
 * test takes its expectation from XDG_DATA_HOME, so the run needs that variable.
 */
#include "core/Constants.h"
#include "core/Platform.h"
#include "widgets/ScriptedDialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {

// lstat() looks at a link itself and not at its target, so a link in place of a folder cannot pass
// with the target's mode. The mask keeps the nine permission bits; a path that cannot be read
// gives 0, which never equals the 0700 asked for.
mode_t permissions(const QString &path)
{
    struct stat info;
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? (info.st_mode & 0777) : 0;
}

} // namespace

class tst_Platform : public QObject
{
    Q_OBJECT

private slots:
    void dataFolderIsFixed();
    void tempFolderIsPrivate();
    void tempFolderRefusesAPlantedLink();
    void environmentAndSeparator();
    void programFolderOverride();
    void receivedDataIsAcknowledgedAtOnce();
    void constants_data();
    void constants();
    void menuStyleSheet();
    void scriptedDialogs();
};

void tst_Platform::dataFolderIsFixed()
{
    const QString expected = QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME")) + QStringLiteral("/Orvel/Kordane/");
    QCOMPARE(Platform::dataFolder(), expected);
    // Set only after the first check: Qt's standard folders can depend on these names, and the
    // data folder has to be the same before and after.
    QCoreApplication::setOrganizationName(QStringLiteral("Orvel"));
    QCoreApplication::setApplicationName(QStringLiteral("Kordane"));
    QCOMPARE(Platform::dataFolder(), expected);
}

void tst_Platform::tempFolderIsPrivate()
{
    const QString folder = Platform::tempFolder();
    QVERIFY(QDir::isAbsolutePath(folder));
    QVERIFY(folder.startsWith(QDir::tempPath() + QLatin1Char('/')));
    QVERIFY(!folder.endsWith(QLatin1Char('/')));
    QCOMPARE(gTempFolder(), folder);
    QCOMPARE(permissions(folder), mode_t(0700));

    // Loosened or removed, it is made private again on the next call.
    QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0777) == 0);
    // The same path must come back with its mode repaired in place, from 0777 to 0700.
    QCOMPARE(Platform::tempFolder(), folder);
    QCOMPARE(permissions(folder), mode_t(0700));
    QVERIFY(QDir(folder).removeRecursively());
    QCOMPARE(Platform::tempFolder(), folder);
    QVERIFY(QFileInfo(folder).isDir());
}

void tst_Platform::tempFolderRefusesAPlantedLink()
{
    const QString folder = Platform::tempFolder();
    QTemporaryDir elsewhere;
    QVERIFY(QDir(folder).removeRecursively());
    QVERIFY(QFile::link(elsewhere.path(), folder));

    // With the link in place the call must settle on another folder: a real one, with mode 0700.
    const QString chosen = Platform::tempFolder();
    QVERIFY(!chosen.isEmpty());
    QVERIFY(chosen != folder);
    QVERIFY(!QFileInfo(chosen).isSymLink());
    QCOMPARE(permissions(chosen), mode_t(0700));
    // Nothing may have been created through the link either.
    QVERIFY(QDir(elsewhere.path()).isEmpty());
    // Removes the link and not its target, so the usual name is free again.
    QFile::remove(folder);
}

void tst_Platform::environmentAndSeparator()
{
    QCOMPARE(Platform::pathListSeparator(), QLatin1Char(':'));
    QVERIFY(Platform::setEnvironment(QStringLiteral("KORDANE_TEST_VALUE"), QStringLiteral("a b=c")));
    QCOMPARE(qgetenv("KORDANE_TEST_VALUE"), QByteArray("a b=c"));
}

void tst_Platform::programFolderOverride()
{
    const QString real = Platform::programFolder();
    QCOMPARE(real, QCoreApplication::applicationDirPath());
    Platform::setProgramFolder(QStringLiteral("/some/where/"));
    // The trailing slash is dropped, so that a file name can be joined with a single one, as in
    // the script path below.
    QCOMPARE(Platform::programFolder(), QStringLiteral("/some/where"));
    QCOMPARE(Platform::keyboardScriptPath(), QStringLiteral("/some/where/launchKeyboard.sh"));
    // An empty folder ends the override, which would otherwise last for the rest of the process.
    Platform::setProgramFolder(QString());
    QCOMPARE(Platform::programFolder(), real);
}

// The option is one of TCP's: a connected socket takes it, a file does not.
void tst_Platform::receivedDataIsAcknowledgedAtOnce()
{
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, server.serverPort());
    // Blocks for up to three seconds and needs no running event loop.
    QVERIFY(server.waitForNewConnection(3000));
    QTcpSocket *accepted = server.nextPendingConnection();
    QVERIFY(Platform::acknowledgeReceivedData(accepted->socketDescriptor()));

    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("plain")));
    // handle() gives a descriptor only for an open file; with a closed one the call would fail for
    // another reason than the one tested.
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(!Platform::acknowledgeReceivedData(file.handle()));
}

void tst_Platform::constants_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");

    QTest::newRow("settings group") << QString(gSettingsGroup) << QStringLiteral("com.orvel.torvaline.settings");
    QTest::newRow("title prefix keeps its blank") << QString(gWindowTitlePrefix) << QStringLiteral("Kordane - ");
    QTest::newRow("error prefix keeps its blank") << QString(gErrorPrefix) << QStringLiteral("Error : ");
    // Both sides are constants of the program, so the two can change together but not apart.
    QTest::newRow("fourth user agent equals the first") << QString(gUserAgentRow4) << QString(gUserAgentRow1);
    QTest::newRow("odd spelling of the element id") << QString(gTempElementId)
                                                    << QStringLiteral("tXmp-ElemXntX9874x12");
    QTest::newRow("device-id header") << QString(gDeviceIdHeader) << QStringLiteral("Halvern-Device-Id");
    QTest::newRow("font path with a blank") << QString(gStandardMultiFontPath)
                                            << QStringLiteral("/eff-content-fonts-1.0/AppFonts/Orvel Standard Multi");
    QTest::newRow("invalid arguments") << QString(gInvalidArgsText)
                                       << QStringLiteral("Invalid Args: Options are not valid");
    QTest::newRow("table-name alphabet") << QString(gTableNameAlphabet)
                                         << QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                                           "0123456789_");
    // Seven characters are just the length of the plain scheme with its slashes; an https address
    // would be cut to https:/ and fail.
    QTest::newRow("test page is plain http") << QString(gTestPageUrl).left(7) << QStringLiteral("http://");
}

void tst_Platform::constants()
{
    QFETCH(QString, value);
    QFETCH(QString, expected);
    QCOMPARE(value, expected);
}

void tst_Platform::menuStyleSheet()
{
    const QString sheet = gMenuStyleSheet;
    QVERIFY(sheet.startsWith(QLatin1String("QMenu{border: 1px solid rgb(41, 36, 41);")));
    QVERIFY(sheet.endsWith(QLatin1String("QMenu#MainMenu::item {padding: 5px;height: 20px;}")));
    QList<int> runs;
    int run = 0;
    for (int i = 1; i < sheet.size(); ++i) {
        // Runs of more than one blank separate the six pieces.
        if (sheet.at(i) == QLatin1Char(' ')) {
            ++run;
        } else {
            // Single blanks belong to the rules and are not kept. A run of 14 is noted when the
            // next other character comes, and the count starts again at 0. Blanks at the very end
            // would go unnoted, but endsWith() above rules them out.
            if (run > 1)
                runs.append(run);
            run = 0;
        }
    }
    QCOMPARE(runs, (QList<int>{14, 13, 14, 14, 13}));
}

void tst_Platform::scriptedDialogs()
{
    ScriptedDialogs outer;
    {
        ScriptedDialogs inner;
        inner.pushButton(QMessageBox::No);
        inner.pushFiles({QStringLiteral("/tmp/a.wgt")});
        QCOMPARE(DialogService::question(nullptr, QStringLiteral("T"), QStringLiteral("Q?")), QMessageBox::No);
        QCOMPARE(DialogService::getOpenFileName(nullptr, QStringLiteral("Open")), QStringLiteral("/tmp/a.wgt"));
        // Both queued answers are used up by now, so the default button comes back, and in the
        // next call, which names no default, Ok.
        QCOMPARE(DialogService::warning(nullptr, QStringLiteral("W"), QStringLiteral("x"),
                                        QMessageBox::Yes | QMessageBox::Cancel, QMessageBox::Cancel),
                 QMessageBox::Cancel);
        QCOMPARE(DialogService::information(nullptr, QStringLiteral("I"), QStringLiteral("x"),
                                            QMessageBox::Ok | QMessageBox::Cancel),
                 QMessageBox::Ok);
        QCOMPARE(DialogService::getExistingDirectory(nullptr, QStringLiteral("Folder")), QString());
        QCOMPARE(inner.requests().size(), 5);
        QCOMPARE(inner.requests().at(0).icon, QMessageBox::Question);
        QCOMPARE(inner.requests().at(0).text, QStringLiteral("Q?"));
        QCOMPARE(inner.requests().at(1).kind, DialogRequest::OpenFile);
    }
    // The outer answerer is back once the inner one is gone.
    DialogService::critical(nullptr, QStringLiteral("C"), QStringLiteral("y"));
    // One request only: the five made inside the block went to the inner object.
    QCOMPARE(outer.requests().size(), 1);
    QCOMPARE(outer.requests().at(0).title, QStringLiteral("C"));
}

QTEST_MAIN(tst_Platform)
#include "tst_platform.moc"
