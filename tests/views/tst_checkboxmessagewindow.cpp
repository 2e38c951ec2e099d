/*
 * Answers the window through its own controls and checks what is left afterwards: the exec()
 * result, m_okClicked and m_remember. Since exec() blocks, the answer is queued as a zero timer
 * that fires inside the window's event loop. One data table covers the ways to answer; the other
 * tests cover a tick set before exec() and the fixed form.
 */
#include "views/CheckboxMessageWindow.h"

#include <QTest>
#include <QTimer>

#include <functional>

class tst_CheckboxMessageWindow : public QObject
{
    Q_OBJECT

private slots:
    void answers_data();
    void answers();
    void execClearsRemember();
    void form();
};

void tst_CheckboxMessageWindow::answers_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("check");
    QTest::addColumn<bool>("okClicked");
    QTest::addColumn<int>("result");

    QTest::newRow("OK") << "ok" << false << true << int(QDialog::Accepted);
    QTest::newRow("OK, remembered") << "ok" << true << true << int(QDialog::Accepted);
    // Cancel also ends with Accepted, so the result alone does not tell it from OK; m_okClicked
    // does.
    QTest::newRow("Cancel accepts too") << "cancel" << false << false << int(QDialog::Accepted);
    // Closing gives Rejected, yet a tick made before it is still kept in m_remember.
    QTest::newRow("closing the window") << "close" << true << false << int(QDialog::Rejected);
}

void tst_CheckboxMessageWindow::answers()
{
    QFETCH(QString, answer);
    QFETCH(bool, check);
    QFETCH(bool, okClicked);
    QFETCH(int, result);
    QWidget owner;
    CheckboxMessageWindow window(&owner, Qt::WindowTitleHint | Qt::WindowSystemMenuHint);

    // Must be queued before exec(), which returns only once the window has been answered.
    QTimer::singleShot(0, &window, [&] {
        if (check)
            QTest::mouseClick(window.Rem_checkBox, Qt::LeftButton);
        if (answer == QLatin1String("ok"))
            QTest::mouseClick(window.OK_pushButton, Qt::LeftButton);
        else if (answer == QLatin1String("cancel"))
            QTest::mouseClick(window.Cancel_pushButton, Qt::LeftButton);
        else
            window.close();
    });
    QCOMPARE(window.exec(), result);

    QCOMPARE(window.m_okClicked, okClicked);
    QCOMPARE(window.m_remember, check);
}

void tst_CheckboxMessageWindow::execClearsRemember()
{
    CheckboxMessageWindow window;
    window.setRemember(true);
    QVERIFY(window.Rem_checkBox->isChecked());
    QVERIFY(window.m_okClicked);

    // Starts as true, so only a reading of an unticked box lets the test pass.
    bool checkedWhenShown = true;
    QTimer::singleShot(0, &window, [&] {
        checkedWhenShown = window.Rem_checkBox->isChecked();
        window.OKClicked();
    });
    window.exec();

    QVERIFY(!checkedWhenShown);
    QVERIFY(!window.m_remember);
}

void tst_CheckboxMessageWindow::form()
{
    CheckboxMessageWindow window;

    QCOMPARE(window.objectName(), QStringLiteral("CheckBoxMessageBox"));
    QCOMPARE(window.size(), QSize(493, 128));
    QCOMPARE(window.label->text(), QStringLiteral("The web app has been modified, do you want to reload?"));
    QCOMPARE(window.Rem_checkBox->text(), QStringLiteral("Remember and do not show this popup message again."));
    QCOMPARE(window.windowModality(), Qt::ApplicationModal);
    QVERIFY(window.testAttribute(Qt::WA_NoMousePropagation));
}

QTEST_MAIN(tst_CheckboxMessageWindow)
#include "tst_checkboxmessagewindow.moc"
