#ifndef KORDANE_TESTS_JOURNEYFIXTURE_H
#define KORDANE_TESTS_JOURNEYFIXTURE_H

#include "widgets/ScriptedDialogs.h"
#include "core/SimSingleApp.h"

#include <QPoint>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

class DeviceSkin;
class QWebView;
class TorvalineControlPanel;

// The program as a user meets it: the real control panel and phone, built as
// start-up builds them on the settings and skins of the build's program
// folder, with every dialog answered by a script. A test starts it, opens
// apps the way a user does, waits for the phone's page and reads what the
// page sees, and presses the skin's keys and points of the page.
class JourneyFixture
{
public:
    JourneyFixture();
    ~JourneyFixture();
    JourneyFixture(const JourneyFixture &) = delete;
    JourneyFixture &operator=(const JourneyFixture &) = delete;

    // Starts the program with these command-line arguments (the program's
    // name left out) and shows it; false when start-up failed. The debug
    // servers take free ports unless the arguments name them.
    bool start(const QStringList &arguments = {});
    // Runs the program's way of handing a later instance's command line to
    // the running one: the record arrives from the event loop.
    void handOver(const QStringList &arguments);
    // The user comes back to the program from another one (an editor, say).
    void returnToProgram();

    TorvalineControlPanel *panel() const { return m_panel.get(); }
    ScriptedDialogs &dialogs() { return m_dialogs; }
    // The last message box the program showed; an empty request when none.
    DialogRequest lastMessageBox() const;

    // Opens the app at path through the open dialog (Ctrl+F3) and waits for its page.
    bool openApp(const QString &path, int timeout = 10000);
    // A key press as the user types it while the program has the focus.
    void pressShortcut(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // Makes the phone the active window, as a click on it does.
    bool activatePhone();

    // Marks the page shown now, so that waitForPage() waits for another one.
    void markPage();
    // Waits until a page that was not marked has finished loading.
    bool waitForPage(int timeout = 10000);

    // The view in the phone screen and the skin around it; null while none is shown.
    QWebView *pageView() const;
    DeviceSkin *skin() const;
    // Runs script in the shown page; an invalid value when no page is shown.
    QVariant evaluate(const QString &script) const;

    // Clicks the skin's key area by its name in the skin file, or by key code.
    bool clickKey(const QString &name);
    bool clickKey(int keyCode);
    // Clicks the point of the page (document coordinates) where the phone screen shows it.
    bool clickPage(const QPoint &pagePoint);

private:
    bool clickKeyArea(int index);

    ScriptedDialogs m_dialogs;
    std::unique_ptr<TorvalineControlPanel> m_panel;
};

// A journey test's main: the program's own application object, made as
// start-up makes it, so the panel hears activation and later instances.
#define JOURNEY_MAIN(TestObject)                                                                                       \
    int main(int argc, char *argv[])                                                                                   \
    {                                                                                                                  \
        SimSingleApp app(QStringLiteral("Kordane"), argc, argv);                                                       \
        TestObject test;                                                                                               \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        return QTest::qExec(&test, argc, argv);                                                                        \
    }

#endif
