#include "DemoWebApp.h"
#include "core/Platform.h"
#include "core/ScriptedDialogs.h"
#include "core/StartupParameters.h"
#include "runtime/BrinWidgetManager.h"
#include "workbench/TorvalineControlPanel.h"

#include <QDir>
#include <QFile>
#include <QInputDialog>
#include <QTemporaryDir>
#include <QtTest>

namespace {

StartupParameters *commandLineRecord(const QString &path)
{
    auto *record = new StartupParameters;
    record->fromCommandLine = true;
    record->webAppPath = path;
    return record;
}

} // namespace

class tst_TorvalineControlPanel : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void opensDefaultPageWithoutCommandLine();
    void opensCommandLineWebApp();
    void failedCommandLineOpenFailsConstruction();
    void missingConfigurationFailsConstruction();
    void laterInstanceOpensItsWebApp();
    void unreadableMessageIsIgnored_data();
    void unreadableMessageIsIgnored();
    void messageRefusedWhileDialogIsOpen();

private:
    QTemporaryDir m_dir;
};

void tst_TorvalineControlPanel::init()
{
    Platform::setProgramFolder(qEnvironmentVariable("KORDANE_SOURCE_DIR") + QStringLiteral("/resources/files"));
}

void tst_TorvalineControlPanel::opensDefaultPageWithoutCommandLine()
{
    ScriptedDialogs dialogs;
    TorvalineControlPanel panel(new StartupParameters);
    QVERIFY(panel.isConstructed());
    QVERIFY(dialogs.requests().isEmpty());
    QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("Kordane"));
    QCOMPARE(QCoreApplication::organizationName(), QStringLiteral("Orvel"));
    QVERIFY(BrinWidgetManager::instance()->isDefaultPageOpened());
    QVERIFY(BrinWidgetManager::instance()->manifestPath().endsWith(QStringLiteral("RecentFiles/config.xml")));
}

void tst_TorvalineControlPanel::opensCommandLineWebApp()
{
    ScriptedDialogs dialogs;
    const QString config = writeDemoWebApp(m_dir.filePath(QStringLiteral("cmdline")));
    TorvalineControlPanel panel(commandLineRecord(config));
    QVERIFY(panel.isConstructed());
    QVERIFY(dialogs.requests().isEmpty());
    BrinWidgetManager *manager = BrinWidgetManager::instance();
    QVERIFY(!manager->isDefaultPageOpened());
    QCOMPARE(manager->manifestPath(), config);
    QVERIFY(QFile::exists(BrinWidgetManager::installPath() + QStringLiteral("/index.html")));
}

void tst_TorvalineControlPanel::failedCommandLineOpenFailsConstruction()
{
    ScriptedDialogs dialogs;
    TorvalineControlPanel panel(commandLineRecord(m_dir.filePath(QStringLiteral("missing/config.xml"))));
    QVERIFY(!panel.isConstructed());
    QCOMPARE(dialogs.requests().size(), 1);
    QCOMPARE(dialogs.requests().at(0).title, QStringLiteral("Error"));
    QCOMPARE(dialogs.requests().at(0).text, QStringLiteral("Invalid Web App"));
}

void tst_TorvalineControlPanel::missingConfigurationFailsConstruction()
{
    Platform::setProgramFolder(m_dir.filePath(QStringLiteral("emptyProgram")));
    ScriptedDialogs dialogs;
    TorvalineControlPanel panel(new StartupParameters);
    QVERIFY(!panel.isConstructed());
    QCOMPARE(dialogs.requests().size(), 1);
    QCOMPARE(dialogs.requests().at(0).title, QStringLiteral("Configuration Settings"));
    QVERIFY2(dialogs.requests().at(0).text.startsWith(QStringLiteral("Configuration failed\nError: ")),
             qPrintable(dialogs.requests().at(0).text));
}

void tst_TorvalineControlPanel::laterInstanceOpensItsWebApp()
{
    ScriptedDialogs dialogs;
    TorvalineControlPanel panel(new StartupParameters);
    QVERIFY(panel.isConstructed());

    const QString config = writeDemoWebApp(m_dir.filePath(QStringLiteral("second")));
    StartupParameters sent;
    QString error;
    QVERIFY(applyCommandLine({"kordane", "-f", config, "-port", "4100"}, sent, error));
    panel.messageReceived(serializeStartupParameters(sent));

    QVERIFY(dialogs.requests().isEmpty());
    QCOMPARE(BrinWidgetManager::instance()->manifestPath(), config);
    QCOMPARE(serializeStartupParameters(panel.startupParameters()), serializeStartupParameters(sent));
}

void tst_TorvalineControlPanel::unreadableMessageIsIgnored_data()
{
    QTest::addColumn<QString>("message");

    QTest::newRow("garbage") << QStringLiteral("hello");
    QTest::newRow("comma in the path") << QStringLiteral("1,/a,b/config.xml,-1,0,-1,-1,-1,-1,-1,0,0,,0,-1");
    QTest::newRow("port that is no number") << QStringLiteral("1,/x/config.xml,-1,0,-1,-1,-1,-1,-1,0,0,,0,port");
}

void tst_TorvalineControlPanel::unreadableMessageIsIgnored()
{
    QFETCH(QString, message);

    ScriptedDialogs dialogs;
    TorvalineControlPanel panel(new StartupParameters);
    const QString manifest = BrinWidgetManager::instance()->manifestPath();
    const QString record = serializeStartupParameters(panel.startupParameters());
    panel.messageReceived(message);
    QCOMPARE(serializeStartupParameters(panel.startupParameters()), record);
    QCOMPARE(BrinWidgetManager::instance()->manifestPath(), manifest);
    QVERIFY(dialogs.requests().isEmpty());
}

void tst_TorvalineControlPanel::messageRefusedWhileDialogIsOpen()
{
    ScriptedDialogs dialogs;
    TorvalineControlPanel panel(new StartupParameters);
    const QString manifest = BrinWidgetManager::instance()->manifestPath();

    QInputDialog input;
    input.setWindowModality(Qt::ApplicationModal);
    input.show();
    QTRY_COMPARE(QApplication::activeModalWidget(), &input);

    StartupParameters sent;
    sent.fromCommandLine = true;
    sent.webAppPath = writeDemoWebApp(m_dir.filePath(QStringLiteral("refused")));
    panel.messageReceived(serializeStartupParameters(sent));

    QCOMPARE(dialogs.requests().size(), 1);
    QCOMPARE(dialogs.requests().at(0).text,
             QStringLiteral("Unable to open a new web app while the current web app has an open dialog. "
                            "Please close the dialog and try again."));
    QCOMPARE(BrinWidgetManager::instance()->manifestPath(), manifest);
    QVERIFY(!panel.startupParameters().fromCommandLine);
}

QTEST_MAIN(tst_TorvalineControlPanel)
#include "tst_torvalinecontrolpanel.moc"
