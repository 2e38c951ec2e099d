/*
 * Drives the web-app view and the browser view of phones without a touch screen by their keys, and
 * checks the drawn cursor, the pages and the windows that open. Keys are sent straight to the
 * view, either as the phone's skin would send them or as the PC keyboard would, and are handled
 * before the helper returns. init() builds the dialog recorder, the phone screen and a folder for
 * pages, in that order. Each test makes its own view, which is gone before cleanup() takes the
 * rest down in reverse.
 */
#include "tests/views/PageViewFixture.h"

#include "widgets/ScriptedDialogs.h"
#include "device/PhoneKeys.h"
#include "device/QDeviceSkinEvent.h"
#include "views/OptionsWindow.h"
#include "views/SimBrowserViewNonTouch.h"
#include "views/SimWebAppViewNonTouch.h"
#include "views/TextEntryWindow.h"
#include "views/VeskVideoPlayer.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QWebHistory>

#include <memory>

namespace {

// sendEvent() does not take ownership and returns only after the view has handled the event, so
// the event can live on the stack and the tests can check the result at once.
void releaseKey(QWidget *view, int keyCode, bool autoRepeat = false)
{
    QDeviceSkinEvent event(EventSkinKeyRelease, keyCode, QString(), autoRepeat);
    QApplication::sendEvent(view, &event);
}

void releasePcKey(QWidget *view, int key)
{
    QKeyEvent event(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(view, &event);
}

// Writes the page into the folder and loads it from there. True means that loadFinished came
// within five seconds, whatever it reported.
bool loadPage(QWebView *view, const QTemporaryDir &folder, const QString &name, const QByteArray &html)
{
    QFile file(folder.filePath(name));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(html);
    file.close();
    // Created before load(), so that the signal can't be missed.
    QSignalSpy finished(view, &QWebView::loadFinished);
    view->load(QUrl::fromLocalFile(file.fileName()));
    return finished.wait(5000);
}

// A field under the cursor's starting point, which records the keys it gets.
const QByteArray FieldPage = "<body style='margin:0'>"
                             "<input type=text id=f style='position:absolute;left:0;top:0;width:200px;height:40px'>"
                             "<script>window.keys=[];document.addEventListener('keydown',"
                             "function(e){window.keys.push(e.keyCode)});</script></body>";

} // namespace

class tst_NonTouchViews : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void leftClickIsSwallowed();
    void okClicksAtTheCursor_data();
    void okClicksAtTheCursor();
    void arrowKeysMoveCursorAndReachPage();
    void okKeepsFocusAndArrowsLeaveTheField_data();
    void okKeepsFocusAndArrowsLeaveTheField();
    void cursorPictureFollowsActiveElements();
    void webAppSoftKeys();
    void browserSoftKeysAndBackLabel();
    void keyboardKeyLaunchesKeyboard_data();
    void keyboardKeyLaunchesKeyboard();

private:
    // init() makes these anew for every row and cleanup() deletes them.
    ScriptedDialogs *m_dialogs = nullptr;
    PageViewScreen *m_screen = nullptr;
    QTemporaryDir *m_folder = nullptr;
};

void tst_NonTouchViews::init()
{
    m_dialogs = new ScriptedDialogs;
    m_screen = new PageViewScreen(QStringLiteral("240x320"), QStringLiteral("Non touch"));
    m_folder = new QTemporaryDir;
    // The pages are the open app's: pages read no other local file.
    m_screen->webApp().setInstallFolder(m_folder->path());
}

// The screen is deleted before the dialogs, so a message during its end would still be recorded.
void tst_NonTouchViews::cleanup()
{
    delete m_folder;
    delete m_screen;
    delete m_dialogs;
}

void tst_NonTouchViews::leftClickIsSwallowed()
{
    SimWebAppViewNonTouch view(1, 0);
    view.show();
    QVERIFY(loadPage(&view, *m_folder, "field.html", FieldPage));
    // The point lies well inside the field, which covers 200 by 40 pixels from the corner. On
    // these phones the mouse must not act on the page, so no text window may open.
    QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, QPoint(50, 20));
    QVERIFY(!view.textEntryWindow());
}

void tst_NonTouchViews::okClicksAtTheCursor_data()
{
    QTest::addColumn<bool>("pcKey");
    QTest::addColumn<bool>("autoRepeat");
    QTest::addColumn<bool>("opens");
    QTest::newRow("OK key") << false << false << true;
    // A held key must not click again and again, so its repeats are ignored.
    QTest::newRow("OK key repeating") << false << true << false;
    QTest::newRow("PC Return") << true << false << true;
}

void tst_NonTouchViews::okClicksAtTheCursor()
{
    QFETCH(bool, pcKey);
    QFETCH(bool, autoRepeat);
    QFETCH(bool, opens);
    // Both views have to treat the key alike, so each row runs once for each.
    for (bool browser : {false, true}) {
        // The cast gives both branches a common type; two pointers to sibling classes would not
        // compile here.
        std::unique_ptr<SimWebView> view(browser ? static_cast<SimWebView *>(new SimBrowserViewNonTouch(1, 0))
                                                 : new SimWebAppViewNonTouch(1, 0));
        m_screen->setView(view.get());
        view->show();
        QVERIFY(loadPage(view.get(), *m_folder, "field.html", FieldPage));
        if (pcKey)
            releasePcKey(view.get(), Qt::Key_Return);
        else
            releaseKey(view.get(), PhoneKeySelect, autoRepeat);
        TextEntryWindow *window = view->textEntryWindow();
        // The window pointer may be null when nothing was opened, which counts as not open.
        QCOMPARE(window && window->isVisible(), opens);
        if (window)
            QCOMPARE(window->geometry(), QRect(QPoint(0, 0), view->size()));
    }
}

// Only key releases are sent, yet the page must hear a keydown for each, besides the cursor's
// move.
void tst_NonTouchViews::arrowKeysMoveCursorAndReachPage()
{
    SimWebAppViewNonTouch view(1, 0);
    view.show();
    QVERIFY(loadPage(&view, *m_folder, "field.html", FieldPage));
    const QPoint start = view.m_lblCursor->pos();
    releasePcKey(&view, Qt::Key_Down);
    // One key press moves the cursor by 15 pixels: down gives (0, 15), and right after it (15, 15)
    // from the start.
    QCOMPARE(view.m_lblCursor->pos(), start + QPoint(0, 15));
    releaseKey(&view, PhoneKeyRight);
    QCOMPARE(view.m_lblCursor->pos(), start + QPoint(15, 15));
    // Browsers number the arrow keys 40 for down and 39 for right. The PC key and the phone key
    // must both arrive, in the order they were sent.
    QCOMPARE(view.page()->mainFrame()->evaluateJavaScript("window.keys.join(',')").toString(),
             QStringLiteral("40,39"));
}

// OK on a field leaves the focus there, as the phone's click does; the
// arrow keys then move the cursor and never change the field.
void tst_NonTouchViews::okKeepsFocusAndArrowsLeaveTheField_data()
{
    QTest::addColumn<QByteArray>("field");
    // Puts the field in the page's corner, under the place where the cursor starts.
    const QByteArray place = "style='position:absolute;left:0;top:0;width:60px;height:40px;margin:0'";
    // The second button shares the group, so an arrow key that reached the focused first one could
    // move the check mark to it.
    QTest::newRow("radio button") << "<input type=radio name=r id=f checked " + place
            + "><input type=radio name=r id=g style='margin-top:50px'>";
    QTest::newRow("slider") << "<input type=range id=f " + place + ">";
}

void tst_NonTouchViews::okKeepsFocusAndArrowsLeaveTheField()
{
    QFETCH(QByteArray, field);
    SimWebAppViewNonTouch view(1, 0);
    m_screen->setView(&view);
    view.show();
    QVERIFY(loadPage(&view, *m_folder, "field.html", "<body style='margin:0'>" + field + "</body>"));
    QWebFrame *frame = view.page()->mainFrame();
    // Gives the field's state as text: "true" or "false" for the radio button, the value for the
    // slider.
    const QString state = QStringLiteral("f.type == 'radio' ? String(f.checked) : f.value");
    const QPoint start = view.m_lblCursor->pos();
    releaseKey(&view, PhoneKeySelect);
    // Without the focus on the field the arrow keys could not change it anyway, and the comparison
    // at the end would prove nothing.
    QCOMPARE(frame->evaluateJavaScript("document.activeElement.id").toString(), QStringLiteral("f"));
    const QString before = frame->evaluateJavaScript(state).toString();
    releaseKey(&view, PhoneKeyRight);
    releaseKey(&view, PhoneKeyDown);
    releasePcKey(&view, Qt::Key_Left);
    // Right and left cancel each other out, which leaves the one step down.
    QCOMPARE(view.m_lblCursor->pos(), start + QPoint(0, 15));
    QCOMPARE(frame->evaluateJavaScript(state).toString(), before);
}

void tst_NonTouchViews::cursorPictureFollowsActiveElements()
{
    SimBrowserViewNonTouch view(1, 0);
    // The pictures are compared as images, since QPixmap has no comparison of its own.
    const QImage hand = QPixmap(QStringLiteral(":/resources/icons/mouse_hand.png")).toImage();
    const QImage arrow = QPixmap(QStringLiteral(":/resources/icons/cursor.png")).toImage();
    QCOMPARE(view.m_lblCursor->pixmap(Qt::ReturnByValue).toImage(), arrow);
    // The temporary event lives until the end of the whole statement, so it is still valid during
    // the call.
    view.updateCursor(std::make_unique<QEvent>(QEvent::Type(EventCursorOverActive)).get());
    QCOMPARE(view.m_lblCursor->pixmap(Qt::ReturnByValue).toImage(), hand);
    view.updateCursor(std::make_unique<QEvent>(QEvent::Type(EventCursorLeftActive)).get());
    QCOMPARE(view.m_lblCursor->pixmap(Qt::ReturnByValue).toImage(), arrow);
}

void tst_NonTouchViews::webAppSoftKeys()
{
    SimWebAppViewNonTouch view(1, 0);
    m_screen->setView(&view);
    view.show();
    QSignalSpy closed(&view, &SimWebView::closeWebApp);

    // With the player open the right soft key closes the player only.
    view.openVideoPlayer();
    // The player is a child of the view, so it can be found without an accessor.
    auto *player = view.findChild<VeskVideoPlayer *>();
    QVERIFY(player && player->isVisible());
    releaseKey(&view, PhoneKeyRightSoft);
    QVERIFY(!player->isVisible());
    QCOMPARE(closed.count(), 0);
    // With the player hidden, the same key now asks to close the app: one press for each layer.
    releaseKey(&view, PhoneKeyRightSoft);
    QCOMPARE(closed.count(), 1);

    releaseKey(&view, PhoneKeyLeftSoft);
    QVERIFY(view.optionsWindow());
    QVERIFY(view.optionsWindow()->isVisible());
}

void tst_NonTouchViews::browserSoftKeysAndBackLabel()
{
    SimBrowserViewNonTouch view(1, 0);
    m_screen->setView(&view);
    view.show();
    QVERIFY(loadPage(&view, *m_folder, "one.html", "<p>one</p>"));
    // The labels follow the history only when this is called, so it is called again after the
    // second page.
    view.showNavigationButtons();
    QVERIFY(!view.m_nonTouchRightButton->isVisible());
    QVERIFY(view.m_nonTouchLeftButton->isVisible());

    // On the first page the right soft key has nothing to go back to.
    releaseKey(&view, PhoneKeyRightSoft);
    QCOMPARE(view.history()->currentItemIndex(), 0);

    QVERIFY(loadPage(&view, *m_folder, "two.html", "<p>two</p>"));
    view.showNavigationButtons();
    QVERIFY(view.m_nonTouchRightButton->isVisible());
    releaseKey(&view, PhoneKeyRightSoft);
    // Going back takes effect later, so the index is polled until it falls from 1 to 0.
    QTRY_COMPARE(view.history()->currentItemIndex(), 0);

    QSignalSpy closedView(&view, &SimWebView::closeView);
    // In the browser view the left soft key closes the view, while in the web-app view it opens
    // the options.
    releaseKey(&view, PhoneKeyLeftSoft);
    QCOMPARE(closedView.count(), 1);
}

void tst_NonTouchViews::keyboardKeyLaunchesKeyboard_data()
{
    QTest::addColumn<bool>("browser");
    QTest::newRow("web-app view") << false;
    QTest::newRow("browser view") << true;
}

void tst_NonTouchViews::keyboardKeyLaunchesKeyboard()
{
    QFETCH(bool, browser);
    std::unique_ptr<SimWebView> view(browser ? static_cast<SimWebView *>(new SimBrowserViewNonTouch(1, 0))
                                             : new SimWebAppViewNonTouch(1, 0));
    // No keyboard script beside the test program: the launcher says so.
    releaseKey(view.get(), PhoneKeyKeyboard);
    // The recorder is new for each row, so the count covers this key press only, and the message
    // is read instead of blocking the test.
    QCOMPARE(m_dialogs->requests().size(), 1);
    QCOMPARE(m_dialogs->requests().first().text, QStringLiteral("Batch file not found!"));
}

QTEST_MAIN(tst_NonTouchViews)
#include "tst_nontouchviews.moc"
