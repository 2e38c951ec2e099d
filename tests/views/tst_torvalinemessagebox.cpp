/*
 * Runs message boxes on a simulated phone screen and checks their form, their buttons and the
 * value exec() returns. askBox() builds a box in the order create, title, text, buttons, and
 * execWith() queues an action that runs once the box's own loop has started. That action presses a
 * key, clicks, sends a view event or deletes something. exec() then returns the chosen button, or
 * 0 when the box ended without a choice. A screen has to exist before the box, since create() puts
 * the box on the current view.
 */
#include "tests/views/PhoneScreenFixture.h"

#include "widgets/ScriptedDialogs.h"
#include "core/TextHelpers.h"
#include "device/PhoneKeys.h"
#include "views/TorvalineMessageBox.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTextDocument>
#include <QTimer>

#include <functional>

namespace {

const QString kNonTouch = QStringLiteral("Non touch");
const QString kTouch = QStringLiteral("Touch and Type");

// A box as every caller builds one: empty, then filled.
TorvalineMessageBox *askBox(QMessageBox::StandardButtons buttons, const QString &text = QStringLiteral("text"))
{
    // The caller owns the box. Most tests hold it in a QScopedPointer, which also deletes it after
    // it has left the view and has no parent.
    TorvalineMessageBox *box = TorvalineMessageBox::create();
    box->setTitle(QStringLiteral("title"));
    box->setText(text);
    box->setStandardButtons(buttons);
    return box;
}

QPushButton *button(TorvalineMessageBox *box, const char *name)
{
    return box->findChild<QPushButton *>(QLatin1String(name));
}

// Runs `whileOpen` once the box's own loop is running, then exec's result.
int execWith(TorvalineMessageBox *box, const std::function<void()> &whileOpen)
{
    // exec() blocks, so the action must be queued before it. A zero timer fires on the first pass
    // of the event loop, and with the box as its context it is dropped if the box is deleted
    // before then.
    QTimer::singleShot(0, box, whileOpen);
    return box->exec();
}

// What a button of the box shows: its caption, or "-" when it is hidden.
QString shown(QPushButton *button)
{
    // isHidden() is true only for a button that was hidden itself. isVisible() would be false for
    // each button as long as the box has not been shown, as in buttonPlacement().
    return button->isHidden() ? QStringLiteral("-") : button->text();
}

} // namespace

class tst_TorvalineMessageBox : public QObject
{
    Q_OBJECT

private slots:
    void formsOfEveryDevice_data();
    void formsOfEveryDevice();
    void buttonPlacement_data();
    void buttonPlacement();
    void softKeysChoose_data();
    void softKeysChoose();
    void touchClicksChoose_data();
    void touchClicksChoose();
    void nonTouchIgnoresClicks();
    void viewEventsEndExec_data();
    void viewEventsEndExec();
    void nestedBoxesEndTogether();
    void deletedWhileOpen();
    void viewDeletedWhileOpen();
    void textReplacesToken();
    void pageTextIsShownAsItIs();
    void missingFormEndsAtOnce();
    void captions_data();
    void captions();
};

void tst_TorvalineMessageBox::formsOfEveryDevice_data()
{
    QTest::addColumn<QString>("resolution");
    QTest::addColumn<QString>("touchType");

    QTest::newRow("240x320 non-touch") << "240x320" << kNonTouch;
    QTest::newRow("320x240 non-touch") << "320x240" << kNonTouch;
    QTest::newRow("240x320 touch and type") << "240x320" << kTouch;
    QTest::newRow("240x400 full touch") << "240x400" << "Full Touch";
}

void tst_TorvalineMessageBox::formsOfEveryDevice()
{
    QFETCH(QString, resolution);
    QFETCH(QString, touchType);
    PhoneScreenFixture screen(resolution, touchType);
    ScriptedDialogs dialogs;

    QScopedPointer<TorvalineMessageBox> box(askBox(QMessageBox::Ok, QStringLiteral("Saved.")));

    // A form that cannot be found is reported through a dialog, as missingFormEndsAtOnce() shows,
    // so an empty list means that the form was loaded.
    QVERIFY(dialogs.requests().isEmpty());
    QCOMPARE(box->parentWidget(), screen.view());
    // The box covers the whole view, not just the area of the message.
    QCOMPARE(box->size(), screen.view()->size());
    for (const char *name : {"m_pushButtonLeft", "m_pushButtonCenter", "m_pushButtonRight"})
        QVERIFY2(button(box.data(), name), name);
    QCOMPARE(box->findChild<QLabel *>(QStringLiteral("m_titleBar"))->text(), QStringLiteral("title"));
    const QLabel *message = box->findChild<QLabel *>(QStringLiteral("m_messageString"));
    QVERIFY(message->text().contains(QStringLiteral("Saved.")));
    // The form's text holds this token where the message belongs; none of it may be left once
    // setText() has run.
    QVERIFY(!message->text().contains(QStringLiteral("_REPLACE_STRING_")));
    QVERIFY(box->findChild<QWidget *>(QStringLiteral("messageBox")));
    QVERIFY(box->findChild<QWidget *>(QStringLiteral("m_keysFrame")));
}

void tst_TorvalineMessageBox::buttonPlacement_data()
{
    QTest::addColumn<int>("buttons");
    QTest::addColumn<QStringList>("captions");

    // The captions stand in the order left, centre, right, with "-" for a hidden button.
    QTest::newRow("one button stands in the centre") << int(QMessageBox::Ok) << QStringList{"-", "OK", "-"};
    QTest::newRow("two buttons on the sides") << int(QMessageBox::Yes | QMessageBox::No)
                                              << QStringList{"Yes", "-", "No"};
    // Flags joined with | keep no order, so the box can only sort by value: Ok is 0x400 and Cancel
    // 0x400000, which puts OK on the left.
    QTest::newRow("ordered by value, not by argument") << int(QMessageBox::Cancel | QMessageBox::Ok)
                                                       << QStringList{"OK", "-", "Cancel"};
    QTest::newRow("three buttons, Ignore shows Never")
        << int(QMessageBox::Yes | QMessageBox::No | QMessageBox::Ignore) << QStringList{"Yes", "No", "Never"};
    // There are three places, so four buttons are not laid out. The captions expected here are the
    // form's own: neither Save, Open nor Yes appears.
    QTest::newRow("four buttons leave the form as it is")
        << int(QMessageBox::Ok | QMessageBox::Save | QMessageBox::Open | QMessageBox::Yes)
        << QStringList{"OK", "Center", "Cancel"};
}

void tst_TorvalineMessageBox::buttonPlacement()
{
    QFETCH(int, buttons);
    QFETCH(QStringList, captions);
    PhoneScreenFixture screen(QStringLiteral("240x320"), kTouch);

    QScopedPointer<TorvalineMessageBox> box(askBox(QMessageBox::StandardButtons(buttons)));

    const QStringList placed{shown(button(box.data(), "m_pushButtonLeft")),
                             shown(button(box.data(), "m_pushButtonCenter")),
                             shown(button(box.data(), "m_pushButtonRight"))};
    QCOMPARE(placed, captions);
    // True only for the one-button row, {"-", "OK", "-"}. With three buttons the centre is shown
    // too, but the left is not "-", so the style is not checked.
    if (captions.at(1) != QLatin1String("-") && captions.at(0) == QLatin1String("-"))
        QCOMPARE(button(box.data(), "m_pushButtonCenter")->styleSheet(), QStringLiteral("border-radius: 10px;"));
}

void tst_TorvalineMessageBox::softKeysChoose_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("buttons");
    QTest::addColumn<int>("keyCode");
    QTest::addColumn<int>("chosen");

    const int one = QMessageBox::Ok;
    const int two = QMessageBox::Yes | QMessageBox::No;
    const int three = QMessageBox::Yes | QMessageBox::No | QMessageBox::Ignore;
    const int four = QMessageBox::Ok | QMessageBox::Save | QMessageBox::Open | QMessageBox::Yes;
    const QString nt = kNonTouch;
    QTest::newRow("one: left soft key") << nt << one << int(PhoneKeyLeftSoft) << int(QMessageBox::Ok);
    QTest::newRow("one: select key") << nt << one << int(PhoneKeySelect) << int(QMessageBox::Ok);
    // With a single button each of the three keys gives that button, so the right soft key also
    // returns Ok and not 0.
    QTest::newRow("one: right soft key dismisses") << nt << one << int(PhoneKeyRightSoft) << int(QMessageBox::Ok);
    QTest::newRow("two: left soft key") << nt << two << int(PhoneKeyLeftSoft) << int(QMessageBox::Yes);
    QTest::newRow("two: right soft key") << nt << two << int(PhoneKeyRightSoft) << int(QMessageBox::No);
    // Two buttons leave the centre empty, so the select key takes the left one, Yes. With three
    // buttons it takes the centre one, No.
    QTest::newRow("two: select key accepts") << nt << two << int(PhoneKeySelect) << int(QMessageBox::Yes);
    QTest::newRow("three: select key") << nt << three << int(PhoneKeySelect) << int(QMessageBox::No);
    QTest::newRow("three: right soft key") << nt << three << int(PhoneKeyRightSoft) << int(QMessageBox::Ignore);
    QTest::newRow("four: left soft key") << nt << four << int(PhoneKeyLeftSoft) << int(QMessageBox::Ok);
    // The form shows "Cancel" on the right here, but no button of the box stands behind it, so the
    // key is consumed and chooses nothing.
    QTest::newRow("four: right soft key does nothing") << nt << four << int(PhoneKeyRightSoft) << 0;
    QTest::newRow("none: left soft key does nothing") << nt << 0 << int(PhoneKeyLeftSoft) << 0;
    // On a touch phone back cancels too, and never reaches the view under the box.
    QTest::newRow("touch: right soft key cancels") << kTouch << two << int(PhoneKeyRightSoft) << int(QMessageBox::No);
    QTest::newRow("touch: right soft key dismisses") << kTouch << one << int(PhoneKeyRightSoft) << int(QMessageBox::Ok);
    QTest::newRow("touch: left soft key") << kTouch << two << int(PhoneKeyLeftSoft) << int(QMessageBox::Yes);
}

void tst_TorvalineMessageBox::softKeysChoose()
{
    QFETCH(QString, mode);
    QFETCH(int, buttons);
    QFETCH(int, keyCode);
    QFETCH(int, chosen);
    PhoneScreenFixture screen(QStringLiteral("240x320"), mode);
    QScopedPointer<TorvalineMessageBox> box(askBox(QMessageBox::StandardButtons(buttons)));
    QList<int> clicked;
    connect(box.data(), &TorvalineMessageBox::buttonClicked, this,
            [&clicked](QMessageBox::StandardButton button) { clicked.append(button); });
    // The action only records what it sees. A QVERIFY inside the lambda would return from the
    // lambda alone, and the test would go on.
    bool consumed = false;
    bool openAfterKey = false;

    const int result = execWith(box.data(), [&] {
        consumed = screen.releaseKey(keyCode);
        openAfterKey = box->isVisible();
        // A key that chose nothing leaves the question open; end it.
        if (openAfterKey)
            screen.sendViewEvent(EventViewReload);
    });

    QVERIFY(consumed);
    QCOMPARE(result, chosen);
    QCOMPARE(openAfterKey, chosen == 0);
    // A choice is signalled exactly once, and a box ended by the view event signals nothing.
    QCOMPARE(clicked, chosen ? QList<int>{chosen} : QList<int>());
    QVERIFY(!box->isVisible());
    QVERIFY(!box->parentWidget());
}

void tst_TorvalineMessageBox::touchClicksChoose_data()
{
    QTest::addColumn<QString>("buttonName");
    QTest::addColumn<int>("chosen");

    // Yes is 0x4000, No 0x10000 and Ignore 0x100000, so sorting by value puts them left, centre
    // and right.
    QTest::newRow("left") << "m_pushButtonLeft" << int(QMessageBox::Yes);
    QTest::newRow("centre") << "m_pushButtonCenter" << int(QMessageBox::No);
    QTest::newRow("right") << "m_pushButtonRight" << int(QMessageBox::Ignore);
}

void tst_TorvalineMessageBox::touchClicksChoose()
{
    QFETCH(QString, buttonName);
    QFETCH(int, chosen);
    PhoneScreenFixture screen(QStringLiteral("240x400"), QStringLiteral("Full Touch"));
    QScopedPointer<TorvalineMessageBox> box(
        askBox(QMessageBox::Yes | QMessageBox::No | QMessageBox::Ignore));

    const int result = execWith(box.data(), [&] {
        // Nothing else in this test ends the loop, so a click that chose nothing would leave
        // exec() running.
        QTest::mouseClick(box->findChild<QPushButton *>(buttonName), Qt::LeftButton);
    });

    QCOMPARE(result, chosen);
}

void tst_TorvalineMessageBox::nonTouchIgnoresClicks()
{
    PhoneScreenFixture screen(QStringLiteral("320x240"), kNonTouch);
    QScopedPointer<TorvalineMessageBox> box(askBox(QMessageBox::Yes | QMessageBox::No));
    bool openAfterClick = false;

    const int result = execWith(box.data(), [&] {
        QTest::mouseClick(button(box.data(), "m_pushButtonLeft"), Qt::LeftButton);
        openAfterClick = box->isVisible();
        // Uses the other button on purpose: the click was on Yes and this key chooses No, so the
        // result shows which of the two took effect.
        screen.releaseKey(PhoneKeyRightSoft);
    });

    QVERIFY(openAfterClick);
    QCOMPARE(result, int(QMessageBox::No));
}

void tst_TorvalineMessageBox::viewEventsEndExec_data()
{
    QTest::addColumn<int>("type");

    QTest::newRow("views reload") << int(EventViewReload);
    QTest::newRow("views close") << int(EventViewClose);
}

void tst_TorvalineMessageBox::viewEventsEndExec()
{
    QFETCH(int, type);
    PhoneScreenFixture screen(QStringLiteral("240x320"), kNonTouch);
    QScopedPointer<TorvalineMessageBox> box(askBox(QMessageBox::Ok | QMessageBox::Cancel));

    const int result = execWith(box.data(), [&] { screen.sendViewEvent(type); });

    QCOMPARE(result, 0);
    // Closing the box does not consume the event; the view under it still gets it once.
    QCOMPARE(screen.view()->viewEvents, 1);
    QVERIFY(!box->isVisible());
    QVERIFY(!box->parentWidget());
}

void tst_TorvalineMessageBox::nestedBoxesEndTogether()
{
    PhoneScreenFixture screen(QStringLiteral("240x320"), kNonTouch);
    QScopedPointer<TorvalineMessageBox> outer(askBox(QMessageBox::Ok));
    QScopedPointer<TorvalineMessageBox> inner(askBox(QMessageBox::Ok));
    // Starts at -1 because 0 is the expected result, so an inner box that never returned cannot
    // pass for one that ended without a choice.
    int innerResult = -1;

    const int outerResult = execWith(outer.data(), [&] {
        // The inner exec() runs inside the outer one's loop, so the outer call can return only
        // after it. One view event has to end both: inner first, then outer.
        innerResult = execWith(inner.data(), [&] { screen.sendViewEvent(EventViewReload); });
    });

    QCOMPARE(innerResult, 0);
    QCOMPARE(outerResult, 0);
}

void tst_TorvalineMessageBox::deletedWhileOpen()
{
    PhoneScreenFixture screen(QStringLiteral("240x320"), kNonTouch);
    // A plain pointer, because the action deletes the box itself and a QScopedPointer would delete
    // it a second time.
    TorvalineMessageBox *box = askBox(QMessageBox::Ok);
    QPointer<TorvalineMessageBox> guard(box);

    // The box is deleted while its own exec() is still on the stack. exec() must then return 0
    // without touching the members of the deleted object.
    const int result = execWith(box, [box] { delete box; });

    QCOMPARE(result, 0);
    QVERIFY(!guard);
}

void tst_TorvalineMessageBox::viewDeletedWhileOpen()
{
    PhoneScreenFixture screen(QStringLiteral("240x320"), kNonTouch);
    // A QPointer does not own the box and turns null when the view deletes it, which the last
    // check relies on.
    QPointer<TorvalineMessageBox> box(askBox(QMessageBox::Ok));

    // The box is a child of the view, so it dies with it.
    const int result = execWith(box, [&] { screen.deleteView(); });

    QCOMPARE(result, 0);
    QVERIFY(!box);
}

void tst_TorvalineMessageBox::textReplacesToken()
{
    PhoneScreenFixture screen(QStringLiteral("240x320"), kTouch);
    const QString longWord = QStringLiteral("abcdefghijklmnopqrstuvwxyz");
    QScopedPointer<TorvalineMessageBox> box(TorvalineMessageBox::create());
    const QLabel *message = box->findChild<QLabel *>(QStringLiteral("m_messageString"));
    // Read before the first setText(), while the token is still in it, to build the expected text
    // from.
    const QString formText = message->text();

    box->setText(longWord);
    QCOMPARE(message->text(), QString(formText).replace(QStringLiteral("_REPLACE_STRING_"), breakLongWord(longWord)));
    // Makes sure the 26 letters are long enough to be broken; otherwise the comparison above would
    // hold even if setText() never broke words.
    QVERIFY(breakLongWord(longWord) != longWord);

    // The first call used up the token, so the second replaces the label's whole text and leaves
    // the word unbroken.
    box->setText(longWord);
    QCOMPARE(message->text(), longWord);
}

// A page's alert and a server's file name come as they are: markup in them
// is shown as text, in the form's paragraph and after it.
void tst_TorvalineMessageBox::pageTextIsShownAsItIs()
{
    PhoneScreenFixture screen(QStringLiteral("240x320"), kTouch);
    // No word long enough to be broken.
    const QString text = QStringLiteral("<a href=x>Click <b>here</b></a> &amp; <img src=x>");
    QScopedPointer<TorvalineMessageBox> box(TorvalineMessageBox::create());
    const QLabel *message = box->findChild<QLabel *>(QStringLiteral("m_messageString"));
    // The first pass puts the text in place of the token in the form's text, the second replaces
    // the whole label text. Each way has to keep the markup from being interpreted.
    for (int time = 0; time < 2; ++time) {
        box->setText(text);
        // Decides as QLabel does: AutoText counts as rich if the text looks like markup. The
        // document below then gives the words a user would read, whichever way the text was
        // protected.
        const bool rich = message->textFormat() == Qt::RichText
                          || (message->textFormat() == Qt::AutoText && Qt::mightBeRichText(message->text()));
        QTextDocument shown;
        if (rich)
            shown.setHtml(message->text());
        else
            shown.setPlainText(message->text());
        // simplified() removes line breaks and spaces that the form's paragraph adds. The text has
        // only single spaces, so it is unchanged itself, and even "&amp;" must appear letter for
        // letter.
        QCOMPARE(shown.toPlainText().simplified(), text);
    }
}

void tst_TorvalineMessageBox::missingFormEndsAtOnce()
{
    // No device of the simulator is 240x400 and non-touch.
    PhoneScreenFixture screen(QStringLiteral("240x400"), kNonTouch);
    ScriptedDialogs dialogs;
    QScopedPointer<TorvalineMessageBox> box(askBox(QMessageBox::Ok));

    QCOMPARE(dialogs.requests().size(), 1);
    QCOMPARE(dialogs.requests().at(0).text,
             QStringLiteral("Cannot find UI file: :/forms/240x400/NT/messageWindow.ui"));
    // Without a form the box is not put on the view, though askBox() still fills it. Its setters
    // must therefore cope with labels and buttons that do not exist.
    QVERIFY(!box->parentWidget());
    // Called directly and not through execWith(), because exec() has to return 0 at once without
    // waiting for an action.
    QCOMPARE(box->exec(), 0);
    // No filter of the box may be left on the view, so the key is not consumed.
    QVERIFY(!screen.releaseKey(PhoneKeyLeftSoft));
}

void tst_TorvalineMessageBox::captions_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<QString>("caption");

    QTest::newRow("Ok") << int(QMessageBox::Ok) << "OK";
    QTest::newRow("SaveAll") << int(QMessageBox::SaveAll) << "Save All";
    QTest::newRow("NoToAll") << int(QMessageBox::NoToAll) << "No to All";
    QTest::newRow("Ignore is Never") << int(QMessageBox::Ignore) << "Never";
    QTest::newRow("RestoreDefaults") << int(QMessageBox::RestoreDefaults) << "Restore Defaults";
    QTest::newRow("no button") << int(QMessageBox::NoButton) << "";
    // Ok | Save is 0x400 | 0x800 = 0xC00, which equals no single button, so the caption is empty,
    // as it is for NoButton.
    QTest::newRow("outside the table") << int(QMessageBox::Ok | QMessageBox::Save) << "";
}

void tst_TorvalineMessageBox::captions()
{
    QFETCH(int, button);
    QFETCH(QString, caption);

    // buttonCaption() is static and needs neither a box nor a screen, so this test builds none.
    QCOMPARE(TorvalineMessageBox::buttonCaption(QMessageBox::StandardButton(button)), caption);
}

QTEST_MAIN(tst_TorvalineMessageBox)
#include "tst_torvalinemessagebox.moc"
