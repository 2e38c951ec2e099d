/*
 * Checks the scroller's tuning values: their defaults, lookup by metric number, copying and
 * comparison. Reads go through scrollMetric(), which wraps a value in a QVariant, while changes
 * are written straight into the private object returned by d_func(). The tests therefore also
 * depend on the private field names and on the numbers behind the enums.
 */
#include "device/QtScrollerProperties.h"
#include "device/QtScrollerPropertiesPrivate.h"

#include <QtTest>

#include <functional>

using Change = std::function<void(QtScrollerPropertiesPrivate *)>;
// Lets the std::function travel through a QVariant, which addColumn() and QFETCH need for the
// inequality rows.
Q_DECLARE_METATYPE(Change)

class tst_QtScrollerProperties : public QObject
{
    Q_OBJECT

private slots:
    void defaults();
    void returnTimeFollowsPanningFeedback();
    void metricOutOfRange_data();
    void metricOutOfRange();
    void copiesAreIndependent();
    void inequality_data();
    void inequality();
};

void tst_QtScrollerProperties::defaults()
{
    const QtScrollerProperties properties;
    QCOMPARE(properties.scrollMetric(QtScrollerProperties::PressEventDelay).toReal(), 0.1);
    QCOMPARE(properties.scrollMetric(QtScrollerProperties::FlickCurve).value<QEasingCurve>().type(),
             QEasingCurve::OutQuad);
    const QVariant horizontal = properties.scrollMetric(QtScrollerProperties::HorizontalOvershoot);
    // The type name is compared separately because value<T>() falls back to a default-constructed
    // T when the variant holds something it cannot convert, which could hide a wrong type.
    QCOMPARE(horizontal.typeName(), "QtScrollerProperties::OvershootPolicy");
    QCOMPARE(horizontal.value<QtScrollerProperties::OvershootPolicy>(), QtScrollerProperties::OvershootAlways);
    QCOMPARE(properties.scrollMetric(QtScrollerProperties::VerticalOvershoot).value<QtScrollerProperties::OvershootPolicy>(),
             QtScrollerProperties::OvershootAlways);
    const QVariant frameRate = properties.scrollMetric(QtScrollerProperties::FrameRate);
    QCOMPARE(frameRate.typeName(), "QtScrollerProperties::FrameRates");
    QCOMPARE(frameRate.value<QtScrollerProperties::FrameRates>(), QtScrollerProperties::FrameEveryTick);
    QCOMPARE(properties.scrollMetric(QtScrollerProperties::MaxClickThroughVelocity).toReal(), 0.0665);
    // Linux has no panning feedback, so the slow spring-back applies.
    QCOMPARE(properties.scrollMetric(QtScrollerProperties::OvershootReturnTime).toReal(), 0.7);
}

void tst_QtScrollerProperties::returnTimeFollowsPanningFeedback()
{
    // Calls the defaults with the flag given explicitly, so both outcomes are checked on any
    // platform: feedback halves the return time from 0.7 s to 0.35 s.
    QCOMPARE(QtScrollerPropertiesPrivate::systemDefaults(true).overshootReturnTime, 0.35);
    QCOMPARE(QtScrollerPropertiesPrivate::systemDefaults(false).overshootReturnTime, 0.7);
}

void tst_QtScrollerProperties::metricOutOfRange_data()
{
    QTest::addColumn<int>("metric");
    // A metric added with number 20 makes this row fail, and the bound then has to move up.
    QTest::newRow("one past the last") << 20;
    QTest::newRow("negative") << -1;
}

void tst_QtScrollerProperties::metricOutOfRange()
{
    QFETCH(int, metric);
    // An unknown number must give an invalid QVariant rather than a zero, which could pass for a
    // real setting.
    QVERIFY(!QtScrollerProperties().scrollMetric(metric).isValid());
}

void tst_QtScrollerProperties::copiesAreIndependent()
{
    QtScrollerProperties original;
    QtScrollerProperties copy(original);
    // Writing through the copy's private object must leave the original at its default of 0.125,
    // so the two cannot share that object.
    copy.d_func()->deceleration = 1;
    QCOMPARE(original.scrollMetric(QtScrollerProperties::Deceleration).toReal(), 0.125);
    QtScrollerProperties assigned;
    assigned = copy;
    // Changed after the assignment: the assigned object keeps the 1 it was given while its source
    // goes on to 2.
    copy.d_func()->deceleration = 2;
    QCOMPARE(assigned.scrollMetric(QtScrollerProperties::Deceleration).toReal(), 1.0);
}

void tst_QtScrollerProperties::inequality_data()
{
    // A row must set a value that differs from the default, or the objects stay equal and the test
    // fails; the first one turns 0.1 into 0.2. The rows cover reals as well as the curve, an
    // overshoot policy and the frame rate, so a field type left out of the comparison shows up.
    QTest::addColumn<Change>("change");
    QTest::newRow("first real") << Change([](QtScrollerPropertiesPrivate *p) { p->pressEventDelay = 0.2; });
    QTest::newRow("last real") << Change([](QtScrollerPropertiesPrivate *p) { p->overshootReturnTime = 0.1; });
    QTest::newRow("curve") << Change([](QtScrollerPropertiesPrivate *p) { p->flickCurve = QEasingCurve::Linear; });
    QTest::newRow("overshoot policy") << Change([](QtScrollerPropertiesPrivate *p) { p->verticalOvershoot = 1; });
    QTest::newRow("frame rate") << Change([](QtScrollerPropertiesPrivate *p) { p->frameRate = 3; });
}

void tst_QtScrollerProperties::inequality()
{
    QFETCH(Change, change);
    const QtScrollerProperties first;
    QtScrollerProperties second;
    // Equality is confirmed before the change, so the later difference can come from that one
    // field alone. Both operators are tested in both situations because they must stay exact
    // opposites.
    QVERIFY(first == second);
    QVERIFY(!(first != second));
    change(second.d_func());
    QVERIFY(first != second);
    QVERIFY(!(first == second));
}

// No widgets are involved, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(tst_QtScrollerProperties)
#include "tst_qtscrollerproperties.moc"
