#include "core/KeyboardLauncher.h"

#include "core/Platform.h"
#include "widgets/ScriptedDialogs.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class tst_KeyboardLauncher : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void missingScriptIsReported();
    void scriptIsStarted();
};

void tst_KeyboardLauncher::cleanup()
{
    Platform::setProgramFolder(QString());
}

void tst_KeyboardLauncher::missingScriptIsReported()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    Platform::setProgramFolder(dir.path());
    ScriptedDialogs dialogs;
    launchOnScreenKeyboard();
    QCOMPARE(dialogs.requests().size(), 1);
    QCOMPARE(dialogs.requests().at(0).icon, QMessageBox::Information);
    QCOMPARE(dialogs.requests().at(0).title, QStringLiteral("Warning"));
    QCOMPARE(dialogs.requests().at(0).text, QStringLiteral("Batch file not found!"));
}

void tst_KeyboardLauncher::scriptIsStarted()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    Platform::setProgramFolder(dir.path());
    const QString marker = dir.filePath(QStringLiteral("started"));
    QFile script(dir.filePath(QStringLiteral("launchKeyboard.sh")));
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write("echo started > '" + QFile::encodeName(marker) + "'\n");
    script.close();
    ScriptedDialogs dialogs;
    launchOnScreenKeyboard();
    QVERIFY(dialogs.requests().isEmpty());
    QTRY_VERIFY(QFile::exists(marker));
}

QTEST_GUILESS_MAIN(tst_KeyboardLauncher)
#include "tst_keyboardlauncher.moc"
