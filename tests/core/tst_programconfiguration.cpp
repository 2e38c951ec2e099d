/*
 * Checks how the program loads its settings.xml and tells the user when that fails. Both tests
 * point Platform at a folder, set up ScriptedDialogs to record message boxes, and then load into a
 * new TorvalineConfiguration. A good load must raise no box, while a failed one returns false and
 * raises exactly one, so the folder and the recorder must be in place before the load.
 */
#include "core/ProgramConfiguration.h"

#include "core/Platform.h"
#include "widgets/ScriptedDialogs.h"
#include "core/TorvalineConfiguration.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class tst_ProgramConfiguration : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void shippedCopyBesideTheProgram();
    void failures_data();
    void failures();
};

void tst_ProgramConfiguration::cleanup()
{
    // Qt Test calls this after each data row too, even a failed one, so no row's temporary folder
    // stays set once it has been deleted.
    Platform::setProgramFolder(QString());
}

void tst_ProgramConfiguration::shippedCopyBesideTheProgram()
{
    Platform::setProgramFolder(qEnvironmentVariable("KORDANE_PROGRAM_DIR"));
    ScriptedDialogs dialogs;
    TorvalineConfiguration configuration;
    QVERIFY(loadProgramConfiguration(&configuration));
    QVERIFY(dialogs.requests().isEmpty());
    QVERIFY(configuration.platforms(QStringLiteral("Vesk Application")).size() >= 2);
}

void tst_ProgramConfiguration::failures_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("present");
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing") << QByteArray() << false << "Missing configuration file";
    QTest::newRow("broken") << QByteArray("<settings><widget type='x'>") << true << "Premature end of document.";
    QTest::newRow("platform without a name")
        << QByteArray("<settings><widget type='x'><platform useragent='a'/></widget></settings>") << true
        << "A platform has no name";
}

void tst_ProgramConfiguration::failures()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, present);
    QFETCH(QString, reason);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // Only the "missing" row leaves the folder empty. The file object ends with this block, which
    // closes it and flushes the bytes before the load reads them.
    if (present) {
        QFile file(folder.filePath(QStringLiteral("settings.xml")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(content), qint64(content.size()));
    }
    Platform::setProgramFolder(folder.path());
    ScriptedDialogs dialogs;
    TorvalineConfiguration configuration;
    QVERIFY(!loadProgramConfiguration(&configuration));
    QCOMPARE(dialogs.requests().size(), 1);
    QCOMPARE(dialogs.requests().at(0).icon, QMessageBox::Information);
    QCOMPARE(dialogs.requests().at(0).title, QStringLiteral("Configuration Settings"));
    QCOMPARE(dialogs.requests().at(0).text, QStringLiteral("Configuration failed\nError: ") + reason);
    QCOMPARE(dialogs.requests().at(0).buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
}

QTEST_GUILESS_MAIN(tst_ProgramConfiguration)
#include "tst_programconfiguration.moc"
