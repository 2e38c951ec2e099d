/*
 * Checks which form a text entry window builds for a field kind and a device, and how it answers
 * keys while it lies over a view. init() runs before each test row and leaves a WebAppManager set
 * to a touch device; a test that needs another device calls setDevice() before it builds its
 * window. Tests of the form alone use a window without a parent, while those that confirm, cancel
 * or filter keys build a Shown. The outcome is read from the OK and cancel signals and from the
 * window's visibility.
 */
#include "widgets/ScriptedDialogs.h"
#include "core/WebAppManager.h"
#include "device/PhoneKeys.h"
#include "device/QDeviceSkinEvent.h"
#include "views/TextEntryWindow.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>

#include <memory>

namespace {

const QString kNonTouch = QStringLiteral("Non touch");
const QString kTouch = QStringLiteral("Touch and Type");

QLineEdit *lineEdit(TextEntryWindow *window)
{
    return window->findChild<QLineEdit *>(QStringLiteral("lineEdit_entry"));
}

// A visible window over a view, as the page views show it.
struct Shown
{
    // Parent of the window and also the watched object that the tests pass to its filter.
    QWidget view;
    TextEntryWindow *window;

    Shown(const QString &kind, const QString &text)
        : window(new TextEntryWindow(kind, text, nullptr))
    {
        view.resize(240, 320);
        view.show();
        window->reparent(&view, Qt::WindowFlags());
        window->show();
    }

    // Calls the filter directly instead of sending the event to the view, so the result is the
    // filter's own answer: true keeps the key from the view, false lets it through.
    bool release(int keyCode)
    {
        QDeviceSkinEvent event(EventSkinKeyRelease, keyCode, QString(), false);
        return window->eventFilter(&view, &event);
    }
};

} // namespace

class tst_TextEntryWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void formsOfEveryDevice_data();
    void formsOfEveryDevice();
    void kindSwitchReloadsForm();
    void passwordOkReturnsTypedText();
    void maxLength_data();
    void maxLength();
    void touchEnterConfirmsLater();
    void phoneKeys_data();
    void phoneKeys();
    void hiddenWindowFiltersNothing();

private:
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    std::unique_ptr<WebAppManager> m_webApp;
    void setDevice(const QString &resolution, const QString &touchType)
    {
        m_webApp->setResolution(resolution);
        m_webApp->setTouchType(touchType);
    }
};

void tst_TextEntryWindow::init()
{
    m_dialogs.reset(new ScriptedDialogs);
    m_webApp.reset(new WebAppManager);
    // The default for tests that name no device. passwordOkReturnsTypedText() depends on it,
    // because the 240x320 non-touch form has no Ok button to click.
    setDevice(QStringLiteral("240x320"), kTouch);
}

void tst_TextEntryWindow::cleanup()
{
    // Goes in the reverse order of init(), so the scripted dialogs are in place for as long as the
    // manager exists.
    m_webApp.reset();
    m_dialogs.reset();
}

void tst_TextEntryWindow::formsOfEveryDevice_data()
{
    QTest::addColumn<QString>("resolution");
    QTest::addColumn<QString>("touchType");
    QTest::addColumn<bool>("buttons");
    // QTest stores a string literal in a row as a QString, so literals and the QString constants
    // can share a column.
    QTest::newRow("240x320 non touch") << "240x320" << kNonTouch << false;
    QTest::newRow("240x320 touch") << "240x320" << kTouch << true;
    QTest::newRow("240x400 full touch") << "240x400" << "Full Touch" << true;
    QTest::newRow("320x240 non touch") << "320x240" << kNonTouch << false;
}

void tst_TextEntryWindow::formsOfEveryDevice()
{
    QFETCH(QString, resolution);
    QFETCH(QString, touchType);
    QFETCH(bool, buttons);
    setDevice(resolution, touchType);
    for (const QString &kind : {QStringLiteral("INPUT_TEXT"), QStringLiteral("TEXTAREA")}) {
        TextEntryWindow window(kind, QStringLiteral("abc"), nullptr);
        const bool area = kind == QLatin1String("TEXTAREA");
        // Exactly one editor may exist. TEXTAREA needs a textEdit and no lineEdit_entry,
        // INPUT_TEXT the opposite, so a form of the wrong kind fails one of these two lines.
        QCOMPARE(window.findChild<QTextEdit *>(QStringLiteral("textEdit")) != nullptr, area);
        QCOMPARE(lineEdit(&window) != nullptr, !area);
        QCOMPARE(window.findChild<QPushButton *>(QStringLiteral("pushButton_Ok")) != nullptr, buttons);
        QCOMPARE(window.getEnteredText(), QStringLiteral("abc"));
        if (!buttons) {
            // Each soft-key label says what its key does (phoneKeys): OK,
            // the centre key, confirms; the left soft key does nothing.
            const auto label = [&window](const char *name) {
                const QLabel *shown = window.findChild<QLabel *>(QLatin1String(name));
                // A label that is not found reads as an empty string, which would fail the
                // comparisons for the centre and right keys.
                return shown ? shown->text() : QString();
            };
            QCOMPARE(label("m_leftSoftkeyLabel"), QString());
            QCOMPARE(label("m_centerSoftkeyLabel"), QStringLiteral("Ok"));
            QCOMPARE(label("m_rightSoftkeyLabel"), QStringLiteral("Cancel"));
        }
    }
    QVERIFY(m_dialogs->requests().isEmpty());
}

void tst_TextEntryWindow::kindSwitchReloadsForm()
{
    TextEntryWindow window(QStringLiteral("INPUT_PASSWORD"), QStringLiteral("pw"), nullptr);
    QLineEdit *passwordEdit = lineEdit(&window);
    QCOMPARE(passwordEdit->echoMode(), QLineEdit::Password);

    window.setFieldKind(QStringLiteral("INPUT_TEXT"));
    window.setEnteredText(QStringLiteral("INPUT_TEXT"), QStringLiteral("plain"));
    // No event loop runs in this test, so objects waiting in deleteLater() are deleted here by
    // hand. An edit of the password form still waiting for that would be found by name and make
    // the count below 2. After this line passwordEdit must not be used.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(window.findChildren<QLineEdit *>(QStringLiteral("lineEdit_entry")).size(), 1);
    QCOMPARE(lineEdit(&window)->echoMode(), QLineEdit::Normal);
    QCOMPARE(lineEdit(&window)->text(), QStringLiteral("plain"));

    // The same kind keeps the form.
    QLineEdit *kept = lineEdit(&window);
    window.setFieldKind(QStringLiteral("INPUT_TEXT"));
    // Compares the pointers, since a form rebuilt with the same text would pass a check of the
    // text alone.
    QCOMPARE(lineEdit(&window), kept);
}

void tst_TextEntryWindow::passwordOkReturnsTypedText()
{
    Shown shown(QStringLiteral("INPUT_PASSWORD"), QString());
    QSignalSpy ok(shown.window, &TextEntryWindow::textsEnteredOK);
    QTest::keyClicks(lineEdit(shown.window), QStringLiteral("s3cret"));
    // click() runs its slots before it returns, so the signal can be counted at once, without
    // waiting as touchEnterConfirmsLater() does.
    shown.window->findChild<QPushButton *>(QStringLiteral("pushButton_Ok"))->click();
    QCOMPARE(ok.count(), 1);
    // The typed text must still be readable after OK, when the window is already hidden.
    QCOMPARE(shown.window->text(), QStringLiteral("s3cret"));
    QVERIFY(!shown.window->isVisible());
}

void tst_TextEntryWindow::maxLength_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("expected");
    QTest::newRow("limit") << 8 << 8;
    // Zero and negative lengths mean no limit of their own: the edit keeps 32767, the default
    // maximum of a QLineEdit.
    QTest::newRow("zero") << 0 << 32767;
    QTest::newRow("negative") << -3 << 32767;
}

void tst_TextEntryWindow::maxLength()
{
    QFETCH(int, length);
    QFETCH(int, expected);
    TextEntryWindow window(QStringLiteral("INPUT_TEXT"), QString(), nullptr);
    window.setMaxLength(length);
    QCOMPARE(window.maxLength(), expected);
    QCOMPARE(lineEdit(&window)->maxLength(), expected);
}

void tst_TextEntryWindow::touchEnterConfirmsLater()
{
    Shown shown(QStringLiteral("INPUT_TEXT"), QStringLiteral("typed"));
    QSignalSpy ok(shown.window, &TextEntryWindow::textsEnteredOK);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Enter, Qt::NoModifier);
    // The page underneath gets nothing while the window is open.
    QVERIFY(shown.window->eventFilter(&shown.view, &enter));
    // The filter has consumed Enter but must not confirm from inside the call. The signal comes
    // once the event loop runs, which wait() does for up to a second.
    QCOMPARE(ok.count(), 0);
    QVERIFY(ok.wait(1000));
    QCOMPARE(shown.window->text(), QStringLiteral("typed"));
}

void tst_TextEntryWindow::phoneKeys_data()
{
    QTest::addColumn<QString>("touchType");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("oks");
    QTest::addColumn<int>("cancels");
    QTest::newRow("left soft key") << kNonTouch << int(PhoneKeyLeftSoft) << 0 << 0;
    QTest::newRow("up") << kNonTouch << int(PhoneKeyUp) << 0 << 0;
    QTest::newRow("right") << kNonTouch << int(PhoneKeyRight) << 0 << 0;
    QTest::newRow("right soft key cancels") << kNonTouch << int(PhoneKeyRightSoft) << 0 << 1;
    QTest::newRow("OK confirms") << kNonTouch << int(PhoneKeySelect) << 1 << 0;
    // On a touch phone back cancels too, and never reaches the page.
    QTest::newRow("touch: back cancels") << kTouch << int(PhoneKeyRightSoft) << 0 << 1;
    QTest::newRow("touch: left soft key is kept from the page") << kTouch << int(PhoneKeyLeftSoft) << 0 << 0;
}

void tst_TextEntryWindow::phoneKeys()
{
    QFETCH(QString, touchType);
    QFETCH(int, key);
    QFETCH(int, oks);
    QFETCH(int, cancels);
    // Replaces the device from init() before Shown builds its window, so that the form and the key
    // handling belong to the same touch type.
    setDevice(QStringLiteral("240x320"), touchType);
    Shown shown(QStringLiteral("INPUT_TEXT"), QStringLiteral("x"));
    QSignalSpy ok(shown.window, &TextEntryWindow::textsEnteredOK);
    QSignalSpy cancel(shown.window, &TextEntryWindow::textsEnteredCancel);
    QVERIFY(shown.release(key));
    QCOMPARE(ok.count(), oks);
    QCOMPARE(cancel.count(), cancels);
    // The window stays open only if the key chose nothing. "up" gives 0 + 0 == 0, so it must be
    // visible; "OK confirms" gives 1 + 0, so it must be hidden.
    QCOMPARE(shown.window->isVisible(), oks + cancels == 0);
}

void tst_TextEntryWindow::hiddenWindowFiltersNothing()
{
    setDevice(QStringLiteral("240x320"), kNonTouch);
    Shown shown(QStringLiteral("INPUT_TEXT"), QString());
    // Cancelling hides the window but leaves the object alive, so its filter can still be called.
    // The select key, which confirms in phoneKeys(), must now pass through.
    shown.window->onCancelClicked();
    QVERIFY(!shown.release(PhoneKeySelect));
}

QTEST_MAIN(tst_TextEntryWindow)
#include "tst_textentrywindow.moc"
