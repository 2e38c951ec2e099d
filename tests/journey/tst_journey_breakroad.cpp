#include "tests/journey/JourneyFixture.h"
#include "tests/journey/JourneyIde.h"
#include "tests/journey/PhoneJourney.h"

#include "device/TorvalineDeviceUi.h"
#include "phone/PhoneChrome.h"
#include "phone/PhoneUi.h"
#include "runtime/BrinWidgetManager.h"
#include "views/OptionsWindow.h"
#include "workbench/ParentInspector.h"
#include "workbench/TorvalineControlPanel.h"
#include "workbench/TorvalineSettings.h"
#include "workbench/WebInspector.h"

#include <QComboBox>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QWebFrame>
#include <QWebPage>
#include <QWebView>
#include <QtTest>

#include <functional>
#include <memory>

using namespace PhoneJourney;

namespace {

const int kWaitMs = 20000;

// A page whose script stops at the debugger when asked to, and says so once
// it runs on.
QByteArray breakingPage(const QByteArray &name)
{
    return "<html><head><title>" + name + "</title></head><body>" + name
           + "<script>\nwindow.breakNow = function () { debugger; window.afterBreak = true; };\n</script>"
             "</body></html>\n";
}

QByteArray ideMessage(const QJsonObject &message)
{
    return QJsonDocument(message).toJson(QJsonDocument::Compact) + '\n';
}

QByteArray previewMessage(const QString &config)
{
    return ideMessage({{QStringLiteral("type"), QStringLiteral("SimCoreMessage")},
                       {QStringLiteral("id"), 2},
                       {QStringLiteral("method"), QStringLiteral("LocalPreviewWebApp")},
                       {QStringLiteral("params"), QJsonObject{{QStringLiteral("config"), config}}}});
}

const QByteArray kIdeReload = R"({"type":"SimCoreMessage","id":1,"method":"reload","params":{}})" "\n";
const QByteArray kFilesModified =
    R"({"type":"ResourceMonitor","method":"GetUpdatedFiles","params":{"status":"FilesModified","package":"app"}})" "\n";

// What the user sees once a request has run: another app, the same app
// loaded again, or the start page.
enum class Shown { OtherApp, SameAppAgain, StartPage, PhoneClosed };

} // namespace

// The app's page stands at a `debugger;` statement in the inspector window
// (Ctrl+I) while a request comes from each of its sources. The request
// waits: the program lives and the page stays as it is; once the user
// resumes in the inspector, the request runs and the requested app is
// shown. One program serves every source; closing the control panel comes
// last, and lets the page go by itself.
class tst_JourneyBreakRoad : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void requestWaitsForTheResume_data();
    void requestWaitsForTheResume();
    void closingThePanelLetsThePageGo();

private:
    // Stops the shown app's page at its break in the inspector window, runs
    // `request` there, checks that it waits and resumes; the problems seen,
    // empty when none.
    // `userResumes` false: the request itself lets the page go.
    QString requestAtBreak(const std::function<void()> &request, bool userResumes = true);
    bool showFirstAppWithInspector();
    ParentInspector *inspector() const { return m_program.panel()->inspectorWindow(); }
    QWebPage *frontend() const;
    bool frontendPaused() const;
    QString shownConfig() const { return BrinWidgetManager::instance()->manifestPath(); }

    QTemporaryDir m_folder;
    QString m_first;
    QString m_other;
    JourneyFixture m_program;
    quint16 m_idePort = 0;
    Ide m_ide;
    std::unique_ptr<QProcess> m_later;
};

void tst_JourneyBreakRoad::initTestCase()
{
    QVERIFY(m_folder.isValid());
    m_first = writePlatformApp(m_folder.filePath(QStringLiteral("app")), "First", "1.0", breakingPage("first"));
    m_other = writePlatformApp(m_folder.filePath(QStringLiteral("other")), "Other", "1.0", breakingPage("other"));
    QVERIFY(!m_first.isEmpty() && !m_other.isEmpty());
    m_idePort = Ide::freePort();
    QVERIFY(m_ide.listen(m_idePort));
    QVERIFY(m_program.start({QStringLiteral("-f"), m_first, QStringLiteral("-port"), QString::number(m_idePort)}));
    QVERIFY(m_program.waitForPage());
    QVERIFY(m_ide.simulatorConnected());
    // The IDE's changed files reload without asking, as a remembered answer does.
    TorvalineSettings::instance()->setReloadOption(false);
    TorvalineSettings::instance()->setReloadStatus(true);
}

QWebPage *tst_JourneyBreakRoad::frontend() const
{
    auto *view = inspector()->inspector()->findChild<QWebView *>();
    return view ? view->page() : nullptr;
}

bool tst_JourneyBreakRoad::frontendPaused() const
{
    QWebPage *page = frontend();
    return page
           && page->mainFrame()
                  ->evaluateJavaScript(QStringLiteral("!!(window.WebInspector && WebInspector.debuggerManager "
                                                      "&& WebInspector.debuggerManager.paused)"))
                  .toBool();
}

bool tst_JourneyBreakRoad::showFirstAppWithInspector()
{
    if (shownConfig() != m_first || !m_program.evaluate(QStringLiteral("typeof breakNow")).toString().contains(
                                        QLatin1String("function"))) {
        PhoneUi *phone = m_program.panel()->phoneChrome()->phoneUi();
        if (!phone->isVisible())
            phone->show();
        if (!m_program.openApp(m_first, kWaitMs))
            return false;
    }
    if (!inspector()->isVisible())
        m_program.pressShortcut(Qt::Key_I, Qt::ControlModifier);
    return QTest::qWaitFor(
        [this] {
            QWebPage *page = frontend();
            return inspector()->isVisible()
                   && inspector()->inspector()->page() == m_program.panel()->phoneChrome()->currentPage() && page
                   && page->mainFrame()
                          ->evaluateJavaScript(QStringLiteral("!!(window.WebInspector && WebInspector.debuggerManager)"))
                          .toBool();
        },
        kWaitMs);
}

QString tst_JourneyBreakRoad::requestAtBreak(const std::function<void()> &request, bool userResumes)
{
    QString problem;
    bool acted = false;
    TorvalineControlPanel *panel = m_program.panel();
    QTimer watch;
    watch.setInterval(10);
    // The break runs the engine's own event loop: the user acts from inside it.
    connect(&watch, &QTimer::timeout, this, [&] {
        if (acted || !frontendPaused())
            return;
        acted = true;
        watch.stop();
        QPointer<QWebPage> page = panel->phoneChrome()->currentPage();
        const QString config = shownConfig();
        request();
        if (!QTest::qWaitFor([&] { return panel->requests().heldCount() > 0; }, kWaitMs))
            problem += QStringLiteral("the request did not wait; ");
        if (!page || page != panel->phoneChrome()->currentPage() || shownConfig() != config)
            problem += QStringLiteral("the page went while it stood at the break; ");
        if (!userResumes)
            return;
        if (!frontendPaused())
            problem += QStringLiteral("the page ran on before the resume; ");
        // The user resumes in the inspector window.
        frontend()->mainFrame()->evaluateJavaScript(QStringLiteral("WebInspector.debuggerManager.resume()"));
    });
    watch.start();
    // The inspector may still be enabling its debugger: the page asks again.
    for (int attempt = 0; attempt < 50 && !acted; ++attempt) {
        m_program.evaluate(QStringLiteral("window.afterBreak = false; setTimeout(breakNow, 0)"));
        if (!QTest::qWaitFor(
                [&] { return acted || m_program.evaluate(QStringLiteral("window.afterBreak")).toBool(); }, kWaitMs))
            break;
    }
    if (!acted)
        return QStringLiteral("the page never stopped at its break");
    return problem;
}

void tst_JourneyBreakRoad::requestWaitsForTheResume_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<int>("shown");

    QTest::newRow("open dialog") << "open dialog" << int(Shown::OtherApp);
    QTest::newRow("later instance") << "later instance" << int(Shown::OtherApp);
    QTest::newRow("IDE preview") << "IDE preview" << int(Shown::OtherApp);
    QTest::newRow("IDE reload") << "IDE reload" << int(Shown::SameAppAgain);
    QTest::newRow("IDE FilesModified") << "IDE FilesModified" << int(Shown::SameAppAgain);
    QTest::newRow("watcher's prompt") << "watcher's prompt" << int(Shown::SameAppAgain);
    QTest::newRow("Reload button") << "Reload button" << int(Shown::SameAppAgain);
    QTest::newRow("F5") << "F5" << int(Shown::SameAppAgain);
    QTest::newRow("Ctrl+R") << "Ctrl+R" << int(Shown::SameAppAgain);
    QTest::newRow("inspector's reload") << "inspector's reload" << int(Shown::SameAppAgain);
    QTest::newRow("phone's Close") << "phone's Close" << int(Shown::StartPage);
    QTest::newRow("app's Exit") << "app's Exit" << int(Shown::StartPage);
    QTest::newRow("language change") << "language change" << int(Shown::SameAppAgain);
    QTest::newRow("device change") << "device change" << int(Shown::SameAppAgain);
    QTest::newRow("closing the phone") << "closing the phone" << int(Shown::PhoneClosed);
}

void tst_JourneyBreakRoad::requestWaitsForTheResume()
{
    QFETCH(QString, source);
    QFETCH(int, shown);

    QVERIFY(showFirstAppWithInspector());
    TorvalineControlPanel *panel = m_program.panel();
    PhoneUi *phone = panel->phoneChrome()->phoneUi();
    const QString skinBefore = skinName(m_program);
    m_program.markPage();

    // What the user does while the page stands at its break.
    std::function<void()> request;
    if (source == QLatin1String("open dialog")) {
        request = [this] {
            m_program.dialogs().pushFiles({m_other});
            m_program.pressShortcut(Qt::Key_F3, Qt::ControlModifier);
        };
    } else if (source == QLatin1String("later instance")) {
        request = [this] {
            m_later = std::make_unique<QProcess>();
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("KORDANE_HEADLESS_DIALOGS"), QStringLiteral("1"));
            m_later->setProcessEnvironment(env);
            m_later->start(qEnvironmentVariable("KORDANE_PROGRAM_DIR") + QStringLiteral("/kordane"),
                           {QStringLiteral("-f"), m_other});
        };
    } else if (source == QLatin1String("IDE preview")) {
        request = [this] { m_ide.send(previewMessage(m_other)); };
    } else if (source == QLatin1String("IDE reload")) {
        request = [this] { m_ide.send(kIdeReload); };
    } else if (source == QLatin1String("IDE FilesModified")) {
        request = [this] { m_ide.send(kFilesModified); };
    } else if (source == QLatin1String("watcher's prompt")) {
        request = [this, panel] {
            QFile index(QFileInfo(m_first).absolutePath() + QStringLiteral("/index.html"));
            if (index.open(QIODevice::WriteOnly))
                index.write(breakingPage("first"));
            index.close();
            if (!QTest::qWaitFor([panel] { return panel->dirtyFlags() != 0; }, kWaitMs))
                return;
            // What the panel does when the user comes back to it without an IDE.
            m_program.dialogs().pushButton(QMessageBox::Ok);
            panel->displayPopupMessageBoxWhenDirtyAndNoPreviewing();
        };
    } else if (source == QLatin1String("Reload button")) {
        request = [panel] { QTest::mouseClick(panel->refreshButton, Qt::LeftButton); };
    } else if (source == QLatin1String("F5") || source == QLatin1String("Ctrl+R")) {
        const bool f5 = source == QLatin1String("F5");
        request = [this, f5] {
            m_program.activatePhone();
            m_program.pressShortcut(f5 ? Qt::Key_F5 : Qt::Key_R, f5 ? Qt::NoModifier : Qt::ControlModifier);
        };
    } else if (source == QLatin1String("inspector's reload")) {
        request = [this] { inspector()->inspector()->close(); };
    } else if (source == QLatin1String("device change") || source == QLatin1String("language change")) {
        const bool language = source == QLatin1String("language change");
        request = [this, language] {
            TorvalineDeviceUi *form = openDeviceForm(m_program);
            if (!form)
                return;
            if (language) {
                QComboBox *languages = form->settings_language_combo;
                languages->setCurrentIndex(languages->currentIndex() == 0 ? 1 : 0);
            } else {
                form->m_deviceCombo->setCurrentText(QStringLiteral("Non touch"));
                form->settings_resolution_combo->setCurrentText(QStringLiteral("320x240"));
            }
            m_program.dialogs().pushButton(QMessageBox::Ok);
            form->settings_apply_btn->click();
            form->close();
        };
    } else if (source == QLatin1String("phone's Close")) {
        request = [this] { m_program.clickKey(QStringLiteral("RightSoft")); };
    } else if (source == QLatin1String("app's Exit")) {
        request = [this] {
            auto *button = m_program.pageView()->findChild<QPushButton *>(QStringLiteral("m_touchOptionButton"));
            if (!button)
                return;
            QTest::mouseClick(button, Qt::LeftButton);
            auto *options = m_program.pageView()->findChild<OptionsWindow *>();
            if (options && QTest::qWaitFor([options] { return options->isVisible(); }, kWaitMs)) {
                if (auto *exit = options->findChild<QPushButton *>(QStringLiteral("exitButton")))
                    exit->click();
            }
        };
    } else if (source == QLatin1String("closing the phone")) {
        request = [phone] { phone->close(); };
    }
    QVERIFY(request);

    const QString problem = requestAtBreak(request);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));

    // The page ran on; the request then ran, and shows what was asked for.
    switch (Shown(shown)) {
    case Shown::OtherApp:
        QVERIFY(m_program.waitForPage(kWaitMs));
        QTRY_COMPARE_WITH_TIMEOUT(pageTitle(m_program), QStringLiteral("other"), kWaitMs);
        QCOMPARE(shownConfig(), m_other);
        break;
    case Shown::SameAppAgain:
        QVERIFY(m_program.waitForPage(kWaitMs));
        QCOMPARE(pageTitle(m_program), QStringLiteral("first"));
        QVERIFY(!m_program.evaluate(QStringLiteral("window.afterBreak")).toBool());
        break;
    case Shown::StartPage:
        QTRY_VERIFY_WITH_TIMEOUT(BrinWidgetManager::instance()->isDefaultPageOpened(), kWaitMs);
        break;
    case Shown::PhoneClosed:
        QTRY_VERIFY_WITH_TIMEOUT(!phone->isVisible(), kWaitMs);
        break;
    }
    if (source == QLatin1String("device change"))
        QVERIFY(skinName(m_program) != skinBefore);
    if (const std::unique_ptr<QProcess> later = std::move(m_later)) {
        QVERIFY(later->state() == QProcess::NotRunning || later->waitForFinished(kWaitMs));
        QCOMPARE(later->exitStatus(), QProcess::NormalExit);
        QCOMPARE(later->exitCode(), 0);
    }
    QCOMPARE(panel->requests().heldCount(), 0);
}

void tst_JourneyBreakRoad::closingThePanelLetsThePageGo()
{
    QVERIFY(showFirstAppWithInspector());
    TorvalineControlPanel *panel = m_program.panel();
    const QString problem = requestAtBreak([panel] { panel->close(); }, false);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    // The panel let the page go: it ran on, and the panel closed after it.
    QTRY_VERIFY_WITH_TIMEOUT(!panel->isVisible(), kWaitMs);
    QVERIFY(m_program.evaluate(QStringLiteral("window.afterBreak")).toBool());
}

JOURNEY_MAIN(tst_JourneyBreakRoad)
#include "tst_journey_breakroad.moc"
