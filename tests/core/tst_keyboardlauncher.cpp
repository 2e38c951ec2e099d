/*
 * Starts the on-screen keyboard script from a program folder set up by each test and checks what
 * the user is told. ScriptedDialogs is created before the launch and records the message boxes
 * requested. A missing script is reported before launchOnScreenKeyboard() returns, whereas a
 * script that fails is reported later, through the event loop.
 */
#include "core/KeyboardLauncher.h"

#include "core/Platform.h"
#include "widgets/ScriptedDialogs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

class tst_KeyboardLauncher : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void missingScriptIsReported();
    void scriptIsStarted();
    void keyboardThatCannotStartIsReported();

private:
    void writeScript(const QString &folder, const QByteArray &body);
};

void tst_KeyboardLauncher::cleanup()
{
    // The program folder is global and would otherwise still name a temporary folder that no
    // longer exists. QtTest calls this after a failed test too.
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

void tst_KeyboardLauncher::writeScript(const QString &folder, const QByteArray &body)
{
    QFile script(folder + QStringLiteral("/launchKeyboard.sh"));
    QVERIFY(script.open(QIODevice::WriteOnly));
    // The script is flushed and closed when the function returns, before it is launched. It gets
    // no execute permission and no interpreter line.
    script.write(body);
}

void tst_KeyboardLauncher::scriptIsStarted()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // A program folder with a blank in its name.
    const QString folder = dir.filePath(QStringLiteral("program folder"));
    QVERIFY(QDir().mkpath(folder));
    Platform::setProgramFolder(folder);
    const QString marker = dir.filePath(QStringLiteral("started"));
    // The script writes its working directory to the marker, which proves both that it ran and
    // that it ran in the program folder. The quotes protect a marker path with blanks.
    writeScript(folder, "pwd > '" + QFile::encodeName(marker) + "'\n");
    ScriptedDialogs dialogs;
    launchOnScreenKeyboard();
    // The shell creates the marker before pwd fills it, so waiting for its mere existence could
    // read an empty file.
    QTRY_VERIFY(QFileInfo(marker).size() > 0);
    QFile written(marker);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromLocal8Bit(written.readAll()).trimmed(), folder);
    // The script ended well: nothing to tell.
    QTest::qWait(100);
    QVERIFY(dialogs.requests().isEmpty());
}

void tst_KeyboardLauncher::keyboardThatCannotStartIsReported()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    Platform::setProgramFolder(dir.path());
    // The script's error output becomes the second line of the message, without its line break.
    writeScript(dir.path(), "echo 'No on-screen keyboard found.' >&2\nexit 1\n");
    ScriptedDialogs dialogs;
    launchOnScreenKeyboard();
    QTRY_COMPARE(dialogs.requests().size(), 1);
    QCOMPARE(dialogs.requests().at(0).icon, QMessageBox::Information);
    QCOMPARE(dialogs.requests().at(0).title, QStringLiteral("Warning"));
    QCOMPARE(dialogs.requests().at(0).text,
             QStringLiteral("No on-screen keyboard could be started.\nNo on-screen keyboard found."));
}

QTEST_GUILESS_MAIN(tst_KeyboardLauncher)
#include "tst_keyboardlauncher.moc"
