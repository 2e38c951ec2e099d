/*
 * Checks the touch and type versions of the web app and browser views by sending them events
 * directly and looking at the signals, cursors, button positions and pixels that follow. init puts
 * the scripted dialogs in place before the screen; cleanup removes both in reverse order and
 * empties Qt's cursor stack, which the whole application shares. The event helpers use sendEvent,
 * so a view has handled the event when they return, while loadPage has to wait for a signal.
 */
#include "tests/views/PageViewFixture.h"

#include "widgets/ScriptedDialogs.h"
#include "device/PhoneKeys.h"
#include "device/QDeviceSkinEvent.h"
#include "device/FakeTouchEventGenerator.h"
#include "views/LoaderForm.h"
#include "views/SimBrowserViewTouchAndType.h"
#include "views/SimWebAppViewTouchAndType.h"
#include "views/VeskVideoPlayer.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QFile>
#include <QTemporaryDir>
#include <QWebHistory>

#include <memory>

namespace {

// Only the release is sent, with no press before it, because the views are expected to act on the
// release alone.
void releaseKey(QWidget *view, int keyCode)
{
    QDeviceSkinEvent event(EventSkinKeyRelease, keyCode, QString(), false);
    QApplication::sendEvent(view, &event);
}

// Loads a page file of this folder and waits for the load to end.
bool loadPage(QWebView *view, const QTemporaryDir &folder, const QString &name)
{
    QFile file(folder.filePath(name));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write("<p>" + name.toUtf8() + "</p>");
    // Closing flushes the text to disk before the view reads the file.
    file.close();
    QSignalSpy finished(view, &QWebView::loadFinished);
    view->load(QUrl::fromLocalFile(file.fileName()));
    // True means that the load ended within five seconds; the success flag carried by the signal
    // is not looked at.
    return finished.wait(5000);
}

void sendPlain(QWidget *view, QEvent::Type type)
{
    QEvent event(type);
    QApplication::sendEvent(view, &event);
}

void sendMouse(QWidget *view, QEvent::Type type)
{
    QMouseEvent event(type, QPoint(5, 5), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &event);
}

} // namespace

class tst_TouchAndTypeViews : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void onlyRightSoftKeyActs_data();
    void onlyRightSoftKeyActs();
    void backClosesTheVideoPlayerFirst();
    void browserButtonsFollowHistory();
    void loaderShownOnceWhileVisible();
    void buttonsSitAboveBottomEdge_data();
    void buttonsSitAboveBottomEdge();
    void fingerCursors();
    void navigationInstalledOnce();
    void roundButtonShowsItsState_data();
    void roundButtonShowsItsState();

private:
    ScriptedDialogs *m_dialogs = nullptr;
    PageViewScreen *m_screen = nullptr;
};

void tst_TouchAndTypeViews::init()
{
    m_dialogs = new ScriptedDialogs;
    m_screen = new PageViewScreen(QStringLiteral("240x320"), QStringLiteral("Touch and Type"));
}

void tst_TouchAndTypeViews::cleanup()
{
    delete m_screen;
    delete m_dialogs;
    // Override cursors form a stack for the whole application. A test that stops at a failed check
    // may leave entries behind, so all of them are popped here.
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

void tst_TouchAndTypeViews::onlyRightSoftKeyActs_data()
{
    QTest::addColumn<bool>("browser");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("closes");
    // Two views times four keys give eight rows; the view's name goes into the tag so that each
    // row can be told apart.
    for (bool browser : {false, true}) {
        const char *view = browser ? "browser" : "web app";
        QTest::addRow("%s: right soft key", view) << browser << int(PhoneKeyRightSoft) << true;
        QTest::addRow("%s: left soft key", view) << browser << int(PhoneKeyLeftSoft) << false;
        QTest::addRow("%s: OK", view) << browser << int(PhoneKeySelect) << false;
        QTest::addRow("%s: down", view) << browser << int(PhoneKeyDown) << false;
    }
}

void tst_TouchAndTypeViews::onlyRightSoftKeyActs()
{
    QFETCH(bool, browser);
    QFETCH(int, key);
    QFETCH(bool, closes);
    std::unique_ptr<SimWebView> view;
    if (browser)
        view.reset(new SimBrowserViewTouchAndType(0, 0));
    else
        view.reset(new SimWebAppViewTouchAndType(0, 0));
    // Both views report the key as closeWebApp, the browser view too; closeView stays silent in
    // every row.
    QSignalSpy closed(view.get(), &SimWebView::closeWebApp);
    QSignalSpy closedView(view.get(), &SimWebView::closeView);
    releaseKey(view.get(), key);
    QCOMPARE(closed.count(), closes ? 1 : 0);
    QCOMPARE(closedView.count(), 0);
    // Closing happens without asking the user first.
    QVERIFY(m_dialogs->requests().isEmpty());
}

void tst_TouchAndTypeViews::backClosesTheVideoPlayerFirst()
{
    SimWebAppViewTouchAndType view(0, 0);
    view.show();
    QSignalSpy closed(&view, &SimWebView::closeWebApp);
    view.openVideoPlayer();
    auto *player = view.findChild<VeskVideoPlayer *>();
    QVERIFY(player && player->isVisible());

    releaseKey(&view, PhoneKeyRightSoft);
    // The player is read again after the key, so it must be hidden at this point and not yet
    // deleted. The first press is used up by the player, and only the second one closes the app.
    QVERIFY(!player->isVisible());
    QCOMPARE(closed.count(), 0);
    releaseKey(&view, PhoneKeyRightSoft);
    QCOMPARE(closed.count(), 1);
}

void tst_TouchAndTypeViews::browserButtonsFollowHistory()
{
    QTemporaryDir folder;
    // The pages are the open app's: pages read no other local file.
    m_screen->webApp().setInstallFolder(folder.path());
    SimBrowserViewTouchAndType view(0, 0);
    view.show();
    QVERIFY(loadPage(&view, folder, QStringLiteral("one.html")));
    // The buttons are set from the history as it is at this moment, so the call is repeated after
    // each load.
    view.showNavigationButtons();
    QVERIFY(view.m_touchCloseButton->isVisible());
    // With one page in the history there is nowhere to go, so neither arrow is shown.
    QVERIFY(!view.m_touchBackButton->isVisible());
    QVERIFY(!view.m_touchForwardButton->isVisible());

    QVERIFY(loadPage(&view, folder, QStringLiteral("two.html")));
    view.showNavigationButtons();
    QVERIFY(view.m_touchBackButton->isVisible());
    QVERIFY(view.m_touchBackButton->isEnabled());
    // From the second page on both arrows are shown, but forward stays disabled until the user has
    // gone back.
    QVERIFY(view.m_touchForwardButton->isVisible());
    QVERIFY(!view.m_touchForwardButton->isEnabled());

    view.m_touchBackButton->click();
    // Going back loads a page and so finishes later; the history is polled for it.
    QTRY_VERIFY(view.history()->canGoForward());
}

void tst_TouchAndTypeViews::loaderShownOnceWhileVisible()
{
    SimBrowserViewTouchAndType view(0, 0);
    view.show();
    // Progress that arrives while there is no loader must be accepted without creating one.
    view.setProgress(40);
    QVERIFY(!view.loaderForm());

    QVERIFY(loadHtml(&view, QStringLiteral("<p>one</p>"), QUrl(QStringLiteral("http://127.0.0.1/one"))));
    view.showLoaderForm();
    QVERIFY(view.loaderForm()->isVisible());
    // The loader takes the place of the navigation buttons while it is up.
    QVERIFY(!view.m_touchCloseButton->isVisible());
    QCOMPARE(view.loaderForm()->urlLabel->text(), QStringLiteral("http://127.0.0.1/one"));
    QVERIFY(loadHtml(&view, QStringLiteral("<p>two</p>"), QUrl(QStringLiteral("http://127.0.0.1/two"))));
    view.showLoaderForm();
    // The second call finds the loader still visible and must leave it alone, so the label keeps
    // the first address although the view has moved on to the second.
    QCOMPARE(view.loaderForm()->urlLabel->text(), QStringLiteral("http://127.0.0.1/one"));
    view.setProgress(40);
    QCOMPARE(view.loaderForm()->progressBar->value(), 40);
}

void tst_TouchAndTypeViews::buttonsSitAboveBottomEdge_data()
{
    QTest::addColumn<int>("resolution");
    QTest::addColumn<int>("height");
    // The first column is the resolution's number as the view constructors take it: 0 gives a
    // height of 320, 2 a height of 400.
    QTest::newRow("240 by 320") << 0 << 320;
    QTest::newRow("240 by 400") << 2 << 400;
}

void tst_TouchAndTypeViews::buttonsSitAboveBottomEdge()
{
    QFETCH(int, resolution);
    QFETCH(int, height);
    SimWebAppViewTouchAndType webApp(2, resolution);
    SimBrowserViewTouchAndType browser(2, resolution);
    QCOMPARE(webApp.height(), height);
    QCOMPARE(browser.height(), height);
    // Each button must end 8 pixels above the bottom edge. QRect::bottom() is the last row inside
    // the rectangle, one less than top plus height, hence the + 1: at a height of 320 it is 311,
    // and 311 + 1 = 320 - 8. The casts give the list a single element type.
    for (QWidget *button : {static_cast<QWidget *>(webApp.m_touchOptionButton),
                            static_cast<QWidget *>(browser.m_touchBackButton),
                            static_cast<QWidget *>(browser.m_touchForwardButton),
                            static_cast<QWidget *>(browser.m_touchCloseButton)})
        QCOMPARE(button->geometry().bottom() + 1, height - 8);
}

void tst_TouchAndTypeViews::fingerCursors()
{
    SimWebAppViewTouchAndType view(0, 0);
    // A cursor someone else set stays when the mouse leaves the view.
    QApplication::setOverrideCursor(Qt::WaitCursor);

    // The view may put its own cursor on top of the stack on entering, but on leaving it must take
    // off only what it added.
    sendPlain(&view, QEvent::Enter);
    sendPlain(&view, QEvent::Leave);
    QVERIFY(QApplication::overrideCursor());
    QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);

    sendPlain(&view, QEvent::Enter);
    // Pressing switches to a picture cursor. Leaving with the button still held must undo the
    // press as well, so the wait cursor is on top again.
    sendMouse(&view, QEvent::MouseButtonPress);
    QCOMPARE(QApplication::overrideCursor()->shape(), Qt::BitmapCursor);
    sendPlain(&view, QEvent::Leave);
    QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    // A release outside the view changes nothing.
    sendMouse(&view, QEvent::MouseButtonRelease);
    QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    // Takes off the one cursor the test set itself. Anything left on the stack after that would be
    // an entry the view forgot; one taken off too many would already have failed the checks above.
    QApplication::restoreOverrideCursor();
    QVERIFY(!QApplication::overrideCursor());
}

void tst_TouchAndTypeViews::navigationInstalledOnce()
{
    SimWebAppViewTouchAndType view(0, 0);
    // The scroller does not exist until installNavigation is called.
    QVERIFY(!view.scroller());
    view.installNavigation();
    QtScroller *scroller = view.scroller();
    QVERIFY(scroller);
    // A second call must neither replace the scroller nor add another event generator next to the
    // first.
    view.installNavigation();
    QCOMPARE(view.scroller(), scroller);
    QCOMPARE(view.findChildren<FakeTouchEventGenerator *>().size(), 1);
}

void tst_TouchAndTypeViews::roundButtonShowsItsState_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("underMouse");
    QTest::addColumn<bool>("down");
    QTest::addColumn<QString>("picture");
    QTest::newRow("at rest") << true << false << false << ":/Window-assets/Options_Gray.png";
    QTest::newRow("under the mouse") << true << true << false << ":/Window-assets/Options_White.png";
    QTest::newRow("pressed") << true << true << true << ":/Window-assets/Options_Green.png";
    // Being disabled counts for more than the mouse being over the button, so the picture is the
    // one used at rest.
    QTest::newRow("disabled, under the mouse") << false << true << false << ":/Window-assets/Options_Gray.png";
}

// The option button looks as the phone's does: its picture for each state,
// centred on nothing else.
void tst_TouchAndTypeViews::roundButtonShowsItsState()
{
    QFETCH(bool, enabled);
    QFETCH(bool, underMouse);
    QFETCH(bool, down);
    QFETCH(QString, picture);
    SimWebAppViewTouchAndType view(0, 0);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QPushButton *button = view.m_touchOptionButton;
    // The pointer stays where the previous row left it, so it is moved in both cases: onto the
    // button, or to a point of the view away from it.
    QTest::mouseMove(underMouse ? static_cast<QWidget *>(button) : &view, underMouse ? QPoint(19, 19) : QPoint(120, 100));
    // Sets the pressed look without emitting clicked, so the button's action does not run.
    button->setDown(down);
    // A button turned off under the mouse.
    button->setEnabled(enabled);

    // Builds the wanted result by hand: nothing but the picture, centred in the button's
    // rectangle, on a transparent ground.
    QImage expected(button->size(), QImage::Format_ARGB32_Premultiplied);
    expected.fill(Qt::transparent);
    const QPixmap pixmap(picture);
    // The painter is a temporary and ends with this statement, so the image is finished before it
    // is compared.
    QPainter(&expected).drawPixmap(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, pixmap.size(), button->rect()),
                                   pixmap);
    QImage shown(button->size(), QImage::Format_ARGB32_Premultiplied);
    shown.fill(Qt::transparent);
    // With DrawChildren alone the window background is left out, so pixels the button does not
    // paint itself stay transparent. A frame or a fill drawn by the button would show up as a
    // difference.
    button->render(&shown, QPoint(), QRegion(), QWidget::DrawChildren);
    QCOMPARE(shown, expected);
}

QTEST_MAIN(tst_TouchAndTypeViews)
#include "tst_touchandtypeviews.moc"
