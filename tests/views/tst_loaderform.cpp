/*
 * Checks where LoaderForm puts its parts for each phone size and touch type, and that its close
 * button asks to cancel the load. The form gets its size through setFormGeometry() but its touch
 * type through the WebAppManager, so the manager has to exist and be set up before the form is
 * built.
 */
#include "core/WebAppManager.h"
#include "views/LoaderForm.h"

#include <QSignalSpy>
#include <QTest>

class tst_LoaderForm : public QObject
{
    Q_OBJECT

private slots:
    void layoutByDevice_data();
    void layoutByDevice();
    void closeCancelsLoad();
};

void tst_LoaderForm::layoutByDevice_data()
{
    QTest::addColumn<QString>("touchType");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("touch");

    QTest::newRow("non-touch 240x320") << "Non touch" << 240 << 320 << false;
    QTest::newRow("non-touch 320x240") << "Non touch" << 320 << 240 << false;
    QTest::newRow("touch and type 240x320") << "Touch and Type" << 240 << 320 << true;
    QTest::newRow("full touch 240x400") << "Full Touch" << 240 << 400 << true;
}

void tst_LoaderForm::layoutByDevice()
{
    QFETCH(QString, touchType);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(bool, touch);
    WebAppManager webApp;
    webApp.setTouchType(touchType);
    // Declared before the loader, so that the loader is destroyed first and leaves its parent. The
    // other way round the view would delete a child that lives on the stack.
    QWidget view;
    view.resize(width, height);
    LoaderForm loader;
    loader.setParent(&view);
    view.show();

    loader.setFormGeometry(width, height);
    loader.show();

    QCOMPARE(loader.geometry(), QRect(0, 0, width, height));
    QCOMPARE(loader.m_loaderFrame->geometry(), QRect(0, 0, width, height));
    // The frame gets its full size but stays hidden while the form is shown.
    QVERIFY(!loader.m_loaderFrame->isVisible());
    QCOMPARE(loader.mainFrame->geometry(), QRect(0, 0, width, 42));
    QCOMPARE(loader.progressBar->geometry(), QRect(5, 6, width - 10, 30));
    // At a width of 240 the button starts at x=208. It has this place on non-touch phones too,
    // where it is only hidden.
    QCOMPARE(loader.events_close_btn->x(), width - 10 - 20 - 2);
    QCOMPARE(loader.events_close_btn->isVisible(), touch);
    QCOMPARE(loader.m_softkeyFrame->isVisible(), !touch);
    // The label gives up room for the close button: at a width of 240 it gets 200 on touch phones
    // and 220 on others.
    QCOMPARE(loader.urlLabel->width(), width - 10 - (touch ? 30 : 10));
    if (!touch) {
        // The soft key bar takes the lowest 24 pixels, from y=296 on a screen 320 high.
        QCOMPARE(loader.m_softkeyFrame->geometry(), QRect(0, height - 24, width, 24));
        QCOMPARE(loader.m_rightSoftkeyLabel->text(), QStringLiteral("Stop"));
    }
}

void tst_LoaderForm::closeCancelsLoad()
{
    WebAppManager webApp;
    webApp.setTouchType(QStringLiteral("Touch and Type"));
    LoaderForm loader;
    loader.setFormGeometry(240, 320);
    loader.show();
    QSignalSpy cancelled(&loader, &LoaderForm::cancelPageLoad);

    QTest::mouseClick(loader.events_close_btn, Qt::LeftButton);

    QCOMPARE(cancelled.count(), 1);
    QCOMPARE(cancelled.at(0).at(0).toString(), QStringLiteral("optionclose"));
}

QTEST_MAIN(tst_LoaderForm)
#include "tst_loaderform.moc"
