#include "tests/journey/JourneyFixture.h"
#include "tests/journey/PhoneJourney.h"
#include "tests/journey/TouchJourney.h"

#include "device/DeviceSkin.h"
#include "device/PhoneKeys.h"
#include "device/QDeviceSkinEvent.h"
#include "device/QtScroller.h"
#include "views/SimWebView.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListView>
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

// jQuery UI's select menu over a select, from the app's own copies of the
// libraries: its button stands at the top of the page, its menu opens below.
const char MenuPage[] =
    "<html><head><title>index</title><link rel='stylesheet' href='jquery-ui.css'>"
    "<style>body { margin: 0; font-size: 14px }</style>"
    "<script src='jquery.js'></script><script src='jquery-ui.js'></script></head><body>"
    "<select id='speed'><option value='slow'>Slow</option><option value='medium'>Medium</option>"
    "<option value='fast'>Fast</option></select><script>"
    "var chosen = [];"
    "$('#speed').selectmenu({ width: 200, change: function (e, ui) { chosen.push(ui.item.value); } });"
    "function isOpen() { return $('#speed').selectmenu('instance').isOpen; }"
    "function entryAt(x, y) {"
    "  var item = $(document.elementFromPoint(x, y)).closest('li');"
    "  return item.length ? item.text() : '';"
    "}"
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
    void okIsOnePressAndOneRelease();
    void listFollowsTheSelect_data();
    void listFollowsTheSelect();
    void jqueryUiSelectMenu();

private:
    bool press(int keyCode, int times = 1);
    // The select list shown in the phone screen now; null when none is.
    QListView *shownList() const;
    QString currentEntry() const;
    QVariant page(const char *script) const { return m_program->evaluate(QLatin1String(script)); }
    QVariant page(const QString &script) const { return m_program->evaluate(script); }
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

QListView *tst_JourneyKeypad::shownList() const
{
    QWebView *view = m_program->pageView();
    auto *list = view ? view->findChild<QListView *>(QStringLiteral("selectList")) : nullptr;
    return list && list->isVisible() ? list : nullptr;
}

QString tst_JourneyKeypad::currentEntry() const
{
    QListView *list = shownList();
    // The engine indents a group's entries.
    return list ? list->currentIndex().data().toString().trimmed() : QString();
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

// OK is one press and one release where the cursor points, as the phone's
// browser makes it: nothing lands elsewhere, nothing stays pressed.
void tst_JourneyKeypad::okIsOnePressAndOneRelease()
{
    page("var mouse = [];"
         "['mousedown', 'mouseup', 'click'].forEach(function (name) {"
         "  document.addEventListener(name, function (e) { mouse.push(name + ' ' + e.target.tagName); }, true);"
         "});");
    QVERIFY(press(PhoneKeySelect, 2));
    QCOMPARE(page("mouse.join(',')").toString(),
             QStringLiteral("mousedown H1,mouseup H1,click H1,mousedown H1,mouseup H1,click H1"));
}

// A page changing the open select's entries (from a timer, as pages do)
// never makes OK choose another entry than the highlighted one: the list
// follows the change, or closes when the entry itself went.
void tst_JourneyKeypad::listFollowsTheSelect_data()
{
    QTest::addColumn<int>("downs");
    QTest::addColumn<QString>("highlighted");
    QTest::addColumn<QString>("change");
    // The rows the list shows after the change; 0 when it closed.
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("value");

    QTest::newRow("entry added before") << 1 << "Medium"
                                        << "size.insertBefore(new Option('Tiny', 't'), size.firstChild)" << 7
                                        << "m";
    QTest::newRow("entry removed before") << 2 << "Large" << "size.remove(1)" << 5 << "l";
    QTest::newRow("highlighted entry removed") << 1 << "Medium" << "size.remove(1)" << 0 << "s";
}

void tst_JourneyKeypad::listFollowsTheSelect()
{
    QFETCH(int, downs);
    QFETCH(QString, highlighted);
    QFETCH(QString, change);
    QFETCH(int, rows);
    QFETCH(QString, value);

    QVERIFY(press(PhoneKeyDown, 3));
    QVERIFY(press(PhoneKeySelect));
    QVERIFY(press(PhoneKeyDown, downs));
    QCOMPARE(currentEntry(), highlighted);
    page(QStringLiteral("window.changed = false; setTimeout(function () { %1; changed = true; }, 10)").arg(change));
    QTRY_VERIFY(page("changed").toBool());
    if (!rows) {
        QTRY_VERIFY(!shownList());
        QCOMPARE(page("size.value").toString(), value);
        QCOMPARE(page("changes.length").toInt(), 0);
        return;
    }
    QTRY_COMPARE(shownList()->model()->rowCount(), rows);
    QCOMPARE(currentEntry(), highlighted);
    QVERIFY(press(PhoneKeySelect));
    QTRY_VERIFY(!shownList());
    QCOMPARE(page("size.value").toString(), value);
    QCOMPARE(page("changes.join(',')").toString(), "size=" + highlighted);
}

// jQuery UI's select menu works on the keypad phone as on a touch screen:
// OK on its button opens the menu, which stays open; the cursor goes down
// onto an entry and OK chooses it.
void tst_JourneyKeypad::jqueryUiSelectMenu()
{
    const QString folder = m_folder.filePath(QStringLiteral("menu"));
    const QString app = PhoneJourney::writePlatformApp(folder, "Menu", "2.0", MenuPage);
    QVERIFY(!app.isEmpty());
    const QString libraries = QStringLiteral("/usr/share/javascript/");
    for (const char *file : {"jquery/jquery.js", "jquery-ui/jquery-ui.js", "jquery-ui/themes/base/jquery-ui.css"}) {
        const QString source = libraries + QLatin1String(file);
        QVERIFY2(QFile::copy(source, folder + QLatin1Char('/') + QFileInfo(source).fileName()), qPrintable(source));
    }
    QVERIFY(m_program->openApp(app));
    QVERIFY(chooseDevice(*m_program, QStringLiteral("Non touch"), QStringLiteral("240x320")));
    m_cursor = m_program->pageView()->findChild<QLabel *>(QStringLiteral("m_lblCursor"));
    QVERIFY(m_cursor);
    QVERIFY(page("typeof $.ui.selectmenu == 'function'").toBool());

    QVERIFY(press(PhoneKeyDown));
    QVERIFY(press(PhoneKeyRight));
    QVERIFY(press(PhoneKeySelect));
    QVERIFY(page("isOpen()").toBool());

    const auto entryAtCursor = [this] {
        return page(QStringLiteral("entryAt(%1, %2)").arg(m_cursor->x()).arg(m_cursor->y())).toString();
    };
    for (int i = 0; i < 10 && entryAtCursor() != QLatin1String("Medium"); ++i)
        QVERIFY(press(PhoneKeyDown));
    QCOMPARE(entryAtCursor(), QStringLiteral("Medium"));
    QVERIFY(page("isOpen()").toBool());
    QVERIFY(press(PhoneKeySelect));
    QTRY_COMPARE(page("chosen.join(',')").toString(), QStringLiteral("medium"));
    QCOMPARE(page("$('#speed').val()").toString(), QStringLiteral("medium"));
    QVERIFY(!page("isOpen()").toBool());
}

QTEST_MAIN(tst_JourneyKeypad)
#include "tst_journey_keypad.moc"
