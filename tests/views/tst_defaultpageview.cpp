/*
 * Checks which script objects a page sees, whether a click on a text field opens a text window and
 * whether a right click opens a menu, for the start page view and a browser view. Each test loads
 * inline markup and waits for it before running scripts or sending clicks. init() makes a new
 * current screen for each test, and cleanup() closes menus before deleting it.
 */
#include "tests/views/PageViewFixture.h"

#include "views/DefaultPageView.h"
#include "views/TextEntryWindow.h"
#include "views/SimBrowserViewTouchAndType.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QWebSettings>

namespace {

QString evaluate(QWebView *view, const QString &script)
{
    return view->page()->mainFrame()->evaluateJavaScript(script).toString();
}

// Looks through the top-level widgets of the whole application, because an open QMenu is a window
// of its own; a menu left by another view counts too.
bool visibleMenu()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMenu *>(widget) && widget->isVisible())
            return true;
    }
    return false;
}

void rightClick(QWidget *view)
{
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(50, 50), view->mapToGlobal(QPoint(50, 50)));
    QApplication::sendEvent(view, &event);
}

} // namespace

// The start page view and what the browser views leave out.
class tst_DefaultPageView : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void startPageObjectAfterEveryLoad();
    void fieldsOpenNoTextWindow();
    void contextMenus();
    void browserPagesGetNoObjects();

private:
    PageViewScreen *m_screen = nullptr;
};

void tst_DefaultPageView::init()
{
    m_screen = new PageViewScreen(QStringLiteral("240x320"), QStringLiteral("Touch and Type"));
}

// Leaves m_screen pointing at the deleted screen, so init() must run before the next cleanup().
void tst_DefaultPageView::cleanup()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMenu *>(widget))
            widget->close();
    }
    delete m_screen;
}

void tst_DefaultPageView::startPageObjectAfterEveryLoad()
{
    DefaultPageView view(0, 1);
    // With 1 as the second argument the 240x320 screen lies on its side, 320 wide and 240 high.
    QCOMPARE(view.geometry(), QRect(0, 0, 320, 240));
    QVERIFY(loadHtml(&view, QStringLiteral("<p>start</p>")));
    QCOMPARE(evaluate(&view, "typeof DefaultPage"), QStringLiteral("object"));
    // A new load clears the page's window object, so DefaultPage has to be added again.
    QVERIFY(loadHtml(&view, QStringLiteral("<p>again</p>")));
    QCOMPARE(evaluate(&view, "typeof DefaultPage"), QStringLiteral("object"));
    QCOMPARE(evaluate(&view, "typeof widget"), QStringLiteral("undefined"));
}

void tst_DefaultPageView::fieldsOpenNoTextWindow()
{
    DefaultPageView view(0, 0);
    view.show();
    QVERIFY(loadHtml(&view, QStringLiteral("<input type=text style='width:200px;height:40px'>")));
    QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, centreOf(&view, QStringLiteral("input")));
    QVERIFY(view.findChildren<QWidget *>(QStringLiteral("lineEdit_entry")).isEmpty());
    QVERIFY(!view.textEntryWindow() || !view.textEntryWindow()->isVisible());
}

void tst_DefaultPageView::contextMenus()
{
    DefaultPageView start(0, 0);
    start.settings()->setAttribute(QWebSettings::DeveloperExtrasEnabled, true);
    start.show();
    QVERIFY(loadHtml(&start, QStringLiteral("<p>start</p>")));
    rightClick(&start);
    QVERIFY(visibleMenu());
    // Closes the start page's menu, which visibleMenu() would otherwise still find when the
    // browser view is checked.
    cleanup();
    init();

    SimBrowserViewTouchAndType browser(0, 0);
    browser.settings()->setAttribute(QWebSettings::DeveloperExtrasEnabled, true);
    browser.show();
    QVERIFY(loadHtml(&browser, QStringLiteral("<p>page</p>")));
    rightClick(&browser);
    QVERIFY(!visibleMenu());
}

void tst_DefaultPageView::browserPagesGetNoObjects()
{
    SimBrowserViewTouchAndType browser(0, 0);
    // Connected before the load, so injectApis() runs when the page's window object is cleared and
    // has to leave all three names undefined.
    connect(browser.page()->mainFrame(), &QWebFrame::javaScriptWindowObjectCleared, &browser,
            &SimWebView::injectApis);
    QVERIFY(loadHtml(&browser, QStringLiteral("<p>page</p>")));
    QCOMPARE(evaluate(&browser, "typeof widget + typeof DefaultPage + typeof gdialogobj"),
             QStringLiteral("undefinedundefinedundefined"));
}

QTEST_MAIN(tst_DefaultPageView)
#include "tst_defaultpageview.moc"
