#include "tests/journey/JourneyFixture.h"
#include "tests/journey/PhoneJourney.h"
#include "tests/journey/TouchJourney.h"

#include "device/PhoneKeys.h"

#include <QLabel>
#include <QTemporaryDir>
#include <QWebView>
#include <QtTest>

namespace {

// A box that scrolls, of ten clickable rows 30 pixels high, over a list of
// four more rows that does not; the page itself fits the screen.
const char ListPage[] =
    "<html><head><style>"
    "body { margin: 0 } .row { height: 30px }"
    "#box { height: 120px; overflow: auto }"
    "</style></head><body><div id='box'></div><div id='list'></div><script>"
    "function fill(id, count) {"
    "  for (var i = 0; i < count; ++i) {"
    "    var row = document.createElement('div'); row.className = 'row'; row.id = id + i;"
    "    row.textContent = row.id; row.setAttribute('onclick', '');"
    "    document.getElementById(id).appendChild(row);"
    "  }"
    "}"
    "fill('box', 10); fill('list', 4);"
    "function outlined() {"
    "  var rows = document.querySelectorAll('.row');"
    "  for (var i = 0; i < rows.length; ++i)"
    "    if ((rows[i].getAttribute('style') || '').indexOf('outline-style') >= 0) return rows[i].id;"
    "  return '';"
    "}"
    "</script></body></html>";

} // namespace

// On a non-touch phone the four-way keys walk the cursor through the rows of
// a list made of DIVs, and a scrollable box scrolls when the cursor is about
// to leave what it shows.
class tst_JourneyFourWay : public QObject
{
    Q_OBJECT

private slots:
    void cursorWalksThroughBoxAndList();
};

void tst_JourneyFourWay::cursorWalksThroughBoxAndList()
{
    QTemporaryDir folder;
    JourneyFixture program;
    QVERIFY(program.start());
    const QString app =
        PhoneJourney::writePlatformApp(folder.filePath(QStringLiteral("list")), "Journey", "2.0", ListPage);
    QVERIFY(program.openApp(app));
    QVERIFY(chooseDevice(program, QStringLiteral("Non touch"), QStringLiteral("240x320")));
    const QLabel *cursor = program.pageView()->findChild<QLabel *>(QStringLiteral("m_lblCursor"));
    QVERIFY(cursor);
    QCOMPARE(cursor->pos(), QPoint(0, 0));

    // Each step: where the cursor is, how far the box scrolled, which row is outlined.
    QStringList steps;
    for (int i = 0; i < 24; ++i) {
        QVERIFY(program.clickKey(PhoneKeyDown));
        steps << QStringLiteral("%1 %2 %3")
                     .arg(cursor->y())
                     .arg(program.evaluate(QStringLiteral("box.scrollTop")).toInt())
                     .arg(program.evaluate(QStringLiteral("outlined()")).toString());
    }
    // Four steps down the box's rows; then, its lower edge 37 pixels ahead,
    // the box scrolls under the resting cursor to its end; then the cursor
    // goes on into the list.
    QCOMPARE(steps, QStringList({"15 0 box0",    "30 0 box1",    "45 0 box1",    "60 0 box2",    "75 0 box2",
                                 "90 0 box3",    "90 15 box4",   "90 30 box4",   "90 45 box5",   "90 60 box5",
                                 "90 75 box6",   "90 90 box6",   "90 105 box7",  "90 120 box7",  "90 135 box8",
                                 "90 150 box8",  "90 165 box9",  "90 180 box9",  "105 180 box9", "120 180 list0",
                                 "135 180 list0", "150 180 list1", "165 180 list1", "180 180 list2"}));
}

QTEST_MAIN(tst_JourneyFourWay)
#include "tst_journey_fourway.moc"
