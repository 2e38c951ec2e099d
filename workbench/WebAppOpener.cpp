/*
 * Turns the panel's ways of asking for an app into steps handed to WebAppRequests::submit, which
 * runs one request at a time and may hold a request back. The steps check for open dialogs,
 * prepare the manager, call its open and return an Outcome, from which the requests object
 * restores state and tells the user. A later instance's text is first parsed into a start-up
 * record, which then decides what opens. The setOpening calls bracket the dialog, address and
 * later-instance steps, while the start page and the closing failure box bypass submit.
 */
#include "workbench/WebAppOpener.h"

#include "core/Diagnostics.h"
#include "core/DialogService.h"
#include "core/Log.h"
#include "core/SettingsValue.h"
#include "core/StartupParameters.h"
#include "runtime/BrinWidgetManager.h"
#include "workbench/AppChangeWatcher.h"
#include "workbench/MessageBoxRaiser.h"
#include "workbench/WebAppOpenerHost.h"

#include <QFileInfo>

namespace {

// The two tags differ only by a trailing space; merging them would change the tag on the action
// log lines.
const char *const kTag = "TorvalineControlPanel";
const char *const kActionsTag = "TorvalineControlPanel ";

const QString kLastAccessedPathKey = QStringLiteral("lastaccessedpath");

// A function, not a constant, so the text is translated when it is needed. The real attempt and
// the advance check share it and so give the same words.
QString debugSessionText()
{
    return WebAppOpener::tr("Unable to open a new web app while a debug session is in progress. "
                            "Please terminate debugging and try again.");
}

} // namespace

// Keeps references and plain pointers and owns none of them. Submitted steps capture this object,
// so it must outlive any request still waiting.
WebAppOpener::WebAppOpener(QWidget *owner, WebAppOpenerHost &host, BrinWidgetManager *manager,
                           WebAppRequests &requests, AppChangeWatcher &changes, MessageBoxRaiser &boxes)
    : m_owner(owner)
    , m_host(host)
    , m_manager(manager)
    , m_requests(requests)
    , m_changes(changes)
    , m_boxes(boxes)
{
}

void WebAppOpener::openDefaultPageOrClose()
{
    if (!m_manager->openDefaultPage())
        m_host.closePhone();
}

// The expect and done calls must enclose the box, and the phone window is the box's parent, so the
// phone closes last.
void WebAppOpener::reportFailureAndClose(int activationDelay)
{
    m_boxes.expect(activationDelay);
    DialogService::warningWithDetail(m_host.phoneWindow(), tr("Error"), m_manager->openFailureText(),
                                     m_manager->openFailureDetail());
    m_boxes.done();
    m_host.closePhone();
}

void WebAppOpener::openClicked()
{
    m_manager->setFeatureDeclared(true);
    // The stored folder wins over m_lastFolder, even one set by a start-up record. With nothing
    // stored, m_lastFolder stays and an empty entry is written.
    const QVariant stored = settingsValue(kLastAccessedPathKey);
    if (stored.isValid())
        m_lastFolder = stored.toString();
    else
        setSettingsValue(kLastAccessedPathKey, QString());
    const QString path = DialogService::getOpenFileName(m_owner, tr("Open Web App"), m_lastFolder,
                                                        tr("Orvel Web App Files (*.xml *.wgt)"));
    openWebAppChecked(path);
}

// True can also mean that the request is only waiting. The path is captured by value because the
// steps may run after this call has returned.
bool WebAppOpener::openWebAppChecked(const QString &configPath)
{
    return m_requests.submit("Opening a web app", [this, configPath] {
        m_host.setOpening(true);
        const WebAppRequests::Outcome outcome = openWebAppCheckedNow(configPath);
        // Every early return of the inner method comes back here, so a refusal or a cancelled
        // dialog also ends the opening state.
        m_host.setOpening(false);
        return outcome;
    });
}

WebAppRequests::Outcome WebAppOpener::openWebAppCheckedNow(const QString &configPath)
{
    // Checked when the steps run, not when they are submitted, since a dialog may have opened
    // during the wait.
    const QString refusal = WebAppRequests::dialogRefusal();
    if (!refusal.isEmpty())
        return WebAppRequests::refused(refusal);
    // A cancelled dialog asks for nothing.
    if (configPath.isNull())
        return WebAppRequests::done();
    // Saved before the open, so the folder is remembered even if the app fails:
    // "/apps/demo/config.xml" stores "/apps/demo".
    setSettingsValue(kLastAccessedPathKey, QFileInfo(configPath).absolutePath());
    m_manager->setDefaultPageOpened(false);
    const bool opened = m_manager->open(configPath, false);
    if (opened) {
        m_host.controlPanelButtonsDisplayDisable(false);
        // The phone window may have closed when no start page could be shown.
        m_host.phoneWindow()->show();
    }
    // False becomes a Failed outcome carrying the manager's failure detail; the requests object
    // then puts back the manager state it took before these steps.
    return m_requests.opened(opened);
}

bool WebAppOpener::openWebAppUrl(const QString &configPath, const QString &serverUrl)
{
    return m_requests.submit("Opening a web app from its address", [this, configPath, serverUrl] {
        m_host.setOpening(true);
        const WebAppRequests::Outcome outcome = openWebAppUrlNow(configPath, serverUrl);
        m_host.setOpening(false);
        return outcome;
    });
}

WebAppRequests::Outcome WebAppOpener::openWebAppUrlNow(const QString &configPath, const QString &serverUrl)
{
    const QString refusal = WebAppRequests::dialogRefusal();
    if (!refusal.isEmpty())
        return WebAppRequests::refused(refusal);
    // An address the phone refuses leaves the running app as it is.
    if (!m_manager->isDefaultPageOpened() && BrinWidgetManager::pathRefusal(serverUrl).isEmpty()) {
        m_host.closeInspectorWindow();
        m_host.resetToolbar(true);
        m_manager->closeCurrentWidget();
    }
    m_manager->setVeskApp(true);
    m_manager->setDefaultPageOpened(false);
    // The configuration path is only recorded as the launch path; what gets opened is the server
    // address.
    m_manager->setLaunchPath(configPath);
    const bool opened = m_manager->open(serverUrl, false);
    if (opened) {
        m_host.raiseWindows();
        WriteLog(4, kActionsTag, "openWebAppURL  activatePhoneChrome \n");
    }
    return m_requests.opened(opened);
}

// With an answer given, a refusal goes to it alone and shows no box, while a failure is answered
// first and then shown as well.
void WebAppOpener::messageReceived(const QString &message, WebAppRequests::Answer answer)
{
    m_requests.submit(
        "A later instance's request",
        [this, message] {
            m_host.setOpening(true);
            const WebAppRequests::Outcome outcome = applyLaterInstance(message);
            m_host.setOpening(false);
            // Changes reported while the app opened belong to the app that is gone.
            if (outcome.kind == WebAppRequests::Outcome::Done)
                m_changes.forgetChanges();
            return outcome;
        },
        std::move(answer));
}

WebAppRequests::Outcome WebAppOpener::applyLaterInstance(const QString &message)
{
    const QString refusal = WebAppRequests::dialogRefusal();
    if (!refusal.isEmpty())
        return WebAppRequests::refused(refusal);
    qCDebug(lcWorkbench) << "Message from a later instance:" << message;
    if (m_host.isDebuggerConnected())
        return WebAppRequests::refused(debugSessionText());

    // Any local process of this user can write to the socket: a text that
    // is not a start-up record leaves the current one as it is.
    auto received = std::make_unique<StartupParameters>();
    if (!parseStartupParameters(message, *received)) {
        WriteLog(1, kTag, "Ignored a start-up record that cannot be read: %s\n", message);
        return WebAppRequests::refused(tr("The request cannot be read."));
    }
    // Ownership passes to the host here, so doActivateConsoleActions reads the new record through
    // startupRecord(). All refusals must come before this step.
    m_host.setStartupRecord(std::move(received));
    m_host.bringToFront();
    return doActivateConsoleActions();
}

// A check in advance that changes nothing; an empty result means no objection now. The real
// attempt checks again, because a dialog or a debugger may appear in between, and the open itself
// can still fail.
QString WebAppOpener::laterInstanceRefusal(const QString &message) const
{
    StartupParameters record;
    if (!parseStartupParameters(message, record))
        return tr("The request cannot be read.");
    const QString dialog = WebAppRequests::dialogRefusal();
    if (!dialog.isEmpty())
        return dialog;
    if (m_host.isDebuggerConnected())
        return debugSessionText();
    // What the record opens: its URL over the start page or with its path, else its path.
    const bool opens = !record.webAppPath.isEmpty() || record.cloudPreview;
    const QString name = record.url.isEmpty() ? record.webAppPath : record.url;
    return opens ? BrinWidgetManager::pathRefusal(name) : QString();
}

WebAppRequests::Outcome WebAppOpener::doActivateConsoleActions()
{
    // A copy: what this opens may bring the next record.
    const StartupParameters record = m_host.startupRecord();
    // A refresh does not end the work: the same record may also name an app, which is opened
    // below.
    if (record.refresh) {
        if (m_host.phoneWindow()->isVisible() && !m_manager->isDefaultPageOpened())
            m_host.refreshClicked();
        WriteLog(4, kActionsTag, "doActivateConsoleActions refresh;\n");
    }

    bool opened = true;
    // Over the start page a preview opens its URL even when webAppPath is empty; the next branch
    // needs a path.
    if (record.cloudPreview && m_manager->isDefaultPageOpened()) {
        m_manager->setVeskApp(true);
        m_manager->setDefaultPageOpened(false);
        m_manager->setLaunchPath(record.webAppPath);
        WriteLog(4, kActionsTag, "doActivateConsoleActions isDefaultPage;\n");
        opened = m_manager->open(record.url, false);
    } else if (!record.webAppPath.isEmpty()) {
        const QString fileName = record.url.isEmpty() ? record.webAppPath : record.url;
        WriteLog(4, kActionsTag, "doActivateConsoleActions filename= %s;\n", fileName);
        if (record.cloudPreview) {
            // The prefix test ignores case. An empty URL counts as local, and fileName is then
            // webAppPath, so no launch path is set.
            const bool local = !record.url.startsWith(QLatin1String("http://"), Qt::CaseInsensitive);
            m_manager->setLocalWebApp(local);
            if (!local)
                m_manager->setLaunchPath(record.webAppPath);
            m_manager->setVeskApp(true);
        }
        m_manager->setDefaultPageOpened(false);
        opened = m_manager->open(fileName, false);
        if (opened) {
            // Only after success, so a failed open leaves the inspector and the remembered folder
            // as they were.
            m_host.closeInspectorWindow();
            m_lastFolder = QFileInfo(fileName).absolutePath();
            m_host.controlPanelButtonsDisplayDisable(false);
            WriteLog(4, kActionsTag, "doActivateConsoleActions open(fileName) ; \n");
        }
    } else {
        m_manager->setLaunchPath(QString());
        // Written through the host, because the local record is a copy and changing it would not
        // reach the panel.
        m_host.startupRecord().fromCommandLine = false;
        WriteLog(4, kActionsTag, "doActivateConsoleActions else;\n");
    }
    if (!opened) {
        WriteLog(4, kActionsTag, "doActivateConsoleActions !m_manager->open(fileName) ; \n");
        return m_requests.opened(false);
    }

    // Debugging takes precedence: with debug set and idePort 9000 the inspector shows and no
    // channel is started.
    if (record.debug) {
        m_host.showInspectorWithApp();
    } else if (record.idePort > 0) {
        m_host.initMerrowSimChannel();
        WriteLog(4, kActionsTag, "doActivateConsoleActions initMerrowSimChannel merrowport >0; \n");
    } else {
        WriteLog(4, kActionsTag, "doActivateConsoleActions merrowport <=0; \n");
    }
    return WebAppRequests::done();
}

bool WebAppOpener::reopen(const char *what, bool keepLanguage)
{
    // Read at the time of the call, so if the request has to wait, it still opens the app that was
    // current when it was asked for.
    const QString manifest = m_manager->manifestPath();
    return m_requests.submit(what, [this, manifest, keepLanguage] {
        WriteLog(4, kActionsTag, "reopen: %s\n", manifest);
        const bool opened = m_manager->open(manifest, keepLanguage);
        // The changes the watcher saw are shown now.
        if (opened)
            m_changes.forgetChanges();
        return m_requests.opened(opened);
    });
}
