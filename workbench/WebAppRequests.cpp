#include "workbench/WebAppRequests.h"

#include "core/Diagnostics.h"
#include "core/DialogService.h"
#include "core/Log.h"
#include "core/SettingsValue.h"
#include "core/StartupParameters.h"
#include "core/TorvalineDeviceEngine.h"
#include "engine/debugger/DebugAgent.h"
#include "phone/PhoneChrome.h"
#include "phone/PhoneUi.h"
#include "runtime/BrinWidgetManager.h"
#include "workbench/AppChangeWatcher.h"
#include "workbench/MessageBoxRaiser.h"
#include "workbench/ModalDialogCheck.h"
#include "workbench/PausedPageGate.h"
#include "workbench/RemoteDebugCoordinator.h"
#include "workbench/WebAppRequestsHost.h"

#include <QApplication>
#include <QFileInfo>
#include <QUrl>
#include <QWidget>

namespace {

const char *const kTag = "WebAppRequests";
const char *const kDialogTag = "TorvalineControlPanel DialogName";
const char *const kActionsTag = "TorvalineControlPanel ";

const QString kLastAccessedPathKey = QStringLiteral("lastaccessedpath");

} // namespace

WebAppRequests::WebAppRequests(QWidget *owner, BrinWidgetManager *manager, MessageBoxRaiser &boxes,
                               std::function<QWidget *()> phoneWindow)
    : m_owner(owner)
    , m_manager(manager)
    , m_boxes(boxes)
    , m_phoneWindow(std::move(phoneWindow))
{
}

void WebAppRequests::setPanel(WebAppRequestsHost *host, PhoneChrome *phone, AppChangeWatcher *changes)
{
    m_host = host;
    m_phone = phone;
    m_changes = changes;
}

// open

void WebAppRequests::openDialog()
{
    m_manager->setFeatureDeclared(true);
    const QVariant stored = settingsValue(kLastAccessedPathKey);
    if (stored.isValid())
        m_lastFolder = stored.toString();
    else
        setSettingsValue(kLastAccessedPathKey, QString());
    open(DialogService::getOpenFileName(m_owner, tr("Open Web App"), m_lastFolder,
                                        tr("Orvel Web App Files (*.xml *.wgt)")));
}

bool WebAppRequests::open(const QString &configPath)
{
    return submit("Opening a web app", [this, configPath] {
        return opening([this, configPath] {
            const QString refusal = dialogRefusal();
            if (!refusal.isEmpty())
                return refused(refusal);
            // A cancelled dialog asks for nothing.
            if (configPath.isNull())
                return done();
            setSettingsValue(kLastAccessedPathKey, QFileInfo(configPath).absolutePath());
            m_manager->setDefaultPageOpened(false);
            const bool ok = m_manager->open(configPath, false);
            if (ok) {
                m_host->controlPanelButtonsDisplayDisable(false);
                // The phone window may have closed when no start page could be shown.
                m_phoneWindow()->show();
            }
            return opened(ok);
        });
    });
}

// preview

bool WebAppRequests::preview(const QString &configPath, const QString &serverUrl)
{
    return submit("Opening a web app from its address", [this, configPath, serverUrl] {
        return opening([this, configPath, serverUrl] {
            const QString refusal = dialogRefusal();
            if (!refusal.isEmpty())
                return refused(refusal);
            // An address the phone refuses leaves the running app as it is.
            if (!m_manager->isDefaultPageOpened() && BrinWidgetManager::pathRefusal(serverUrl).isEmpty()) {
                m_host->closeInspectorWindow();
                m_host->resetToolbar(true);
                m_manager->closeCurrentWidget();
            }
            m_manager->setVeskApp(true);
            m_manager->setDefaultPageOpened(false);
            m_manager->setLaunchPath(configPath);
            const bool ok = m_manager->open(serverUrl, false);
            if (ok) {
                m_host->raiseWindows();
                WriteLog(4, kActionsTag, "openWebAppURL  activatePhoneChrome \n");
            }
            return opened(ok);
        });
    });
}

// hand-over

namespace {

QString debugSessionText()
{
    return WebAppRequests::tr("Unable to open a new web app while a debug session is in progress. "
                              "Please terminate debugging and try again.");
}

} // namespace

void WebAppRequests::handOver(const QString &message, Answer answer)
{
    submit(
        "A later instance's request",
        [this, message] {
            const Outcome outcome = opening([this, message] { return applyLaterInstance(message); });
            // Changes reported while the app opened belong to the app that is gone.
            if (outcome.kind == Outcome::Done)
                m_changes->forgetChanges();
            return outcome;
        },
        std::move(answer));
}

QString WebAppRequests::handOverRefusal(const QString &message) const
{
    StartupParameters record;
    if (!parseStartupParameters(message, record))
        return tr("The request cannot be read.");
    const QString dialog = dialogRefusal();
    if (!dialog.isEmpty())
        return dialog;
    if (m_host->isDebuggerConnected())
        return debugSessionText();
    // What the record opens: its URL over the start page or with its path, else its path.
    const bool opens = !record.webAppPath.isEmpty() || record.cloudPreview;
    const QString name = record.url.isEmpty() ? record.webAppPath : record.url;
    return opens ? BrinWidgetManager::pathRefusal(name) : QString();
}

WebAppRequests::Outcome WebAppRequests::applyLaterInstance(const QString &message)
{
    const QString refusal = dialogRefusal();
    if (!refusal.isEmpty())
        return refused(refusal);
    qCDebug(lcWorkbench) << "Message from a later instance:" << message;
    if (m_host->isDebuggerConnected())
        return refused(debugSessionText());

    // Any local process of this user can write to the socket: a text that
    // is not a start-up record leaves the current one as it is.
    auto received = std::make_unique<StartupParameters>();
    if (!parseStartupParameters(message, *received)) {
        WriteLog(1, "TorvalineControlPanel", "Ignored a start-up record that cannot be read: %s\n", message);
        return refused(tr("The request cannot be read."));
    }
    m_host->setStartupRecord(std::move(received));
    m_host->bringToFront();
    return applyStartupRecord();
}

bool WebAppRequests::startUp()
{
    return submit("The command line's request", [this] { return applyStartupRecord(); });
}

WebAppRequests::Outcome WebAppRequests::applyStartupRecord()
{
    // A copy: what this opens may bring the next record.
    const StartupParameters record = m_host->startupRecord();
    if (record.refresh) {
        if (m_phoneWindow()->isVisible() && !m_manager->isDefaultPageOpened())
            reload();
        WriteLog(4, kActionsTag, "doActivateConsoleActions refresh;\n");
    }

    bool ok = true;
    if (record.cloudPreview && m_manager->isDefaultPageOpened()) {
        m_manager->setVeskApp(true);
        m_manager->setDefaultPageOpened(false);
        m_manager->setLaunchPath(record.webAppPath);
        WriteLog(4, kActionsTag, "doActivateConsoleActions isDefaultPage;\n");
        ok = m_manager->open(record.url, false);
    } else if (!record.webAppPath.isEmpty()) {
        const QString fileName = record.url.isEmpty() ? record.webAppPath : record.url;
        WriteLog(4, kActionsTag, "doActivateConsoleActions filename= %s;\n", fileName);
        if (record.cloudPreview) {
            const bool local = !record.url.startsWith(QLatin1String("http://"), Qt::CaseInsensitive);
            m_manager->setLocalWebApp(local);
            if (!local)
                m_manager->setLaunchPath(record.webAppPath);
            m_manager->setVeskApp(true);
        }
        m_manager->setDefaultPageOpened(false);
        ok = m_manager->open(fileName, false);
        if (ok) {
            m_host->closeInspectorWindow();
            m_lastFolder = QFileInfo(fileName).absolutePath();
            m_host->controlPanelButtonsDisplayDisable(false);
            WriteLog(4, kActionsTag, "doActivateConsoleActions open(fileName) ; \n");
        }
    } else {
        m_manager->setLaunchPath(QString());
        m_host->startupRecord().fromCommandLine = false;
        WriteLog(4, kActionsTag, "doActivateConsoleActions else;\n");
    }
    if (!ok) {
        WriteLog(4, kActionsTag, "doActivateConsoleActions !m_manager->open(fileName) ; \n");
        return opened(false);
    }

    if (record.debug) {
        m_host->showInspectorWithApp();
    } else if (record.idePort > 0) {
        m_host->initMerrowSimChannel();
        WriteLog(4, kActionsTag, "doActivateConsoleActions initMerrowSimChannel merrowport >0; \n");
    } else {
        WriteLog(4, kActionsTag, "doActivateConsoleActions merrowport <=0; \n");
    }
    return done();
}

// reload

bool WebAppRequests::reload()
{
    return submit("Reload", [this] {
        if (m_manager->isVeskApp())
            m_reloading = true;
        // The phone shows an installed copy: after an edit the copy is
        // renewed, and a plain reload would show the stale one.
        if (!m_manager->isDefaultPageOpened() && !m_manager->bringInstallUpToDate()) {
            WriteLog(4, kActionsTag, "reload: the app changed, opened again from its folder\n");
            const bool ok = m_manager->open(m_manager->manifestPath(), true);
            if (ok)
                m_changes->forgetChanges();
            else
                m_reloading = false;
            return opened(ok);
        }
        // The changes the watcher saw are shown now.
        m_changes->forgetChanges();
        // The pages' network manager keeps its connections: the views answer
        // its TLS errors, after a reload as before it.
        m_phone->reload(true);
        return done();
    });
}

// reopen after changes

bool WebAppRequests::reopenAfterChanges(const char *what, const QString &manifest, bool keepLanguage,
                                        bool newManifest)
{
    return submit(what, [this, manifest, keepLanguage, newManifest] {
        WriteLog(4, kActionsTag, "reopen: %s\n", manifest);
        if (newManifest) {
            m_manager->setDefaultPageOpened(false);
            m_manager->setFeatureDeclared(true);
        }
        const bool ok = m_manager->open(manifest, keepLanguage);
        // The changes the watcher saw are shown now.
        if (ok)
            m_changes->forgetChanges();
        return opened(ok);
    });
}

// device change

bool WebAppRequests::changeDevice()
{
    return submit("Changing the device", [this] {
        // The page hears that it goes before the phone is rebuilt under it.
        m_phone->executeWindowOnUnload();
        QString problem;
        switch (m_phone->applyDeviceChange(&problem)) {
        case PhoneChrome::DeviceChange::Rebuilt:
            return done();
        case PhoneChrome::DeviceChange::ReopenApp: {
            // A local web app picks its localized start file when it opens.
            const bool ok = m_manager->open(m_manager->manifestPath(), true);
            if (ok)
                m_changes->forgetChanges();
            return opened(ok);
        }
        case PhoneChrome::DeviceChange::Failed:
            break;
        }
        return failed(tr("The phone cannot be shown as this device."), problem);
    });
}

// close

bool WebAppRequests::close(const char *what, bool appGone)
{
    return submit(what, [this, appGone] {
        if (m_phone->closeWebApp())
            return done();
        if (!appGone)
            return opened(false);
        // Nothing is left to show.
        m_host->closePhone();
        return done();
    });
}

void WebAppRequests::reportFailureAndClose(int activationDelay)
{
    m_boxes.expect(activationDelay);
    DialogService::warningWithDetail(m_phoneWindow(), tr("Error"), m_manager->openFailureText(),
                                     m_manager->openFailureDetail());
    m_boxes.done();
    m_host->closePhone();
}

bool WebAppRequests::holdWindowClose(const char *what, QWidget *window)
{
    QPointer<QWidget> target(window);
    return m_gate && m_gate->holdWhilePaused(what, [target] {
               if (target)
                   target->close();
           });
}

// debugger launch

void WebAppRequests::launchDebugger(const QString &urlText)
{
    const QUrl url(urlText);
    qCDebug(lcWorkbench) << "TorvalineControlPanel::launchTab" << urlText;
    qCDebug(lcWorkbench) << "Web App path" << url.toLocalFile() << url.path();
    submit("Launching a debugger's tab", [this, url, urlText] {
        if (!dialogRefusal().isEmpty())
            return refused(tr("Unable to start debugging, the current application has an open "
                              "dialog. Please close the dialog and try again."));
        // Remote mode waits for the attach that follows.
        m_host->closeInspectorWindow();
        bool ok = true;
        if (url.scheme() == QLatin1String("file") || url.scheme() == QLatin1String("widget")) {
            m_manager->setDefaultPageOpened(false);
            // Only "file:" URLs name a local file; a "widget:" URL carries the path.
            ok = m_manager->open(url.isLocalFile() ? url.toLocalFile() : url.path(), false);
        }
        if (m_agent)
            m_agent->tabLaunched(RemoteDebugCoordinator::TabId, urlText);
        return opened(ok);
    });
}

// The road

WebAppRequests::Outcome WebAppRequests::opening(const std::function<Outcome()> &steps)
{
    m_opening = true;
    const Outcome outcome = steps();
    m_opening = false;
    return outcome;
}

QString WebAppRequests::dialogRefusal()
{
    if (!hasOpenDialog())
        return QString();
    const QWidget *modal = QApplication::activeModalWidget();
    WriteLog(4, kDialogTag, "%s\n",
             modal ? QString::fromLatin1(modal->metaObject()->className()) : QStringLiteral("a question on the phone"));
    return tr("Unable to open a new web app while the current web app has an open dialog. "
              "Please close the dialog and try again.");
}

WebAppRequests::Outcome WebAppRequests::opened(bool opened) const
{
    return opened ? done() : Outcome{Outcome::Failed, m_manager->openFailureDetail(), QString()};
}

int WebAppRequests::heldCount() const
{
    return m_gate ? m_gate->heldCount() : 0;
}

bool WebAppRequests::submit(const char *what, Steps steps, Answer answer)
{
    Request request{what, std::move(steps), std::move(answer)};
    if (m_running) {
        WriteLog(4, kTag, "%s waits for the request that runs\n", what);
        m_waiting.enqueue(std::move(request));
        return true;
    }
    m_running = true;
    const bool ok = runNow(request);
    // A waiting request may bring another: it waits behind the rest.
    while (!m_waiting.isEmpty())
        runNow(m_waiting.dequeue());
    m_running = false;
    return ok;
}

bool WebAppRequests::runNow(const Request &request)
{
    // The debugged page stands in a nested event loop inside its scripts:
    // whatever would replace it waits until it runs again.
    if (m_gate && m_gate->holdWhilePaused(request.what, [this, request] {
            submit(request.what, request.steps, request.answer);
        }))
        return true;

    WriteLog(4, kTag, "%s\n", request.what);
    const WebAppManager::State before = m_manager->state();
    const Outcome outcome = request.steps();
    if (outcome.kind != Outcome::Done) {
        // The current app stays what it was, with the device settings it had.
        m_manager->restoreState(before);
        TorvalineDeviceEngine::instance()->updateSettingsTable();
        m_manager->restoreState(before);
        WriteLog(1, kTag, "%s %s: %s\n", request.what,
                 outcome.kind == Outcome::Refused ? "refused" : "failed", outcome.reason);
    }
    // Told first: a requester in another process must not wait on a box.
    if (request.answer)
        request.answer(outcome);
    // A refusal is told once, to whoever asked: a box here would refuse the
    // next request for an open dialog.
    if (!request.answer || outcome.kind != Outcome::Refused)
        report(outcome);
    return outcome.kind == Outcome::Done;
}

void WebAppRequests::report(const Outcome &outcome)
{
    switch (outcome.kind) {
    case Outcome::Done:
        return;
    case Outcome::Refused:
        // One refusal at a time: a request refused while its box is up is only logged.
        if (m_refusalShown)
            return;
        m_refusalShown = true;
        DialogService::warning(m_owner, QString(), outcome.reason);
        m_refusalShown = false;
        return;
    case Outcome::Failed:
        m_boxes.expect(MessageBoxRaiser::AfterOpenMs);
        DialogService::warningWithDetail(m_phoneWindow(), tr("Error"),
                                         outcome.text.isEmpty() ? m_manager->openFailureText() : outcome.text,
                                         outcome.reason);
        m_boxes.done();
        return;
    }
}
