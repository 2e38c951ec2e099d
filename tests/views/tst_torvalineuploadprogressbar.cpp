/*
 * Checks the upload popup on a simulated phone screen: which widgets it has for each screen size
 * and touch type, how it prints progress and file names, and how a key or click becomes its cancel
 * signal. Each test sets up a PhoneScreenFixture before the popup, whose constructor is given no
 * parent and is expected to find the screen's view by itself. Keys go in through the fixture's
 * releaseKey, whose result tells whether the popup consumed them, and cancels are counted by a spy
 * on closeProgressBar.
 */
#include "tests/views/PhoneScreenFixture.h"

#include "widgets/ScriptedDialogs.h"
#include "device/PhoneKeys.h"
#include "views/TorvalineUploadProgressBar.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

class tst_TorvalineUploadProgressBar : public QObject
{
    Q_OBJECT

private slots:
    void formsOfEveryDevice_data();
    void formsOfEveryDevice();
    void progress_data();
    void progress();
    void longFileNameElided();
    void rightSoftKeyCancels_data();
    void rightSoftKeyCancels();
    void backButtonCancels();
    void closeStopsFiltering();
    void missingFormStillCancels();
};

void tst_TorvalineUploadProgressBar::formsOfEveryDevice_data()
{
    QTest::addColumn<QString>("resolution");
    QTest::addColumn<QString>("touchType");
    QTest::addColumn<int>("barWidth");

    // The bar is expected to be 15 pixels narrower than the screen: 240 - 15 = 225 and 320 - 15 =
    // 305.
    QTest::newRow("240x320 non-touch") << "240x320" << "Non touch" << 225;
    QTest::newRow("320x240 non-touch") << "320x240" << "Non touch" << 305;
    QTest::newRow("240x320 touch and type") << "240x320" << "Touch and Type" << 225;
    QTest::newRow("240x400 full touch") << "240x400" << "Full Touch" << 225;
}

void tst_TorvalineUploadProgressBar::formsOfEveryDevice()
{
    QFETCH(QString, resolution);
    QFETCH(QString, touchType);
    QFETCH(int, barWidth);
    PhoneScreenFixture screen(resolution, touchType);
    ScriptedDialogs dialogs;

    // The popup is a stack object that becomes a child of the screen's view, so it is declared
    // after the screen and destroyed before it. In the other order the parent would delete an
    // object that lives on the stack.
    TorvalineUploadProgressBar popup;

    // A form that loads asks nothing; missingFormStillCancels covers the case where one dialog
    // does appear.
    QVERIFY(dialogs.requests().isEmpty());
    QCOMPARE(popup.parentWidget(), screen.view());
    QCOMPARE(popup.size(), screen.view()->size());
    QCOMPARE(popup.findChild<QProgressBar *>(QStringLiteral("progressBar"))->width(), barWidth);
    QCOMPARE(popup.findChild<QLabel *>(QStringLiteral("label_text"))->text(), QStringLiteral("uploading"));
    QCOMPARE(popup.findChild<QWidget *>(QStringLiteral("file_upload_logo"))->size(), QSize(100, 100));
    QVERIFY(popup.findChild<QLabel *>(QStringLiteral("fileName")));
    const bool touch = popup.isTouch();
    // The pointers are turned into bools, so each check works both ways: the widget must exist on
    // one kind of device and be absent on the other.
    QCOMPARE(bool(popup.findChild<QPushButton *>(QStringLiteral("backButton"))), touch);
    QCOMPARE(bool(popup.findChild<QWidget *>(QStringLiteral("m_softkeyFrame"))), !touch);
    if (!touch)
        QCOMPARE(popup.findChild<QLabel *>(QStringLiteral("pushButton_cancel"))->text(), QStringLiteral("Back"));
}

void tst_TorvalineUploadProgressBar::progress_data()
{
    QTest::addColumn<qint64>("received");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<int>("percent");
    QTest::addColumn<QString>("sizeText");

    // Each number is scaled by itself, but only the last one carries a unit: 512 bytes stay
    // 512.00, while 1024 bytes become 1.00KB.
    QTest::newRow("half") << qint64(512) << qint64(1024) << 50 << "512.00/1.00KB";
    // The qint64 comes first so that the whole product is worked out in 64 bits; 3 * 1024 * 1024 *
    // 1024 is 3221225472, more than a 32-bit int holds. The text stays in MB even at this size.
    QTest::newRow("over 2 GB, no overflow") << qint64(3) * 1024 * 1024 * 1024 << qint64(4) * 1024 * 1024 * 1024 << 75
                                            << "3072.00/4096.00MB";
    // Qt's network replies report -1 when the length is not known. The bar then stays at 0 and
    // only the received amount is printed, here 2048 / 1024 = 2.00KB.
    QTest::newRow("unknown total") << qint64(2048) << qint64(-1) << 0 << "2.00KB";
    // A zero total must not be used as a divisor; the percentage is simply 0.
    QTest::newRow("zero total") << qint64(0) << qint64(0) << 0 << "0.00bytes";
}

void tst_TorvalineUploadProgressBar::progress()
{
    QFETCH(qint64, received);
    QFETCH(qint64, total);
    QFETCH(int, percent);
    QFETCH(QString, sizeText);
    PhoneScreenFixture screen(QStringLiteral("240x320"), QStringLiteral("Non touch"));
    TorvalineUploadProgressBar popup;

    popup.setProgress(received, total);

    QCOMPARE(popup.findChild<QProgressBar *>(QStringLiteral("progressBar"))->value(), percent);
    QCOMPARE(popup.findChild<QLabel *>(QStringLiteral("fileSize"))->text(), sizeText);
}

void tst_TorvalineUploadProgressBar::longFileNameElided()
{
    PhoneScreenFixture screen(QStringLiteral("240x320"), QStringLiteral("Touch and Type"));
    TorvalineUploadProgressBar popup;
    const QString name = QStringLiteral("a-very-long-holiday-photograph-taken-on-the-beach-at-sunset.jpg");

    popup.setFileName(name);

    const QString shown = popup.findChild<QLabel *>(QStringLiteral("fileName"))->text();
    // 0x2026 is the single ellipsis character. Once it is chopped off, the rest must be a prefix
    // of the name, which proves that the end was cut and not the middle.
    QVERIFY(shown.endsWith(QChar(0x2026)));
    QVERIFY(name.startsWith(shown.chopped(1)));

    // A short name set afterwards must appear whole, so eliding has to start from the new name and
    // not from what the label held before.
    popup.setFileName(QStringLiteral("a.jpg"));
    QCOMPARE(popup.findChild<QLabel *>(QStringLiteral("fileName"))->text(), QStringLiteral("a.jpg"));
}

void tst_TorvalineUploadProgressBar::rightSoftKeyCancels_data()
{
    QTest::addColumn<bool>("visible");
    QTest::addColumn<int>("keyCode");
    QTest::addColumn<bool>("consumed");
    QTest::addColumn<int>("cancels");

    // The two results are separate: consumed tells whether the key stops at the popup, cancels how
    // many times closeProgressBar fires. OK is consumed without cancelling, so it does not get
    // through to the view behind the popup.
    QTest::newRow("shown, right soft key") << true << int(PhoneKeyRightSoft) << true << 1;
    QTest::newRow("shown, OK is swallowed") << true << int(PhoneKeySelect) << true << 0;
    QTest::newRow("shown, left soft key passes") << true << int(PhoneKeyLeftSoft) << false << 0;
    QTest::newRow("hidden, right soft key reaches the view") << false << int(PhoneKeyRightSoft) << false << 0;
}

void tst_TorvalineUploadProgressBar::rightSoftKeyCancels()
{
    QFETCH(bool, visible);
    QFETCH(int, keyCode);
    QFETCH(bool, consumed);
    QFETCH(int, cancels);
    PhoneScreenFixture screen(QStringLiteral("240x320"), QStringLiteral("Non touch"));
    TorvalineUploadProgressBar popup;
    popup.setVisible(visible);
    // The spy starts after the visibility is set, so it counts only what the key causes.
    QSignalSpy closed(&popup, &TorvalineUploadProgressBar::closeProgressBar);

    QCOMPARE(screen.releaseKey(keyCode), consumed);
    QCOMPARE(closed.count(), cancels);
}

void tst_TorvalineUploadProgressBar::backButtonCancels()
{
    PhoneScreenFixture screen(QStringLiteral("240x400"), QStringLiteral("Full Touch"));
    TorvalineUploadProgressBar popup;
    popup.show();
    QSignalSpy closed(&popup, &TorvalineUploadProgressBar::closeProgressBar);

    // The back button exists only on the touch forms, so this test needs a touch device; elsewhere
    // findChild would return null.
    QTest::mouseClick(popup.findChild<QPushButton *>(QStringLiteral("backButton")), Qt::LeftButton);

    QCOMPARE(closed.count(), 1);
}

void tst_TorvalineUploadProgressBar::closeStopsFiltering()
{
    PhoneScreenFixture screen(QStringLiteral("240x320"), QStringLiteral("Non touch"));
    TorvalineUploadProgressBar popup;
    popup.show();

    // After close the popup keeps its parent and can be shown again, but it must no longer take
    // keys. Being visible is therefore not enough for the right soft key to be consumed.
    popup.close();

    QVERIFY(!popup.isVisible());
    QCOMPARE(popup.parentWidget(), screen.view());
    popup.show();
    QVERIFY(!screen.releaseKey(PhoneKeyRightSoft));
}

void tst_TorvalineUploadProgressBar::missingFormStillCancels()
{
    // This size and touch type are a pair for which the popup is expected to find no form, so it
    // has no labels or bar to fill.
    PhoneScreenFixture screen(QStringLiteral("240x400"), QStringLiteral("Non touch"));
    ScriptedDialogs dialogs;
    TorvalineUploadProgressBar popup;
    popup.show();
    QSignalSpy closed(&popup, &TorvalineUploadProgressBar::closeProgressBar);

    // Both setters must cope with the absent widgets. The single dialog counted below covers
    // construction and these calls together, so they may not add one of their own.
    popup.setFileName(QStringLiteral("a.jpg"));
    popup.setProgress(1, 2);

    QCOMPARE(dialogs.requests().size(), 1);
    QVERIFY(popup.findChildren<QLabel *>().isEmpty());
    // Key handling does not depend on the form: the user can still get out of an empty popup.
    QVERIFY(screen.releaseKey(PhoneKeyRightSoft));
    QCOMPARE(closed.count(), 1);
}

// The class is declared in a .cpp file, so its generated moc code has to be included below it;
// without that the Q_OBJECT members are undefined at link time.
QTEST_MAIN(tst_TorvalineUploadProgressBar)
#include "tst_torvalineuploadprogressbar.moc"
