#include "workbench/WebAppOpener.h"

#include "core/Diagnostics.h"
#include "core/DialogService.h"
#include "core/Log.h"
#include "core/SettingsValue.h"
#include "core/StartupParameters.h"
#include "runtime/BrinWidgetManager.h"
#include "workbench/AppChangeWatcher.h"
#include "workbench/MessageBoxRaiser.h"
#include "workbench/ModalDialogCheck.h"
#include "workbench/OpenRequestQueue.h"
#include "workbench/WebAppOpenerHost.h"

#include <QApplication>
#include <QFileInfo>

namespace {

const char *const kTag = "TorvalineControlPanel";
const char *const kActionsTag = "TorvalineControlPanel ";
const char *const kDialogTag = "TorvalineControlPanel DialogName";

const QString kLastAccessedPathKey = QStringLiteral("lastaccessedpath");

QString debugSessionText()
{
    return WebAppOpener::tr("Unable to open a new web app while a debug session is in progress. "
                                     "Please terminate debugging and try again.");
}

QString dialogOpenText()
{
    return WebAppOpener::tr("Unable to open a new web app while the current web app has an open dialog. "
                                     "Please close the dialog and try again.");
}

} // namespace

WebAppOpener::WebAppOpener(QWidget *owner, WebAppOpenerHost &host, BrinWidgetManager *manager,
                           OpenRequestQueue &requests, AppChangeWatcher &changes, MessageBoxRaiser &boxes)
    : m_owner(owner)
    , m_host(host)
    , m_manager(manager)
    , m_requests(requests)
    , m_changes(changes)
    , m_boxes(boxes)
{
}

void WebAppOpener::refuse(const QString &text)
{
    if (m_refusalShown)
        return;
    m_refusalShown = true;
    DialogService::warning(m_owner, QString(), text);
    m_refusalShown = false;
}

bool WebAppOpener::refuseWhileDialogOpen()
{
    if (!hasOpenDialog(DialogRule::AnyDialog))
        return false;
    WriteLog(4, kDialogTag, "%s\n", QString::fromLatin1(QApplication::activeModalWidget()->metaObject()->className()));
    refuse(dialogOpenText());
    return true;
}

void WebAppOpener::openDefaultPageOrClose()
{
    if (!m_manager->openDefaultPage())
        m_host.closePhone();
}

void WebAppOpener::reportOpenFailure(int activationDelay)
{
    m_boxes.expect(activationDelay);
    DialogService::warningWithDetail(m_host.phoneWindow(), tr("Error"), m_manager->openFailureText(),
                                      m_manager->openFailureDetail());
    openDefaultPageOrClose();
    m_boxes.done();
}

void WebAppOpener::openClicked()
{
    m_manager->setFeatureDeclared(true);
    const QVariant stored = settingsValue(kLastAccessedPathKey);
    if (stored.isValid())
        m_lastFolder = stored.toString();
    else
        setSettingsValue(kLastAccessedPathKey, QString());
    const QString path = DialogService::getOpenFileName(m_owner, tr("Open Web App"), m_lastFolder,
                                                        tr("Orvel Web App Files (*.xml *.wgt)"));
    openWebAppChecked(path);
}

bool WebAppOpener::openWebAppChecked(const QString &configPath)
{
    if (m_host.holdWhilePaused("Opening a web app", [this, configPath] { openWebAppChecked(configPath); }))
        return true;
    return m_requests.run([this, configPath] { return openWebAppCheckedNow(configPath); });
}

bool WebAppOpener::openWebAppCheckedNow(const QString &configPath)
{
    m_host.setOpening(true);
    if (refuseWhileDialogOpen()) {
        m_host.setOpening(false);
        return false;
    }
    if (configPath.isNull()) {
        m_host.setOpening(false);
        return false;
    }
    setSettingsValue(kLastAccessedPathKey, QFileInfo(configPath).absolutePath());
    m_manager->setDefaultPageOpened(false);
    const bool opened = m_manager->open(configPath, false);
    if (opened) {
        m_host.controlPanelButtonsDisplayDisable(false);
        // A failed open before this one may have closed the phone window.
        m_host.phoneWindow()->show();
    } else {
        reportOpenFailure(MessageBoxRaiser::AfterOpenMs);
    }
    m_host.setOpening(false);
    return opened;
}

bool WebAppOpener::openWebAppUrl(const QString &configPath, const QString &serverUrl)
{
    if (m_host.holdWhilePaused("Opening a web app",
                               [this, configPath, serverUrl] { openWebAppUrl(configPath, serverUrl); }))
        return true;
    return m_requests.run([this, configPath, serverUrl] { return openWebAppUrlNow(configPath, serverUrl); });
}

bool WebAppOpener::openWebAppUrlNow(const QString &configPath, const QString &serverUrl)
{
    m_host.setOpening(true);
    if (refuseWhileDialogOpen()) {
        m_host.setOpening(false);
        return false;
    }
    if (!m_manager->isDefaultPageOpened()) {
        m_host.closeInspectorWindow();
        m_host.resetToolbar(true);
        m_manager->closeCurrentWidget();
    }
    m_manager->setVeskApp(true);
    m_manager->setDefaultPageOpened(false);
    m_manager->setLaunchPath(configPath);
    const bool opened = m_manager->open(serverUrl, false);
    if (!opened)
        reportOpenFailure(MessageBoxRaiser::AfterOpenMs);
    m_host.raiseWindows();
    WriteLog(4, kActionsTag, "openWebAppURL  activatePhoneChrome \n");
    m_host.setOpening(false);
    return opened;
}

void WebAppOpener::messageReceived(const QString &message)
{
    m_requests.run([this, message] {
        applyLaterInstance(message);
        return true;
    });
}

void WebAppOpener::applyLaterInstance(const QString &message)
{
    m_host.setOpening(true);
    if (hasOpenDialog(DialogRule::MessageOrInput)) {
        refuse(dialogOpenText());
        m_host.setOpening(false);
        return;
    }
    qCDebug(lcWorkbench) << "Message from a later instance:" << message;
    if (m_host.isDebuggerConnected()) {
        refuse(debugSessionText());
        m_host.setOpening(false);
        return;
    }

    // Any local process of this user can write to the socket: a text that
    // is not a start-up record leaves the current one as it is.
    auto received = std::make_unique<StartupParameters>();
    if (!parseStartupParameters(message, *received)) {
        WriteLog(1, kTag, "Ignored a start-up record that cannot be read: %s\n", message);
        m_host.setOpening(false);
        return;
    }
    m_host.setStartupRecord(std::move(received));
    m_host.bringToFront();
    doActivateConsoleActions();
    m_host.setOpening(false);
    // Changes reported while the app opened belong to the app that is gone.
    m_changes.forgetChanges();
}

void WebAppOpener::reportFailureAndClose(int activationDelay)
{
    m_boxes.expect(activationDelay);
    DialogService::warningWithDetail(m_host.phoneWindow(), tr("Error"), m_manager->openFailureText(),
                                      m_manager->openFailureDetail());
    m_boxes.done();
    m_host.closePhone();
}

void WebAppOpener::reportCommandLineFailure()
{
    reportFailureAndClose(MessageBoxRaiser::AfterOpenMs);
    WriteLog(4, kActionsTag, "doActivateConsoleActions !m_manager->open(fileName) ; \n");
}

QString WebAppOpener::laterInstanceRefusal(const QString &message) const
{
    StartupParameters record;
    if (!parseStartupParameters(message, record))
        return tr("The request cannot be read.");
    if (hasOpenDialog(DialogRule::MessageOrInput))
        return dialogOpenText();
    if (m_host.isDebuggerConnected())
        return debugSessionText();
    // What the record opens: its URL over the start page or with its path, else its path.
    const bool opens = !record.webAppPath.isEmpty() || record.cloudPreview;
    const QString name = record.url.isEmpty() ? record.webAppPath : record.url;
    return opens ? BrinWidgetManager::pathRefusal(name) : QString();
}

bool WebAppOpener::doActivateConsoleActions()
{
    // A copy: what this opens may bring the next record.
    const StartupParameters record = m_host.startupRecord();
    if (record.refresh) {
        if (m_host.phoneWindow()->isVisible() && !m_manager->isDefaultPageOpened())
            m_host.refreshClicked();
        WriteLog(4, kActionsTag, "doActivateConsoleActions refresh;\n");
    }

    if (record.cloudPreview && m_manager->isDefaultPageOpened()) {
        m_manager->setVeskApp(true);
        m_manager->setDefaultPageOpened(false);
        m_manager->setLaunchPath(record.webAppPath);
        WriteLog(4, kActionsTag, "doActivateConsoleActions isDefaultPage;\n");
        if (!m_manager->open(record.url, false)) {
            reportCommandLineFailure();
            return false;
        }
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
        m_host.closeInspectorWindow();
        m_lastFolder = QFileInfo(fileName).absolutePath();
        m_manager->setDefaultPageOpened(false);
        if (!m_manager->open(fileName, false)) {
            reportCommandLineFailure();
            return false;
        }
        m_host.controlPanelButtonsDisplayDisable(false);
        WriteLog(4, kActionsTag, "doActivateConsoleActions open(fileName) ; \n");
    } else {
        m_manager->setLaunchPath(QString());
        m_host.startupRecord().fromCommandLine = false;
        WriteLog(4, kActionsTag, "doActivateConsoleActions else;\n");
    }

    if (record.debug) {
        m_host.webInspectorClicked();
    } else if (record.idePort > 0) {
        m_host.initMerrowSimChannel();
        WriteLog(4, kActionsTag, "doActivateConsoleActions initMerrowSimChannel merrowport >0; \n");
    } else {
        WriteLog(4, kActionsTag, "doActivateConsoleActions merrowport <=0; \n");
    }
    return true;
}

bool WebAppOpener::reopenFromFolder()
{
    WriteLog(4, kActionsTag, "reload: the app changed, opened again from its folder\n");
    const bool opened = m_manager->open(m_manager->manifestPath(), true);
    // The changes the watcher saw are shown now.
    m_changes.forgetChanges();
    if (!opened)
        reportOpenFailure(MessageBoxRaiser::AfterOpenMs);
    return opened;
}
