#include "tests/journey/JourneyFixture.h"

#include "core/Platform.h"
#include "core/StartupParameters.h"
#include "device/DeviceSkin.h"
#include "phone/PhoneChrome.h"
#include "phone/PhoneUi.h"
#include "device/TorvalineDeviceUi.h"
#include "runtime/BrinWidgetManager.h"
#include "workbench/TorvalineControlPanel.h"

#include <QApplication>
#include <QTimer>
#include <QWebFrame>
#include <QWebView>
#include <QtTest>

namespace {

// A property of the page's window that only a marked page has.
const char kMarkScript[] = "window.journeyMarked = true";
// The view's empty first document is complete too, but has no address.
const char kNewPageLoadedScript[] = "window.journeyMarked === undefined && document.readyState === 'complete'"
                                    " && location.href !== '' && location.href !== 'about:blank'";

StartupParameters *startupRecord(const QStringList &arguments)
{
    auto *record = new StartupParameters;
    QString error;
    if (!arguments.isEmpty() && !applyCommandLine(QStringList{QStringLiteral("kordane")} + arguments, *record, error))
        qWarning() << "Command line refused:" << error;
    // Tests run side by side: each takes free ports unless it asks for some.
    if (!arguments.contains(QStringLiteral("-port")))
        record->httpPort = 0;
    record->chromePort = 0;
    return record;
}

} // namespace

JourneyFixture::JourneyFixture()
{
    Platform::setProgramFolder(qEnvironmentVariable("KORDANE_PROGRAM_DIR"));
    TorvalineDeviceUi::registerWithEngine();
}

JourneyFixture::~JourneyFixture()
{
    if (auto *app = qobject_cast<SimSingleApp *>(qApp)) {
        app->setMessageCheck({});
        app->setMessageHandler({});
    }
    m_panel.reset();
    // The web-app manager outlives the panel; the next program starts on a
    // manager with no app, as a new process does.
    BrinWidgetManager *manager = BrinWidgetManager::instance();
    manager->setManifestPath(QString());
    manager->setDefaultPageOpened(true);
    // A panel that fails or closes asks the application to quit; with no
    // loop running, that request would end the next test's modal loops at
    // once. A turn of the application's own loop takes it. Its end must not
    // announce the application's quit: the engine's timers stop for good then,
    // and the next program's pages would stand still.
    const QSignalBlocker quietEnd(qApp);
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
}

bool JourneyFixture::start(const QStringList &arguments)
{
    m_panel = std::make_unique<TorvalineControlPanel>(startupRecord(arguments));
    if (!m_panel->isConstructed())
        return false;
    // The connections start-up makes, when the test runs on the program's
    // application object: it is the running instance that a later process
    // of the program hands its request to.
    if (auto *app = qobject_cast<SimSingleApp *>(qApp)) {
        app->isRunning();
        app->setActivationWindow(m_panel.get(), true);
        TorvalineControlPanel *panel = m_panel.get();
        app->setMessageCheck([panel](const QString &message) { return panel->laterInstanceRefusal(message); });
        app->setMessageHandler(
            [panel](const QString &message, LocalPeer::Answer answer) { panel->messageReceived(message, answer); });
        QObject::connect(app, &SimSingleApp::applicationActivateEvent, m_panel.get(),
                         &TorvalineControlPanel::onActivateControlPanel);
    }
    m_panel->show();
    return true;
}

void JourneyFixture::handOver(const QStringList &arguments)
{
    std::unique_ptr<StartupParameters> record(startupRecord(arguments));
    const QString message = serializeStartupParameters(*record);
    auto *app = qobject_cast<SimSingleApp *>(qApp);
    QMetaObject::invokeMethod(
        m_panel.get(),
        [app, panel = m_panel.get(), message] {
            // The window comes forward as it does for a real hand-over.
            if (app)
                emit app->messageReceived(message);
            panel->requests().handOver(message);
        },
        Qt::QueuedConnection);
}

void JourneyFixture::returnToProgram()
{
    QEvent activation(QEvent::ApplicationActivate);
    QCoreApplication::sendEvent(qApp, &activation);
}

DialogRequest JourneyFixture::lastMessageBox() const
{
    const QList<DialogRequest> &requests = m_dialogs.requests();
    for (auto it = requests.crbegin(); it != requests.crend(); ++it) {
        if (it->kind == DialogRequest::Message)
            return *it;
    }
    return DialogRequest();
}

bool JourneyFixture::openApp(const QString &path, int timeout)
{
    markPage();
    m_dialogs.pushFiles({path});
    pressShortcut(Qt::Key_F3, Qt::ControlModifier);
    return waitForPage(timeout);
}

void JourneyFixture::pressShortcut(int key, Qt::KeyboardModifiers modifiers)
{
    QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : m_panel.get();
    QTest::keyClick(target, Qt::Key(key), modifiers);
}

bool JourneyFixture::activatePhone()
{
    QWidget *phone = m_panel->phoneChrome()->phoneUi();
    if (!phone)
        return false;
    QApplication::setActiveWindow(phone->window());
    return QTest::qWaitForWindowActive(phone->window());
}

void JourneyFixture::markPage()
{
    evaluate(QString::fromLatin1(kMarkScript));
}

bool JourneyFixture::waitForPage(int timeout)
{
    return QTest::qWaitFor(
        [this] {
            return evaluate(QString::fromLatin1(kNewPageLoadedScript)).toBool();
        },
        timeout);
}

DeviceSkin *JourneyFixture::skin() const
{
    const PhoneUi *phone = m_panel ? m_panel->phoneChrome()->phoneUi() : nullptr;
    return phone ? phone->deviceSkin() : nullptr;
}

QWebView *JourneyFixture::pageView() const
{
    const DeviceSkin *deviceSkin = skin();
    return deviceSkin ? qobject_cast<QWebView *>(deviceSkin->view()) : nullptr;
}

QVariant JourneyFixture::evaluate(const QString &script) const
{
    QWebView *view = pageView();
    return view ? view->page()->mainFrame()->evaluateJavaScript(script) : QVariant();
}

bool JourneyFixture::clickKey(const QString &name)
{
    const DeviceSkin *deviceSkin = skin();
    if (!deviceSkin)
        return false;
    const QVector<SkinKeyArea> &areas = deviceSkin->keyAreas();
    for (int i = 0; i < areas.size(); ++i) {
        if (areas.at(i).name == name)
            return clickKeyArea(i);
    }
    return false;
}

bool JourneyFixture::clickKey(int keyCode)
{
    const DeviceSkin *deviceSkin = skin();
    if (!deviceSkin)
        return false;
    const QVector<SkinKeyArea> &areas = deviceSkin->keyAreas();
    for (int i = 0; i < areas.size(); ++i) {
        if (areas.at(i).keyCode == keyCode)
            return clickKeyArea(i);
    }
    return false;
}

bool JourneyFixture::clickKeyArea(int index)
{
    DeviceSkin *deviceSkin = skin();
    const QRegion region = deviceSkin->keyRegion(index);
    if (region.isEmpty())
        return false;
    // The centre of a polygon's bounds may lie outside it; its first strip does not.
    const QPoint point = region.begin()->center();
    QTest::mousePress(deviceSkin, Qt::LeftButton, Qt::NoModifier, point);
    QTest::mouseRelease(deviceSkin, Qt::LeftButton, Qt::NoModifier, point);
    return true;
}

bool JourneyFixture::clickPage(const QPoint &pagePoint)
{
    QWebView *view = pageView();
    DeviceSkin *deviceSkin = skin();
    if (!view || !deviceSkin)
        return false;
    const QWebFrame *frame = view->page()->mainFrame();
    const QPoint viewPoint = (pagePoint - frame->scrollPosition()) * view->zoomFactor();
    if (!view->rect().contains(viewPoint))
        return false;
    // Whatever the phone screen shows on top of the page at that point takes the click.
    const QPoint skinPoint = view->mapTo(deviceSkin, viewPoint);
    QWidget *target = deviceSkin->childAt(skinPoint);
    if (!target)
        target = deviceSkin;
    const QPoint targetPoint = target->mapFrom(deviceSkin, skinPoint);
    QTest::mousePress(target, Qt::LeftButton, Qt::NoModifier, targetPoint);
    QTest::mouseRelease(target, Qt::LeftButton, Qt::NoModifier, targetPoint);
    return true;
}
