#include "workbench/WebAppOpener.h"

#include "core/Diagnostics.h"
#include "core/DialogService.h"
#include "core/Log.h"
#include "core/SettingsValue.h"
#include "core/StartupParameters.h"
#include "runtime/BrinWidgetManager.h"
#include "workbench/PausedPageGate.h"
#include "workbench/TorvalineControlPanel.h"

#include <QApplication>
#include <QFileInfo>

namespace {

const char *const kTag = "TorvalineControlPanel";
const char *const kActionsTag = "TorvalineControlPanel ";
const char *const kDialogTag = "TorvalineControlPanel DialogName";

const QString kLastAccessedPathKey = QStringLiteral("lastaccessedpath");

// Delay before the failed open's message box is brought forward.
const int kFailedOpenActivationDelay = 100;

QString debugSessionText()
{
    return TorvalineControlPanel::tr("Unable to open a new web app while a debug session is in progress. "
                                     "Please terminate debugging and try again.");
}

QString dialogOpenText()
{
    return TorvalineControlPanel::tr("Unable to open a new web app while the current web app has an open dialog. "
                                     "Please close the dialog and try again.");
}

} // namespace

WebAppOpener::WebAppOpener(TorvalineControlPanel &panel, BrinWidgetManager *manager)
    : m_panel(panel)
    , m_manager(manager)
{
}

void WebAppOpener::refuse(const QString &text)
{
    if (m_refusalShown)
        return;
    m_refusalShown = true;
    DialogService::warning(&m_panel, QString(), text);
    m_refusalShown = false;
}

void WebAppOpener::openDefaultPageOrClose()
{
    if (!m_manager->openDefaultPage())
        m_panel.closePhone();
}

void WebAppOpener::reportOpenFailure(int activationDelay)
{
    m_panel.showBoxSoon(activationDelay);
    DialogService::warningWithDetail(m_panel.phoneWindow(), TorvalineControlPanel::tr("Error"), m_manager->openFailureText(),
                                      m_manager->openFailureDetail());
    openDefaultPageOrClose();
    m_panel.m_messageBoxPending = false;
}

void WebAppOpener::openClicked()
{
    m_manager->setFeatureDeclared(true);
    const QVariant stored = settingsValue(kLastAccessedPathKey);
    if (stored.isValid())
        m_lastFolder = stored.toString();
    else
        setSettingsValue(kLastAccessedPathKey, QString());
    const QString path = DialogService::getOpenFileName(&m_panel, TorvalineControlPanel::tr("Open Web App"), m_lastFolder,
                                                        TorvalineControlPanel::tr("Orvel Web App Files (*.xml *.wgt)"));
    openWebAppChecked(path);
}

bool WebAppOpener::openWebAppChecked(const QString &configPath)
{
    if (m_panel.m_pausedPageGate->holdWhilePaused("Opening a web app", [this, configPath] { openWebAppChecked(configPath); }))
        return true;
    return m_panel.requestOpen([this, configPath] { return openWebAppCheckedNow(configPath); });
}

bool WebAppOpener::openWebAppCheckedNow(const QString &configPath)
{
    m_panel.setOpening(true);
    if (TorvalineControlPanel::hasOpenDialog(TorvalineControlPanel::DialogRule::AnyDialog)) {
        WriteLog(4, kDialogTag, "%s\n", QString::fromLatin1(QApplication::activeModalWidget()->metaObject()->className()));
        refuse(dialogOpenText());
        m_panel.setOpening(false);
        return false;
    }
    if (configPath.isNull()) {
        m_panel.setOpening(false);
        return false;
    }
    setSettingsValue(kLastAccessedPathKey, QFileInfo(configPath).absolutePath());
    m_manager->setDefaultPageOpened(false);
    const bool opened = m_manager->open(configPath, false);
    if (opened) {
        m_panel.controlPanelButtonsDisplayDisable(false);
        // A failed open before this one may have closed the phone window.
        m_panel.phoneWindow()->show();
    } else {
        reportOpenFailure(kFailedOpenActivationDelay);
    }
    m_panel.setOpening(false);
    return opened;
}

bool WebAppOpener::openWebAppUrl(const QString &configPath, const QString &serverUrl)
{
    if (m_panel.m_pausedPageGate->holdWhilePaused("Opening a web app",
                                          [this, configPath, serverUrl] { openWebAppUrl(configPath, serverUrl); }))
        return true;
    return m_panel.requestOpen([this, configPath, serverUrl] { return openWebAppUrlNow(configPath, serverUrl); });
}

bool WebAppOpener::openWebAppUrlNow(const QString &configPath, const QString &serverUrl)
{
    m_panel.setOpening(true);
    if (TorvalineControlPanel::hasOpenDialog(TorvalineControlPanel::DialogRule::AnyDialog)) {
        WriteLog(4, kDialogTag, "%s\n", QString::fromLatin1(QApplication::activeModalWidget()->metaObject()->className()));
        refuse(dialogOpenText());
        m_panel.setOpening(false);
        return false;
    }
    if (!m_manager->isDefaultPageOpened()) {
        m_panel.closeInspectorWindow();
        m_panel.resetToolbar(true);
        m_manager->closeCurrentWidget();
    }
    m_manager->setVeskApp(true);
    m_manager->setDefaultPageOpened(false);
    m_manager->setLaunchPath(configPath);
    const bool opened = m_manager->open(serverUrl, false);
    if (!opened)
        reportOpenFailure(kFailedOpenActivationDelay);
    m_panel.raiseWindows();
    WriteLog(4, kActionsTag, "openWebAppURL  activatePhoneChrome \n");
    m_panel.setOpening(false);
    return opened;
}

void WebAppOpener::messageReceived(const QString &message)
{
    m_panel.requestOpen([this, message] {
        applyLaterInstance(message);
        return true;
    });
}

void WebAppOpener::applyLaterInstance(const QString &message)
{
    m_panel.setOpening(true);
    if (TorvalineControlPanel::hasOpenDialog(TorvalineControlPanel::DialogRule::MessageOrInput)) {
        refuse(dialogOpenText());
        m_panel.setOpening(false);
        return;
    }
    qCDebug(lcWorkbench) << "Message from a later instance:" << message;
    if (m_panel.isDebuggerConnected()) {
        refuse(debugSessionText());
        m_panel.setOpening(false);
        return;
    }

    // Any local process of this user can write to the socket: a text that
    // is not a start-up record leaves the current one as it is.
    auto received = std::make_unique<StartupParameters>();
    if (!parseStartupParameters(message, *received)) {
        WriteLog(1, kTag, "Ignored a start-up record that cannot be read: %s\n", message);
        m_panel.setOpening(false);
        return;
    }
    m_panel.m_parameters = std::move(received);
    m_panel.bringToFront();
    doActivateConsoleActions();
    m_panel.setOpening(false);
    // Changes reported while the app opened belong to the app that is gone.
    m_panel.m_changes.forgetChanges();
}

void WebAppOpener::reportCommandLineFailure()
{
    m_panel.showBoxSoon(kFailedOpenActivationDelay);
    DialogService::warningWithDetail(m_panel.phoneWindow(), TorvalineControlPanel::tr("Error"), m_manager->openFailureText(),
                                      m_manager->openFailureDetail());
    m_panel.m_messageBoxPending = false;
    m_panel.closePhone();
    WriteLog(4, kActionsTag, "doActivateConsoleActions !m_manager->open(fileName) ; \n");
}

QString WebAppOpener::laterInstanceRefusal(const QString &message) const
{
    StartupParameters record;
    if (!parseStartupParameters(message, record))
        return TorvalineControlPanel::tr("The request cannot be read.");
    if (TorvalineControlPanel::hasOpenDialog(TorvalineControlPanel::DialogRule::MessageOrInput))
        return dialogOpenText();
    if (m_panel.isDebuggerConnected())
        return debugSessionText();
    // What the record opens: its URL over the start page or with its path, else its path.
    const bool opens = !record.webAppPath.isEmpty() || record.cloudPreview;
    const QString name = record.url.isEmpty() ? record.webAppPath : record.url;
    return opens ? BrinWidgetManager::pathRefusal(name) : QString();
}

bool WebAppOpener::doActivateConsoleActions()
{
    // A copy: what this opens may bring the next record.
    const StartupParameters record = *m_panel.m_parameters;
    if (record.refresh) {
        if (m_panel.phoneWindow()->isVisible() && !m_manager->isDefaultPageOpened())
            m_panel.refreshClicked();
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
        m_panel.closeInspectorWindow();
        m_lastFolder = QFileInfo(fileName).absolutePath();
        m_manager->setDefaultPageOpened(false);
        if (!m_manager->open(fileName, false)) {
            reportCommandLineFailure();
            return false;
        }
        m_panel.controlPanelButtonsDisplayDisable(false);
        WriteLog(4, kActionsTag, "doActivateConsoleActions open(fileName) ; \n");
    } else {
        m_manager->setLaunchPath(QString());
        m_panel.m_parameters->fromCommandLine = false;
        WriteLog(4, kActionsTag, "doActivateConsoleActions else;\n");
    }

    if (record.debug) {
        m_panel.webInspectorClicked();
    } else if (record.idePort > 0) {
        m_panel.initMerrowSimChannel();
        WriteLog(4, kActionsTag, "doActivateConsoleActions initMerrowSimChannel merrowport >0; \n");
    } else {
        WriteLog(4, kActionsTag, "doActivateConsoleActions merrowport <=0; \n");
    }
    return true;
}

bool WebAppOpener::reopenFromFolder()
{
    WriteLog(4, kActionsTag, "reload: the app changed, opened again from its folder\n");
    if (m_manager->isVeskApp())
        m_panel.m_reloading = true;
    const bool opened = m_manager->open(m_manager->manifestPath(), true);
    // The changes the watcher saw are shown now.
    m_panel.m_changes.forgetChanges();
    if (!opened)
        reportOpenFailure(kFailedOpenActivationDelay);
    return opened;
}
