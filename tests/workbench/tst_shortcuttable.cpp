/*
 * Checks the table that turns a key, its modifiers and the program's state into an action. The
 * state comes in through a callback that answers one condition at a time, so no window or running
 * app is needed. One test runs rows of keys against the conditions that fail, the other records
 * which conditions get asked.
 */
#include "workbench/ShortcutTable.h"

#include <QSet>
#include <QtTest>

using Action = ShortcutTable::Action;
using Condition = ShortcutTable::Condition;

// Lets Action travel in a QVariant, which a test data column and QFETCH need.
Q_DECLARE_METATYPE(Action)

class tst_ShortcutTable : public QObject
{
    Q_OBJECT

private slots:
    void actions_data();
    void actions();
    void conditionsAskedOnlyForTheKeyPressed();
};

void tst_ShortcutTable::actions_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    // The conditions that do not hold.
    QTest::addColumn<QList<int>>("failing");
    QTest::addColumn<Action>("action");

    // The columns are declared as int and Qt Test wants the exact column type, hence the
    // conversions of Qt's enums here and in the rows.
    const int ctrl = Qt::ControlModifier;
    const int ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    // An empty list means that every condition holds.
    const QList<int> none;
    const QList<int> noApp{int(Condition::AppOpen)};
    const QList<int> noKeyboard{int(Condition::KeyboardTab)};
    const QList<int> phoneInactive{int(Condition::PhoneActive)};

    QTest::newRow("Ctrl+F3") << int(Qt::Key_F3) << ctrl << noApp << Action::Open;
    QTest::newRow("Ctrl+H") << int(Qt::Key_H) << ctrl << noApp << Action::Help;
    QTest::newRow("Ctrl+S") << int(Qt::Key_S) << ctrl << noApp << Action::Settings;
    QTest::newRow("Ctrl+L") << int(Qt::Key_L) << ctrl << none << Action::Location;
    QTest::newRow("Ctrl+L on the start page") << int(Qt::Key_L) << ctrl << noApp << Action::None;
    QTest::newRow("Ctrl+D") << int(Qt::Key_D) << ctrl << none << Action::DeviceForm;
    QTest::newRow("Ctrl+D on the start page") << int(Qt::Key_D) << ctrl << noApp << Action::None;
    QTest::newRow("Ctrl+K") << int(Qt::Key_K) << ctrl << none << Action::Keyboard;
    QTest::newRow("Ctrl+K without the keyboard tab") << int(Qt::Key_K) << ctrl << noKeyboard << Action::None;
    // An added Shift makes this a different key, whereas Shift+F5 below still reloads.
    QTest::newRow("Ctrl+Shift+K") << int(Qt::Key_K) << ctrlShift << none << Action::None;
    QTest::newRow("Ctrl+I") << int(Qt::Key_I) << ctrl << none << Action::Inspector;
    QTest::newRow("Ctrl+I on the start page") << int(Qt::Key_I) << ctrl << noApp << Action::None;
    QTest::newRow("F5") << int(Qt::Key_F5) << 0 << none << Action::Reload;
    QTest::newRow("Shift+F5") << int(Qt::Key_F5) << int(Qt::ShiftModifier) << none << Action::Reload;
    QTest::newRow("F5 while the phone is not active") << int(Qt::Key_F5) << 0 << phoneInactive << Action::None;
    QTest::newRow("F5 on the start page") << int(Qt::Key_F5) << 0 << noApp << Action::None;
    QTest::newRow("Ctrl+R") << int(Qt::Key_R) << ctrl << none << Action::Reload;
    QTest::newRow("plain R") << int(Qt::Key_R) << 0 << none << Action::None;
    QTest::newRow("Ctrl+T") << int(Qt::Key_T) << ctrl << none << Action::Swallow;
    QTest::newRow("Ctrl+T on the start page") << int(Qt::Key_T) << ctrl << noApp << Action::None;
    QTest::newRow("Ctrl+F11") << int(Qt::Key_F11) << ctrl << none << Action::Rotate;
    // Rotation does not depend on an open app, unlike the other tools that go quiet on the start
    // page.
    QTest::newRow("Ctrl+F11 on the start page") << int(Qt::Key_F11) << ctrl << noApp << Action::Rotate;
    QTest::newRow("plain F11") << int(Qt::Key_F11) << 0 << none << Action::None;
    QTest::newRow("Alt+S") << int(Qt::Key_S) << int(Qt::AltModifier) << none << Action::None;
    QTest::newRow("plain key") << int(Qt::Key_A) << 0 << none << Action::None;
}

void tst_ShortcutTable::actions()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QList<int>, failing);
    QFETCH(Action, action);

    // Turns the row's list around: a condition holds unless it is listed.
    const auto holds = [&failing](Condition condition) { return !failing.contains(int(condition)); };
    QCOMPARE(ShortcutTable::actionFor(key, Qt::KeyboardModifiers(modifiers), holds), action);
}

void tst_ShortcutTable::conditionsAskedOnlyForTheKeyPressed()
{
    // Each question may be costly (the configuration, the window system):
    // only the pressed shortcut's are asked, in order, up to the first no.
    QList<Condition> asked;
    const auto record = [&asked](Condition condition) {
        asked << condition;
        // Answers no for AppOpen alone, so a shortcut that needs an app stops at that question.
        return condition != Condition::AppOpen;
    };
    QCOMPARE(ShortcutTable::actionFor(Qt::Key_A, Qt::NoModifier, record), Action::None);
    QCOMPARE(ShortcutTable::actionFor(Qt::Key_H, Qt::ControlModifier, record), Action::Help);
    // Key A matches no shortcut and Ctrl+H has no conditions, so neither call may ask anything.
    QVERIFY(asked.isEmpty());
    QCOMPARE(ShortcutTable::actionFor(Qt::Key_K, Qt::ControlModifier, record), Action::None);
    // Ctrl+K also depends on KeyboardTab, but the no for AppOpen ends the questions before it.
    QCOMPARE(asked, QList<Condition>{Condition::AppOpen});
}

// The table needs no widgets, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(tst_ShortcutTable)
#include "tst_shortcuttable.moc"
