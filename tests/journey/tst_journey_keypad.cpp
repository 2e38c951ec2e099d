#include "tests/journey/JourneyFixture.h"
#include "tests/journey/PhoneJourney.h"
#include "tests/journey/TouchJourney.h"

#include "device/DeviceSkin.h"
#include "device/PhoneKeys.h"
#include "device/QDeviceSkinEvent.h"
#include "device/QtScroller.h"
#include "views/SimWebView.h"

#include <QLabel>
#include <QListWidget>
#include <QTemporaryDir>
#include <QWebFrame>
#include <QWebView>
#include <QtTest>

namespace {

// A heading, a select with a group and a disabled entry, a multi-select,
// then a list of 200 clickable rows 30 pixels high far longer than the
// screen. The page records every change and the row last clicked.
const char FormPage[] =
    "<html><head><title>index</title><style>"
    "body { margin: 0; font-size: 14px } h1 { height: 40px; margin: 0; font-size: 16px }"
    "select { display: block; width: 200px; height: 30px; margin: 0 }"
    "#colours { height: 80px; font-size: 20px } .row { height: 30px }"
    "</style></head><body><h1>Order</h1>"
    "<select id='size' autofocus><option value='s'>Small</option><option value='m'>Medium</option>"
    "<optgroup label='Big'><option value='l'>Large</option><option value='h' disabled>Huge</option>"
    "<option value='g'>Giant</option></optgroup></select>"
    "<select id='colours' multiple><option>Red</option><option>Green</option><option>Blue</option></select>"
    "<div id='list'></div><script>"
    "var changes = [], clicked = '', ticks = 0;"
    "function watch(id) {"
    "  document.getElementById(id).addEventListener('change', function(e) {"
    "    var values = [], options = e.target.options;"
    "    for (var i = 0; i < options.length; ++i) if (options[i].selected) values.push(options[i].text);"
    "    changes.push(id + '=' + values.join('+'));"
    "  });"
    "}"
    "watch('size'); watch('colours');"
    "for (var i = 1; i <= 200; ++i) {"
    "  var row = document.createElement('div'); row.className = 'row'; row.id = 'row' + i;"
    "  row.textContent = 'Row ' + i; row.setAttribute('onclick', 'clicked = this.id');"
    "  document.getElementById('list').appendChild(row);"
    "}"
    "setInterval(function() { ++ticks; }, 20);"
    "</script></body></html>";

// Where the rows start in the page, below the heading and the two selects.
const int RowsTop = 40 + 30 + 80;
const int RowHeight = 30;
const int Step = 15;

// Counts the auto-repeated releases a held skin key sends the view.
class RepeatCounter : public QObject
{
public:
    int repeats = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (int(event->type()) == EventSkinKeyRelease && static_cast<QDeviceSkinEvent *>(event)->isAutoRepeat())
            ++repeats;
        return false;
    }
};

} // namespace

// On a keypad phone the phone's keys alone work a page's selects and walk a
// long list: the select's list opens in the phone screen, moves, chooses and
// closes with them, and every key press is one step however fast they come.
class tst_JourneyKeypad : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void selectAndLongListWithSkinKeys();
    void selectWithPcKeys();
    void reloadClosesTheList();

private:
    bool press(int keyCode, int times = 1);
    // The select list shown in the phone screen now; null when none is.
    QListWidget *shownList() const;
    QString currentEntry() const;
    QVariant page(const char *script) const { return m_program->evaluate(QLatin1String(script)); }
    // Where the cursor points in the page once the page stands still.
    int cursorPageY() const;

    QTemporaryDir m_folder;
    std::unique_ptr<JourneyFixture> m_program;
    QLabel *m_cursor = nullptr;
};

void tst_JourneyKeypad::init()
{
    m_program = std::make_unique<JourneyFixture>();
    QVERIFY(m_program->start());
    const QString app = PhoneJourney::writePlatformApp(m_folder.filePath(QStringLiteral("form")), "Journey", "2.0",
                                                       FormPage);
    QVERIFY(m_program->openApp(app));
    QVERIFY(chooseDevice(*m_program, QStringLiteral("Non touch"), QStringLiteral("240x320")));
    m_cursor = m_program->pageView()->findChild<QLabel *>(QStringLiteral("m_lblCursor"));
    QVERIFY(m_cursor);
    QCOMPARE(m_cursor->pos(), QPoint(0, 0));
}

void tst_JourneyKeypad::cleanup()
{
    m_program.reset();
}

bool tst_JourneyKeypad::press(int keyCode, int times)
{
    for (int i = 0; i < times; ++i) {
        if (!m_program->clickKey(keyCode))
            return false;
    }
    return true;
}

QListWidget *tst_JourneyKeypad::shownList() const
{
    QWebView *view = m_program->pageView();
    auto *list = view ? view->findChild<QListWidget *>(QStringLiteral("selectList")) : nullptr;
    return list && list->isVisible() ? list : nullptr;
}

QString tst_JourneyKeypad::currentEntry() const
{
    QListWidget *list = shownList();
    // The engine indents a group's entries.
    return list && list->currentItem() ? list->currentItem()->text().trimmed() : QString();
}

int tst_JourneyKeypad::cursorPageY() const
{
    auto *view = qobject_cast<SimWebView *>(m_program->pageView());
    const bool still =
        QTest::qWaitFor([view] { return !view->scroller() || view->scroller()->state() != QtScroller::Scrolling; });
    if (!still)
        return -1;
    return m_cursor->y() + view->page()->mainFrame()->scrollPosition().y();
}

void tst_JourneyKeypad::selectAndLongListWithSkinKeys()
{
    // Three steps down take the cursor off the heading onto the select,
    // which has the focus and keeps its value meanwhile.
    QCOMPARE(page("document.activeElement.id").toString(), QStringLiteral("size"));
    QVERIFY(press(PhoneKeyDown, 3));
    QCOMPARE(m_cursor->y(), 45);

    // OK opens the list in the phone screen at the selected entry; down
    // passes over the group's label and the disabled entry; OK chooses and
    // closes, and the list stays closed.
    QVERIFY(press(PhoneKeySelect));
    QVERIFY(shownList());
    QCOMPARE(currentEntry(), QStringLiteral("Small"));
    QVERIFY(press(PhoneKeyDown, 2));
    QCOMPARE(currentEntry(), QStringLiteral("Large"));
    QVERIFY(press(PhoneKeyDown));
    QCOMPARE(currentEntry(), QStringLiteral("Giant"));
    QVERIFY(press(PhoneKeySelect));
    QCoreApplication::processEvents();
    QVERIFY(!shownList());
    QCOMPARE(page("size.value").toString(), QStringLiteral("g"));

    // Again, up this time.
    QVERIFY(press(PhoneKeySelect));
    QCOMPARE(currentEntry(), QStringLiteral("Giant"));
    QVERIFY(press(PhoneKeyUp));
    QCOMPARE(currentEntry(), QStringLiteral("Large"));
    QVERIFY(press(PhoneKeySelect));
    QCoreApplication::processEvents();
    QVERIFY(!shownList());

    // The right soft key closes the list without a change, and the web app
    // stays open.
    QVERIFY(press(PhoneKeySelect));
    QVERIFY(press(PhoneKeyDown));
    QCOMPARE(currentEntry(), QStringLiteral("Giant"));
    QVERIFY(press(PhoneKeyRightSoft));
    QCoreApplication::processEvents();
    QVERIFY(!shownList());
    QCOMPARE(page("size.value").toString(), QStringLiteral("l"));
    QCOMPARE(page("changes.join(',')").toString(), QStringLiteral("size=Giant,size=Large"));

    // 60 quick presses down, a hand's 30 ms apart: the cursor goes down to
    // the screen's foot, the page scrolls the rest, 15 pixels a press. The
    // select the cursor leaves keeps its value.
    const int start = cursorPageY();
    for (int i = 0; i < 60; ++i) {
        QVERIFY(press(PhoneKeyDown));
        QTest::qWait(30);
    }
    QTRY_COMPARE(cursorPageY(), start + 60 * Step);
    QCOMPARE(page("size.value").toString(), QStringLiteral("l"));
    QVERIFY(press(PhoneKeySelect));
    const int reached = (start + 60 * Step - RowsTop) / RowHeight + 1;
    QCOMPARE(page("clicked").toString(), QStringLiteral("row%1").arg(reached));

    // A held key repeats at the skin's pace until it is let go, each repeat
    // one step, and the page runs on meanwhile.
    DeviceSkin *skin = m_program->skin();
    int down = -1;
    for (int i = 0; i < skin->keyAreas().size(); ++i) {
        if (skin->keyAreas().at(i).keyCode == PhoneKeyDown)
            down = i;
    }
    QVERIFY(down >= 0);
    RepeatCounter counter;
    m_program->pageView()->installEventFilter(&counter);
    const int held = cursorPageY();
    const int ticks = page("ticks").toInt();
    const QPoint key = skin->keyRegion(down).begin()->center();
    QTest::mousePress(skin, Qt::LeftButton, Qt::NoModifier, key);
    QVERIFY(QTest::qWaitFor([&counter] { return counter.repeats >= 20; }, 10000));
    QTest::mouseRelease(skin, Qt::LeftButton, Qt::NoModifier, key);
    m_program->pageView()->removeEventFilter(&counter);
    QVERIFY(page("ticks").toInt() > ticks + 5);
    QTRY_COMPARE(cursorPageY(), held + (counter.repeats + 1) * Step);
    QVERIFY(press(PhoneKeySelect));
    QCOMPARE(page("clicked").toString(),
             QStringLiteral("row%1").arg((held + (counter.repeats + 1) * Step - RowsTop) / RowHeight + 1));
    QCOMPARE(page("changes.join(',')").toString(), QStringLiteral("size=Giant,size=Large"));
}

void tst_JourneyKeypad::selectWithPcKeys()
{
    QWebView *view = m_program->pageView();
    QVERIFY(m_program->activatePhone());
    view->setFocus();
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(view, Qt::Key_Down);
    QCOMPARE(m_cursor->y(), 45);

    // Return opens the list, the arrow keys move in it, Return chooses.
    QTest::keyClick(view, Qt::Key_Return);
    QCOMPARE(currentEntry(), QStringLiteral("Small"));
    QTest::keyClick(view, Qt::Key_Down);
    QCOMPARE(currentEntry(), QStringLiteral("Medium"));
    QTest::keyClick(view, Qt::Key_Return);
    QCoreApplication::processEvents();
    QVERIFY(!shownList());
    // Escape closes it unchanged.
    QTest::keyClick(view, Qt::Key_Return);
    QTest::keyClick(view, Qt::Key_Up);
    QCOMPARE(currentEntry(), QStringLiteral("Small"));
    QTest::keyClick(view, Qt::Key_Escape);
    QCoreApplication::processEvents();
    QVERIFY(!shownList());
    QCOMPARE(page("size.value").toString(), QStringLiteral("m"));

    // On the multi-select OK picks an entry more, leaving the others.
    QTest::keyClick(view, Qt::Key_Right);
    for (int i = 0; i < 2; ++i)
        QTest::keyClick(view, Qt::Key_Down);
    QTest::keyClick(view, Qt::Key_Return);
    for (int i = 0; i < 2; ++i)
        QTest::keyClick(view, Qt::Key_Down);
    QTest::keyClick(view, Qt::Key_Return);
    QCOMPARE(page("changes.join(',')").toString(), QStringLiteral("size=Medium,colours=Red,colours=Red+Green"));
}

void tst_JourneyKeypad::reloadClosesTheList()
{
    QVERIFY(press(PhoneKeyDown, 3));
    QVERIFY(press(PhoneKeySelect));
    QVERIFY(shownList());
    QVERIFY(m_program->activatePhone());
    m_program->markPage();
    m_program->pressShortcut(Qt::Key_F5);
    QVERIFY(m_program->waitForPage());
    QVERIFY(!shownList());
    // The reloaded page starts with the cursor at the top; its select opens
    // a list of its own.
    QCOMPARE(m_cursor->pos(), QPoint(0, 0));
    QVERIFY(press(PhoneKeyDown, 3));
    QVERIFY(press(PhoneKeySelect));
    QCOMPARE(currentEntry(), QStringLiteral("Small"));
}

QTEST_MAIN(tst_JourneyKeypad)
#include "tst_journey_keypad.moc"
