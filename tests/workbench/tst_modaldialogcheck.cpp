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
Q_DECLARE_METATYPE(WindowFactory)

class tst_ModalDialogCheck : public QObject
{
    Q_OBJECT

private slots:
    void rules_data();
    void rules();
};

void tst_ModalDialogCheck::rules_data()
{
    QTest::addColumn<WindowFactory>("make");
    // Whether it counts for AnyDialog, MessageOrInput and MessageOnly, in this order.
    QTest::addColumn<QString>("counts");

    QTest::newRow("nothing modal") << WindowFactory() << "000";
    QTest::newRow("message box") << WindowFactory([] { return new QMessageBox; }) << "111";
    QTest::newRow("input dialog") << WindowFactory([] { return new QInputDialog; }) << "110";
    QTest::newRow("plain dialog") << WindowFactory([] { return new QDialog; }) << "100";
    QTest::newRow("reload prompt") << WindowFactory([] { return new CheckboxMessageWindow; }) << "100";
    QTest::newRow("modal window of another kind") << WindowFactory([] { return new QWidget; }) << "000";
}

void tst_ModalDialogCheck::rules()
{
    QFETCH(WindowFactory, make);
    QFETCH(QString, counts);

    std::unique_ptr<QWidget> window(make ? make() : nullptr);
    if (window) {
        window->setWindowModality(Qt::ApplicationModal);
        window->show();
        QTRY_COMPARE(QApplication::activeModalWidget(), window.get());
    }
    const QString seen = QString::number(hasOpenDialog(DialogRule::AnyDialog))
                         + QString::number(hasOpenDialog(DialogRule::MessageOrInput))
                         + QString::number(hasOpenDialog(DialogRule::MessageOnly));
    QCOMPARE(seen, counts);
}

QTEST_MAIN(tst_ModalDialogCheck)
#include "tst_modaldialogcheck.moc"
