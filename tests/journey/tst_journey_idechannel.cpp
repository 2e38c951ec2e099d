#include "tests/journey/JourneyFixture.h"
#include "tests/journey/JourneyIde.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const int kWaitMs = Ide::WaitMs;

const QByteArray kReload = R"({"type":"SimCoreMessage","id":1,"method":"reload","params":{}})" "\n";

} // namespace

// The IDE and the simulator find each other whichever starts first: an IDE
// that starts after the simulator, or that goes and comes back, is
// connected and can reload the app.
class tst_JourneyIdeChannel : public QObject
{
    Q_OBJECT

private slots:
    void ideStartedLaterIsConnected();
    void floodOfReloadsLeavesProgramUsable();
    void reloadsWhilePageLoadsKeepProgramRunning();

private:
    // Marks the page, sends the IDE's reload and tells what the page then
    // knows of the mark: "undefined" once the reload reached it.
    static QString markAfterReload(JourneyFixture &program, Ide &ide);
};

QString tst_JourneyIdeChannel::markAfterReload(JourneyFixture &program, Ide &ide)
{
    program.evaluate(QStringLiteral("window.marker = 'before reload'"));
    program.markPage();
    ide.send(kReload);
    if (!program.waitForPage(kWaitMs))
        return QStringLiteral("no page after the reload");
    return program.evaluate(QStringLiteral("typeof window.marker")).toString();
}

void tst_JourneyIdeChannel::ideStartedLaterIsConnected()
{
    QTemporaryDir folder;
    QVERIFY(QDir().mkpath(folder.filePath(QStringLiteral("app"))));
    QFile config(folder.filePath(QStringLiteral("app/config.xml")));
    QVERIFY(config.open(QIODevice::WriteOnly));
    config.write("<?xml version='1.0' encoding='UTF-8'?>\n"
                 "<widget xmlns='http://www.w3.org/ns/widgets' id='http://example.org/ide' version='1.0'>\n"
                 "  <name>Ide</name><content src='index.html'/>\n</widget>\n");
    config.close();
    QFile index(folder.filePath(QStringLiteral("app/index.html")));
    QVERIFY(index.open(QIODevice::WriteOnly));
    index.write("<html><head><title>ide</title></head><body>ide</body></html>");
    index.close();

    const quint16 port = Ide::freePort();
    JourneyFixture program;
    QVERIFY(program.start({QStringLiteral("-f"), config.fileName(), QStringLiteral("-port"), QString::number(port)}));
    QVERIFY(program.waitForPage());

    // No IDE listened when the simulator started; it comes now.
    auto ide = std::make_unique<Ide>();
    QVERIFY(ide->listen(port));
    QVERIFY(ide->simulatorConnected());

    // The IDE's reload reaches the page: what the page set is gone after it.
    QCOMPARE(markAfterReload(program, *ide), QStringLiteral("undefined"));

    // The IDE is closed and started again: the simulator finds it again.
    ide->quit();
    ide = std::make_unique<Ide>();
    QVERIFY(ide->listen(port));
    QVERIFY(ide->simulatorConnected());
    QCOMPARE(markAfterReload(program, *ide), QStringLiteral("undefined"));
    QVERIFY(program.dialogs().requests().isEmpty());
}

namespace {

QString writeApp(const QString &folder, const QByteArray &title)
{
    QDir().mkpath(folder);
    QFile config(folder + QStringLiteral("/config.xml"));
    config.open(QIODevice::WriteOnly);
    config.write("<?xml version='1.0' encoding='UTF-8'?>\n"
                 "<widget xmlns='http://www.w3.org/ns/widgets' id='http://example.org/" + title + "' version='1.0'>\n"
                 "  <name>" + title + "</name><content src='index.html'/>\n</widget>\n");
    QFile index(folder + QStringLiteral("/index.html"));
    index.open(QIODevice::WriteOnly);
    index.write("<html><head><title>" + title + "</title></head><body>" + title + "</body></html>");
    return config.fileName();
}

// Starts the program on the app with the IDE already listening on its
// channel's port, and waits for the channel and the app's page.
bool startWithIde(JourneyFixture &program, Ide &ide, const QString &config)
{
    const quint16 port = Ide::freePort();
    return ide.listen(port)
           && program.start({QStringLiteral("-f"), config, QStringLiteral("-port"), QString::number(port)})
           && ide.simulatorConnected() && program.waitForPage();
}

} // namespace

void tst_JourneyIdeChannel::floodOfReloadsLeavesProgramUsable()
{
    QTemporaryDir folder;
    const QString config = writeApp(folder.filePath(QStringLiteral("app")), "first");
    Ide ide;
    JourneyFixture program;
    QVERIFY(startWithIde(program, ide, config));

    // The app is edited, and an IDE gone wild sends its reload 20,000 times
    // and reads nothing.
    writeApp(folder.filePath(QStringLiteral("app")), "edited");
    program.markPage();
    ide.send(kReload.repeated(20000));
    QVERIFY(program.waitForPage(kWaitMs));
    QTRY_COMPARE_WITH_TIMEOUT(program.evaluate(QStringLiteral("document.title")).toString(), QStringLiteral("edited"),
                              kWaitMs);
    QVERIFY(program.dialogs().requests().isEmpty());

    // The user goes on: another app opens as always.
    QVERIFY(program.openApp(writeApp(folder.filePath(QStringLiteral("other")), "other"), kWaitMs));
    QCOMPARE(program.evaluate(QStringLiteral("document.title")).toString(), QStringLiteral("other"));
}

void tst_JourneyIdeChannel::reloadsWhilePageLoadsKeepProgramRunning()
{
    QTemporaryDir folder;
    const QString config = writeApp(folder.filePath(QStringLiteral("app")), "paced");
    Ide ide;
    JourneyFixture program;
    QVERIFY(startWithIde(program, ide, config));

    // Reloads a few milliseconds apart: each one comes while the page of
    // the one before is still loading.
    for (int i = 0; i < 1500; ++i) {
        ide.send(kReload);
        QTest::qWait(3);
    }
    program.markPage();
    ide.send(kReload);
    QVERIFY(program.waitForPage(kWaitMs));
    QCOMPARE(program.evaluate(QStringLiteral("document.title")).toString(), QStringLiteral("paced"));
}

JOURNEY_MAIN(tst_JourneyIdeChannel)
#include "tst_journey_idechannel.moc"
