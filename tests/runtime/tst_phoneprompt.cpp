/*
 * Checks that PhonePrompt::ask uses the dialog service until an asker is installed, and again once
 * that asker is removed.
 */
#include "core/PhonePrompt.h"

#include "widgets/ScriptedDialogs.h"

#include <QtTest>

class tst_PhonePrompt : public QObject
{
    Q_OBJECT

private slots:
    void answersThroughDialogServiceByDefault();
    void installedAskerTakesOver();
};

void tst_PhonePrompt::answersThroughDialogServiceByDefault()
{
    ScriptedDialogs dialogs;
    // Queued before ask is called, so the box is answered without a user.
    dialogs.pushButton(QMessageBox::Cancel);

    QCOMPARE(PhonePrompt::ask(QStringLiteral("confirm"), QStringLiteral("Leave?"),
                              QMessageBox::Ok | QMessageBox::Cancel),
             QMessageBox::Cancel);
    QCOMPARE(dialogs.requests().size(), 1);
    QCOMPARE(dialogs.requests().first().title, QStringLiteral("confirm"));
    QCOMPARE(dialogs.requests().first().text, QStringLiteral("Leave?"));
    QCOMPARE(dialogs.requests().first().buttons, QMessageBox::Ok | QMessageBox::Cancel);
}

void tst_PhonePrompt::installedAskerTakesOver()
{
    ScriptedDialogs dialogs;
    QString askedTitle;
    PhonePrompt::setAsker([&askedTitle](const QString &title, const QString &, QMessageBox::StandardButtons) {
        askedTitle = title;
        return QMessageBox::NoButton; // the box was taken down
    });
    // The asker's answer comes back as it is, even though NoButton was not among the buttons
    // offered.
    QCOMPARE(PhonePrompt::ask(QStringLiteral("alert"), QStringLiteral("Hi"), QMessageBox::Ok), QMessageBox::NoButton);
    QCOMPARE(askedTitle, QStringLiteral("alert"));
    QVERIFY(dialogs.requests().isEmpty());

    // An empty asker brings the dialog service back. It also drops the lambda, which refers to a
    // local variable of this test.
    PhonePrompt::setAsker(PhonePrompt::Asker());
    PhonePrompt::ask(QStringLiteral("alert"), QStringLiteral("Hi"), QMessageBox::Ok);
    QCOMPARE(dialogs.requests().size(), 1);
}

QTEST_MAIN(tst_PhonePrompt)
#include "tst_phoneprompt.moc"
