/*
 * Checks when hasOpenDialog() reports a question that waits for the user. The table test shows one
 * application-modal window per row and compares the answer, while the other test asks from within
 * a PhonePrompt call that has not yet returned.
 */
#include "core/PhonePrompt.h"
#include "views/CheckboxMessageWindow.h"
#include "workbench/ModalDialogCheck.h"

#include <QApplication>
#include <QDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QtTest>

#include <functional>
#include <memory>

using WindowFactory = std::function<QWidget *()>;
// Needed to carry the factory through addColumn() and QFETCH.
Q_DECLARE_METATYPE(WindowFactory)

class tst_ModalDialogCheck : public QObject
{
    Q_OBJECT

private slots:
    void rules_data();
    void rules();
    void questionOnThePhoneCounts();
};

void tst_ModalDialogCheck::rules_data()
{
    QTest::addColumn<WindowFactory>("make");
    QTest::addColumn<bool>("counts");

    // An empty factory: rules() then creates no window at all.
    QTest::newRow("nothing modal") << WindowFactory() << false;
    QTest::newRow("message box") << WindowFactory([] { return new QMessageBox; }) << true;
    QTest::newRow("input dialog") << WindowFactory([] { return new QInputDialog; }) << true;
    QTest::newRow("plain dialog") << WindowFactory([] { return new QDialog; }) << true;
    QTest::newRow("reload prompt") << WindowFactory([] { return new CheckboxMessageWindow; }) << true;
    // Being modal is not enough, a plain QWidget does not count.
    QTest::newRow("modal window of another kind") << WindowFactory([] { return new QWidget; }) << false;
}

void tst_ModalDialogCheck::rules()
{
    QFETCH(WindowFactory, make);
    QFETCH(bool, counts);

    std::unique_ptr<QWidget> window(make ? make() : nullptr);
    if (window) {
        // show() returns at once, unlike exec(), so the check can run while the window is open.
        window->setWindowModality(Qt::ApplicationModal);
        window->show();
        QTRY_COMPARE(QApplication::activeModalWidget(), window.get());
    }
    QCOMPARE(hasOpenDialog(), counts);
}

void tst_ModalDialogCheck::questionOnThePhoneCounts()
{
    // A page's alert is drawn in the phone screen, not as a modal window:
    // its script waits inside it all the same.
    bool whileAsking = false;
    PhonePrompt::setAsker([&](const QString &, const QString &, QMessageBox::StandardButtons) {
        whileAsking = hasOpenDialog();
        return QMessageBox::Ok;
    });
    PhonePrompt::ask(QStringLiteral("alert"), QStringLiteral("hello"), QMessageBox::Ok);
    // The asker refers to a local variable, so it has to be removed before this function ends.
    PhonePrompt::setAsker({});
    QVERIFY(whileAsking);
    QVERIFY(!hasOpenDialog());
}

QTEST_MAIN(tst_ModalDialogCheck)
#include "tst_modaldialogcheck.moc"
