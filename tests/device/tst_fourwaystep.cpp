/*
 * Checks two pieces of plain computation with tables of inputs and results: where a cursor goes
 * for a direction key, and how an outline is added to and removed from a style string. Both work
 * on values passed in, so no view, page or application object is needed. Each _data method
 * supplies the rows that the test method of the same name runs through.
 */
#include "device/ActiveOutline.h"
#include "device/FourWayStep.h"
#include "device/PhoneKeys.h"

#include <QtTest>

class tst_FourWayStep : public QObject
{
    Q_OBJECT

private slots:
    void step_data();
    void step();
    void outline_data();
    void outline();
};

// A 10x10 cursor in a 240x320 view.
void tst_FourWayStep::step_data()
{
    // In the rows for direction keys the target lies 15 pixels from the cursor and the probe 37
    // pixels, both in the key's direction. For right from x 100 that gives 115 and 137. Both are
    // reported even when they fall outside the view and the cursor may not move.
    QTest::addColumn<int>("key");
    QTest::addColumn<QPoint>("cursor");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QPoint>("target");
    QTest::addColumn<bool>("mayMove");
    QTest::addColumn<QPoint>("probe");
    QTest::newRow("right") << int(PhoneKeyRight) << QPoint(100, 50) << true << QPoint(115, 50) << true
                           << QPoint(137, 50);
    QTest::newRow("right edge reached exactly: stays") // 215 + 15 + 10 == 240
        << int(PhoneKeyRight) << QPoint(215, 50) << true << QPoint(230, 50) << false << QPoint(252, 50);
    // 214 + 15 + 10 is 239, just under the width of 240, so the step is allowed; reaching 240 is
    // already too far.
    QTest::newRow("right, one pixel inside") << int(PhoneKeyRight) << QPoint(214, 50) << true << QPoint(229, 50)
                                             << true << QPoint(251, 50);
    QTest::newRow("left") << int(PhoneKeyLeft) << QPoint(100, 50) << true << QPoint(85, 50) << true
                          << QPoint(63, 50);
    // The left edge itself may be used: 15 - 15 is 0 and the cursor moves, unlike at the right and
    // bottom edges.
    QTest::newRow("left to the very edge") << int(PhoneKeyLeft) << QPoint(15, 50) << true << QPoint(0, 50) << true
                                           << QPoint(-22, 50);
    // 10 - 15 is negative, so the cursor stays where it is. It is not moved by the 10 pixels that
    // are left.
    QTest::newRow("left, 10 pixels from the edge: stays")
        << int(PhoneKeyLeft) << QPoint(10, 50) << true << QPoint(-5, 50) << false << QPoint(-27, 50);
    QTest::newRow("down") << int(PhoneKeyDown) << QPoint(100, 50) << true << QPoint(100, 65) << true
                          << QPoint(100, 87);
    QTest::newRow("down, bottom edge reached exactly: stays") // 295 + 15 + 10 == 320
        << int(PhoneKeyDown) << QPoint(100, 295) << true << QPoint(100, 310) << false << QPoint(100, 332);
    QTest::newRow("up") << int(PhoneKeyUp) << QPoint(100, 50) << true << QPoint(100, 35) << true
                        << QPoint(100, 13);
    QTest::newRow("up, near the top: stays") << int(PhoneKeyUp) << QPoint(100, 14) << true << QPoint(100, -1)
                                             << false << QPoint(100, -23);
    // A key without a direction gives an invalid step with both points at their default of 0,0.
    QTest::newRow("select key") << int(PhoneKeySelect) << QPoint(100, 50) << false << QPoint() << false
                                << QPoint();
}

void tst_FourWayStep::step()
{
    QFETCH(int, key);
    QFETCH(QPoint, cursor);
    QFETCH(bool, valid);
    QFETCH(QPoint, target);
    QFETCH(bool, mayMove);
    QFETCH(QPoint, probe);
    const FourWayStep step = FourWayStep::forKey(key, cursor, QSize(10, 10), QSize(240, 320));
    QCOMPARE(step.valid, valid);
    QCOMPARE(step.target, target);
    QCOMPARE(step.cursorMayMove, mayMove);
    QCOMPARE(step.probe, probe);
    // A step that may not be taken leaves the position as it was, even though its target is still
    // filled in.
    if (valid)
        QCOMPARE(step.newPosition(cursor), mayMove ? target : cursor);
}

void tst_FourWayStep::outline_data()
{
    // The leading semicolon closes whatever declaration the style ends with, so the text can be
    // appended to a style that lacks one.
    const QString outline = QStringLiteral(";outline-style: solid; outline-width: 2px; outline-color: rgb(0, 169, 247);");
    // The removed column is the result for the style as given, not for the one with the outline
    // added.
    QTest::addColumn<QString>("style");
    QTest::addColumn<QString>("added");
    QTest::addColumn<QString>("removed");
    QTest::newRow("no style") << QString() << outline << QString();
    QTest::newRow("own style kept") << QStringLiteral("color: red") << QStringLiteral("color: red") + outline
                                    << QStringLiteral("color: red");
    // Adding does not look for an outline that is already there, so a second copy is appended.
    QTest::newRow("outlined: removed whole")
        << QStringLiteral("color: red") + outline << QStringLiteral("color: red") + outline + outline
        << QStringLiteral("color: red");
    QTest::newRow("outline without its semicolon")
        << outline.mid(1) + QStringLiteral("color: red") << outline.mid(1) + QStringLiteral("color: red") + outline
        << QStringLiteral("color: red");
    // The match is case-sensitive, so an upper-case outline survives removal.
    QTest::newRow("other case is the page's own")
        << outline.toUpper() << outline.toUpper() + outline << outline.toUpper();
}

void tst_FourWayStep::outline()
{
    QFETCH(QString, style);
    QFETCH(QString, added);
    QFETCH(QString, removed);
    QCOMPARE(ActiveOutline::added(style), added);
    QCOMPARE(ActiveOutline::removed(style), removed);
    // Taking away an outline just added must give back the style unchanged.
    QCOMPARE(ActiveOutline::removed(ActiveOutline::added(removed)), removed);
}

// Runs without an application object, which is enough for points, sizes and strings.
QTEST_APPLESS_MAIN(tst_FourWayStep)
#include "tst_fourwaystep.moc"
