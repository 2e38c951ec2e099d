/*
 * Opens a real inspector window on live WebKit pages and checks which front end it loads, when the
 * window may be seen and in what order its parts may be destroyed. init() gives each test a new
 * window and a temporary folder with one document; loadedPage() makes pages from that document and
 * cleanup() deletes them after the window. The debugging mode is read when a page is handed over,
 * so tests call setRemoteDebugging() before setPage() and read the choice back from the
 * inspector's "_q_inspectorUrl" property, which is invalid in local mode. The front end opens
 * asynchronously, so checks on it poll for its view.
 */
#include "engine/debugger/DebugAgent.h"
#include "workbench/ParentInspector.h"
#include "workbench/WebInspector.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QTemporaryDir>
#include <QWebFrame>
#include <QWebPage>
#include <QWebSettings>
#include <QWebView>
#include <QtTest>

#include <memory>

namespace {

// With this variable unset or empty, remote mode keeps the window hidden; any other text shows it,
// "0" included. It belongs to the process, so init() and cleanup() both unset it to keep one
// test's value from reaching the next.
const char gConsoleVariable[] = "BRIN_SIMULATOR_CONSOLE";

// How long a page or the engine's front end may take to come up. On a busy,
// sanitized machine that is more than QTRY's five seconds, and a front end
// taken down before it has shown the inspected page has crashed the engine:
// a check that gave up early ended the process instead of failing.
const int kEngineWaitMs = 60000;

// The view in which the inspector shows its front end, once it has opened.
QWebView *frontEnd(WebInspector *inspector)
{
    // Null until the engine has created the view, so callers poll for it first and keep the
    // pointer only afterwards. The search is recursive: the view need not be a direct child.
    return inspector->findChild<QWebView *>();
}

// Runs in the front end's own page, not in the page it inspects, and hands the script's result
// back as a QVariant.
QVariant evaluate(QWebView *view, const QString &script)
{
    return view->page()->mainFrame()->evaluateJavaScript(script);
}

} // namespace

class tst_ParentInspector : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void startsLocalAndOnScreen();
    void frameHandlesCloseAndResizeTheWindow();
    void localModeOpensTheEnginesFrontEnd();
    void samePageOrNullPageChangesNothing();
    void remoteModeKeepsTheWindowOutOfSight_data();
    void remoteModeKeepsTheWindowOutOfSight();
    void remoteModeLoadsTheBackEndWithTheAgentsObjects();
    void closeRequestToTheInspectorReloadsInstead();
    void rightClickShowsNoMenu_data();
    void rightClickShowsNoMenu();
    void inspectedPageMayDieFirst();

private:
    // A real page with a local document loaded.
    QWebPage *loadedPage();

    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<ParentInspector> m_window;
    // Raw pointers that cleanup() deletes. A test that deletes a page itself has to take it out of
    // this list first, or it would be deleted twice.
    QList<QWebPage *> m_pages;
};

void tst_ParentInspector::init()
{
    qunsetenv(gConsoleVariable);
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    // The destructor closes, and so flushes, the file when init() returns, before any test loads
    // it.
    QFile document(m_folder->filePath(QStringLiteral("index.html")));
    QVERIFY(document.open(QIODevice::WriteOnly));
    document.write("<html><head><title>App</title></head><body><p id='app'>Hello</p></body></html>");
    m_window = std::make_unique<ParentInspector>();
    m_window->resize(750, 300);
}

void tst_ParentInspector::cleanup()
{
    // The engine finishes closing a front end in tasks it posts to the event
    // loop: each step runs them before the next object goes, or a later test
    // runs them against freed memory.
    const auto settle = [] {
        // processEvents() alone leaves deleteLater() requests pending, so they are delivered
        // explicitly before the other events are run.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    };
    // This goes to the inspector itself because ParentInspector::setPage() ignores a null page.
    // The window is already gone when inspectedPageMayDieFirst() has reset it.
    if (m_window)
        m_window->inspector()->setPage(nullptr);
    settle();
    m_window.reset();
    settle();
    // The pages go once no inspector refers to them. The folder they were loaded from goes after
    // them.
    qDeleteAll(m_pages);
    m_pages.clear();
    settle();
    m_folder.reset();
    qunsetenv(gConsoleVariable);
}

// The page enters m_pages before it loads, so cleanup() deletes it even if the load fails. A
// failure only prints a warning: QVERIFY cannot be used in a function that returns a value, so the
// caller's own checks have to fail.
QWebPage *tst_ParentInspector::loadedPage()
{
    auto *page = new QWebPage;
    m_pages.append(page);
    // Connected before load() so that a quick finish cannot be missed.
    QSignalSpy loaded(page, &QWebPage::loadFinished);
    page->mainFrame()->load(QUrl::fromLocalFile(m_folder->filePath(QStringLiteral("index.html"))));
    // wait() is false on a time-out. Otherwise the first argument of the first signal is
    // loadFinished's own success flag, which is false for a page that ended in an error.
    if (!loaded.wait(kEngineWaitMs) || !loaded.first().first().toBool())
        qWarning("the local page did not load");
    return page;
}

void tst_ParentInspector::startsLocalAndOnScreen()
{
    QVERIFY(m_window->isWindow());
    QCOMPARE(m_window->windowTitle(), QStringLiteral("Web Inspector"));
    QVERIFY(m_window->inspector());
    // The inspector is embedded: its top-level window is the ParentInspector, not a window of its
    // own.
    QCOMPARE(m_window->inspector()->window(), m_window.get());
    QVERIFY(!m_window->isRemoteDebugging());
    QVERIFY(!m_window->isDebuggerConnected());
    QCOMPARE(m_window->savedPosition(), QPoint(0, 0));
    QVERIFY(m_window->isOnScreen());
}

void tst_ParentInspector::frameHandlesCloseAndResizeTheWindow()
{
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QSignalSpy closed(m_window.get(), &ParentInspector::inspectorClose);

    auto *expander = m_window->findChild<QLabel *>(QStringLiteral("events_exapndable_handle"));
    QVERIFY(expander);
    QCOMPARE(expander->parentWidget()->cursor().shape(), Qt::SizeFDiagCursor);
    const QSize before = m_window->size();
    QTest::mousePress(expander, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
    // Built by hand so that the move carries the left button as held while its own button is
    // NoButton, which is how a drag arrives.
    QMouseEvent drag(QEvent::MouseMove, QPoint(42, 32), expander->mapToGlobal(QPoint(42, 32)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(expander, &drag);
    QTest::mouseRelease(expander, Qt::LeftButton, Qt::NoModifier, QPoint(42, 32));
    // The press was at (2, 2) and the move went to (42, 32), a difference of 40 by 30. A window of
    // 750 by 300 therefore becomes 790 by 330.
    QCOMPARE(m_window->size(), before + QSize(40, 30));
    QCOMPARE(closed.count(), 0);

    auto *closeHandle = m_window->findChild<QFrame *>(QStringLiteral("frameHandleRight"));
    QVERIFY(closeHandle);
    // A click on this spot of the right handle hides the window and announces it once, whereas the
    // drag before it announced nothing.
    QTest::mouseClick(closeHandle, Qt::LeftButton, Qt::NoModifier, QPoint(190, 12));
    QVERIFY(!m_window->isVisible());
    QCOMPARE(closed.count(), 1);
}

// The page starts without developer extras, which WebKit needs for inspection, and setPage() has
// to turn them on. The front end's text is searched after its zero-width spaces are removed, since
// one inside the markup would break the match.
void tst_ParentInspector::localModeOpensTheEnginesFrontEnd()
{
    QWebPage *page = loadedPage();
    QVERIFY(!page->settings()->testAttribute(QWebSettings::DeveloperExtrasEnabled));
    m_window->show();
    m_window->setPage(page);

    QVERIFY(page->settings()->testAttribute(QWebSettings::DeveloperExtrasEnabled));
    QCOMPARE(m_window->inspector()->page(), page);
    QVERIFY(!m_window->inspector()->property("_q_inspectorUrl").isValid());
    QTRY_VERIFY_WITH_TIMEOUT(frontEnd(m_window->inspector()), kEngineWaitMs);
    QWebView *view = frontEnd(m_window->inspector());
    QTRY_COMPARE_WITH_TIMEOUT(view->url().scheme(), QStringLiteral("qrc"), kEngineWaitMs);
    QVERIFY(view->url().path().startsWith(QStringLiteral("/webkit/inspector/")));
    // The engine's front end shows the inspected document.
    QTRY_VERIFY_WITH_TIMEOUT(view->page()->mainFrame()->toPlainText().remove(QChar(0x200B)).contains(
                                 QStringLiteral("<p id=\"app\">Hello</p>")),
                             kEngineWaitMs);
    // Its Debugger tab lists every script, not only those with issues.
    QCOMPARE(evaluate(view, QStringLiteral("new WebInspector.Setting('debugger-show-resources-with-issues-only', "
                                           "true).value")),
             QVariant(false));
}

void tst_ParentInspector::samePageOrNullPageChangesNothing()
{
    QWebPage *page = loadedPage();
    m_window->setPage(page);
    // A null page is ignored rather than detaching the current one.
    m_window->setPage(nullptr);
    QCOMPARE(m_window->inspector()->page(), page);

    m_window->setPage(page);
    QVERIFY(!m_window->inspector()->property("_q_inspectorUrl").isValid());
    QCOMPARE(m_window->inspector()->page(), page);

    // A mode switch gives the same page the other front end.
    m_window->setRemoteDebugging(true);
    // The page is the same but the mode has changed, so this call is not skipped: the remote front
    // end's address appears on the inspector.
    m_window->setPage(page);
    QCOMPARE(m_window->inspector()->property("_q_inspectorUrl").toUrl(), ParentInspector::remoteFrontendUrl());
    QCOMPARE(m_window->inspector()->page(), page);
    qputenv(gConsoleVariable, "1");
    // With the variable set, a call that took effect would show the window. It stays hidden, which
    // proves that the same page in the same mode returns early.
    m_window->setPage(page);
    QVERIFY(!m_window->isVisible());
}

void tst_ParentInspector::remoteModeKeepsTheWindowOutOfSight_data()
{
    // A separate column because an unset variable and an empty one are different inputs, though
    // both keep the window hidden.
    QTest::addColumn<bool>("set");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<bool>("visible");

    QTest::newRow("console unset") << false << QByteArray() << false;
    QTest::newRow("console empty") << true << QByteArray() << false;
    QTest::newRow("console set") << true << QByteArray("1") << true;
    QTest::newRow("console set to zero") << true << QByteArray("0") << true;
}

void tst_ParentInspector::remoteModeKeepsTheWindowOutOfSight()
{
    QFETCH(bool, set);
    QFETCH(QByteArray, value);
    QFETCH(bool, visible);

    if (set)
        qputenv(gConsoleVariable, value);
    m_window->setRemoteDebugging(true);
    m_window->setPage(loadedPage());
    QCOMPARE(m_window->isVisible(), visible);
    QCOMPARE(m_window->inspector()->property("_q_inspectorUrl").toUrl(),
             QUrl(QStringLiteral("qrc:/debug-agent/backend/backend.html")));

    // Back in the local mode the next page gets the engine's front end and
    // the window is left as it is.
    m_window->setRemoteDebugging(false);
    m_window->setPage(loadedPage());
    // Going back to local mode neither shows a hidden window nor hides a visible one.
    QCOMPARE(m_window->isVisible(), visible);
    QVERIFY(!m_window->inspector()->property("_q_inspectorUrl").isValid());
}

void tst_ParentInspector::remoteModeLoadsTheBackEndWithTheAgentsObjects()
{
    QNetworkAccessManager nam;
    DebugAgent agent(&nam, 0, 0);
    // The agent's objects have to be on the inspector before the front end opens, since its page
    // looks for them by name.
    m_window->inspector()->setProperty("_q_inspectorJavaScriptWindowObjects", agent.jsObjectMap());
    m_window->setRemoteDebugging(true);
    m_window->setPage(loadedPage());
    QVERIFY(!m_window->isVisible());

    // Shown again where nobody sees it, as while a debugger is attached.
    m_window->move(0, -3000);
    m_window->show();
    QTRY_VERIFY_WITH_TIMEOUT(frontEnd(m_window->inspector()), kEngineWaitMs);
    QWebView *view = frontEnd(m_window->inspector());
    QTRY_COMPARE_WITH_TIMEOUT(view->url(), ParentInspector::remoteFrontendUrl(), kEngineWaitMs);
    // The address can match before the page's scripts have run, so this check polls as well. Once
    // it holds, the other object is read without waiting.
    QTRY_COMPARE_WITH_TIMEOUT(
        evaluate(view, QStringLiteral("typeof _chromeConnection.backendSendResponse")).toString(),
        QStringLiteral("function"), kEngineWaitMs);
    QCOMPARE(evaluate(view, QStringLiteral("typeof _inspectorConnection")).toString(), QStringLiteral("object"));
}

void tst_ParentInspector::closeRequestToTheInspectorReloadsInstead()
{
    QSignalSpy reload(m_window.get(), &ParentInspector::reload);
    QSignalSpy closed(m_window.get(), &ParentInspector::inspectorClose);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));

    // The inner widget refuses to close and close() returns false; the window emits reload()
    // instead. Closing the window itself, further down, is accepted and emits only
    // inspectorClose().
    QVERIFY(!m_window->inspector()->close());
    QVERIFY(m_window->inspector()->isVisible());
    QVERIFY(m_window->isVisible());
    QCOMPARE(reload.count(), 1);
    QCOMPARE(closed.count(), 0);

    QVERIFY(m_window->close());
    QCOMPARE(closed.count(), 1);
    QCOMPARE(reload.count(), 1);
}

void tst_ParentInspector::rightClickShowsNoMenu_data()
{
    QTest::addColumn<bool>("onFrontEnd");

    QTest::newRow("on the inspector") << false;
    QTest::newRow("on the front end's view") << true;
}

void tst_ParentInspector::rightClickShowsNoMenu()
{
    QFETCH(bool, onFrontEnd);

    m_window->show();
    m_window->setPage(loadedPage());
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QTRY_VERIFY_WITH_TIMEOUT(frontEnd(m_window->inspector()), kEngineWaitMs);
    QWebView *view = frontEnd(m_window->inspector());
    QTRY_VERIFY_WITH_TIMEOUT(view->page()->mainFrame()->toPlainText().contains(QStringLiteral("Hello")),
                             kEngineWaitMs);
    // A menu run with its own event loop is closed and remembered.
    bool menuShown = false;
    // A menu run with exec() would keep sendEvent() from returning. Timers still fire inside that
    // nested loop, so this one closes the menu and the test fails instead of hanging.
    QTimer watcher;
    connect(&watcher, &QTimer::timeout, this, [&menuShown] {
        if (QWidget *popup = QApplication::activePopupWidget()) {
            menuShown = true;
            popup->close();
        }
    });
    watcher.start(10);

    QWidget *target = onFrontEnd ? static_cast<QWidget *>(view) : m_window->inspector();
    const QPoint at(target->width() / 2, target->height() / 2);
    QContextMenuEvent rightClick(QContextMenuEvent::Mouse, at, target->mapToGlobal(at));
    // Events are created as accepted. Clearing the flag first makes the later check prove that a
    // handler took the click.
    rightClick.ignore();
    QApplication::sendEvent(target, &rightClick);
    QVERIFY(rightClick.isAccepted());
    QVERIFY(!menuShown);
    // Catches a menu that was opened without a loop of its own and is still up.
    QVERIFY(!QApplication::activePopupWidget());
}

void tst_ParentInspector::inspectedPageMayDieFirst()
{
    QWebPage *first = loadedPage();
    m_window->show();
    m_window->setPage(first);
    QTRY_VERIFY_WITH_TIMEOUT(frontEnd(m_window->inspector()), kEngineWaitMs);
    // Out of the list before the delete, so cleanup() does not delete it again.
    m_pages.removeOne(first);
    delete first;
    QVERIFY(!m_window->inspector()->page());

    QWebPage *second = loadedPage();
    m_window->setPage(second);
    QCOMPARE(m_window->inspector()->page(), second);

    // The window may go before the page it inspects.
    QPointer<WebInspector> inspector = m_window->inspector();
    m_window.reset();
    QVERIFY(inspector.isNull());
    // Changing the page after its inspector is gone would reach any link that the inspector had
    // left behind in it.
    second->mainFrame()->setHtml(QStringLiteral("<p>later</p>"));
    m_pages.removeOne(second);
    delete second;
}

QTEST_MAIN(tst_ParentInspector)
#include "tst_parentinspector.moc"
