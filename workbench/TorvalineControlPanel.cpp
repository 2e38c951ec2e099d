#include "workbench/TorvalineControlPanel.h"

#include "core/DialogService.h"
#include "core/Log.h"
#include "core/ProgramConfiguration.h"
#include "core/StartupParameters.h"
#include "core/StorageManager.h"
#include "core/TorvalineConfiguration.h"
#include "runtime/BrinWidgetManager.h"

#include <QApplication>
#include <QDebug>
#include <QLabel>
#include <QVBoxLayout>

namespace {

const char *const kTag = "TorvalineControlPanel";
const char *const kActionsTag = "TorvalineControlPanel ";

} // namespace

TorvalineControlPanel::TorvalineControlPanel(StartupParameters *parameters, QWidget *parent)
    : TorvalineWidget(parent)
    , m_parameters(parameters)
{
    WriteLog(4, kTag, "Constructing...\n");
    // The data folder and the application's own settings live under these
    // names, so they come before anything that stores or reads.
    QCoreApplication::setApplicationName(tr("Kordane"));
    QCoreApplication::setOrganizationName(tr("Orvel"));
    m_storage = StorageManager::instance();
    // Fetched early, so the manager's own connections run before the panel's.
    m_BrinWidgetManager = BrinWidgetManager::instance();

    setWindowTitle(tr("Kordane"));
    m_titleLabel = new QLabel(tr("Kordane"), this);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_titleLabel);

    if (!loadProgramConfiguration(TorvalineConfiguration::instance())) {
        QCoreApplication::exit(0);
        m_constructed = false;
        return;
    }

    connect(m_BrinWidgetManager, &WebAppManager::setTitleBarText, this, &TorvalineControlPanel::setTitleBarText);
    connect(m_BrinWidgetManager, &WebAppManager::installationSucceed, m_BrinWidgetManager,
            &BrinWidgetManager::prepareVeskProperties);

    if (m_parameters->fromCommandLine && !doActivateConsoleActions()) {
        m_constructed = false;
        return;
    }
    if (m_BrinWidgetManager->manifestPath().isEmpty() && !m_BrinWidgetManager->openDefaultPage())
        DialogService::warning(nullptr, tr("Error"), m_BrinWidgetManager->invalidWebAppText());
}

TorvalineControlPanel::~TorvalineControlPanel()
{
    m_parameters.reset();
    WriteLog(4, kTag, "Destructing...\n");
}

void TorvalineControlPanel::setTitleBarText(const QString &text)
{
    m_titleLabel->setText(text);
}

bool TorvalineControlPanel::hasOpenDialog()
{
    const QWidget *modal = QApplication::activeModalWidget();
    if (!modal)
        return false;
    const QString className = QLatin1String(modal->metaObject()->className());
    return className == QLatin1String("QMessageBox") || className == QLatin1String("QInputDialog");
}

void TorvalineControlPanel::refuse(const QString &text)
{
    DialogService::warning(this, QString(), text);
}

void TorvalineControlPanel::messageReceived(const QString &message)
{
    m_opening = true;
    if (hasOpenDialog()) {
        refuse(tr("Unable to open a new web app while the current web app has an open dialog. "
                  "Please close the dialog and try again."));
        m_opening = false;
        return;
    }
    qDebug() << "Message from a later instance:" << message;

    // Any local process of this user can write to the socket: a text that
    // is not a start-up record leaves the current one as it is.
    StartupParameters received;
    if (!parseStartupParameters(message, received)) {
        WriteLog(1, kTag, "Ignored a start-up record that cannot be read: %s\n", message);
        m_opening = false;
        return;
    }
    *m_parameters = received;
    doActivateConsoleActions();
    m_opening = false;
}

void TorvalineControlPanel::onActivateControlPanel()
{
    if (m_opening)
        return;
    WriteLog(4, kActionsTag, "onActivateControlPanel \n");
    if (m_BrinWidgetManager->isLocalWebApp() && !m_BrinWidgetManager->isDefaultPageOpened()) {
        emit updateWebAppContents(m_BrinWidgetManager->manifestPath());
        WriteLog(4, kActionsTag, "onActivateControlPanel emit updateWebAppContents \n");
    }
}

void TorvalineControlPanel::showOpenFailure()
{
    DialogService::warning(nullptr, tr("Error"), m_BrinWidgetManager->invalidWebAppText());
}

bool TorvalineControlPanel::doActivateConsoleActions()
{
    const StartupParameters &record = *m_parameters;
    if (record.cloudPreview && m_BrinWidgetManager->isDefaultPageOpened()) {
        m_BrinWidgetManager->setVeskApp(true);
        m_BrinWidgetManager->setDefaultPageOpened(false);
        m_BrinWidgetManager->setLaunchPath(record.webAppPath);
        m_BrinWidgetManager->open(record.url, false);
        WriteLog(4, kActionsTag, "doActivateConsoleActions isDefaultPage;\n");
        return true;
    }
    if (record.webAppPath.isEmpty()) {
        m_BrinWidgetManager->setLaunchPath(QString());
        m_parameters->fromCommandLine = false;
        WriteLog(4, kActionsTag, "doActivateConsoleActions else;\n");
        return true;
    }

    const QString fileName = record.url.isEmpty() ? record.webAppPath : record.url;
    WriteLog(4, kActionsTag, "doActivateConsoleActions filename= %s;\n", fileName);
    if (record.cloudPreview) {
        const bool local = !record.url.startsWith(QLatin1String("http://"), Qt::CaseInsensitive);
        m_BrinWidgetManager->setLocalWebApp(local);
        if (!local)
            m_BrinWidgetManager->setLaunchPath(record.webAppPath);
        m_BrinWidgetManager->setVeskApp(true);
    }
    m_BrinWidgetManager->setDefaultPageOpened(false);
    if (!m_BrinWidgetManager->open(fileName, false)) {
        showOpenFailure();
        WriteLog(4, kActionsTag, "doActivateConsoleActions !m_BrinWidgetManager->open(fileName) ; \n");
        return false;
    }
    WriteLog(4, kActionsTag, "doActivateConsoleActions open(fileName) ; \n");
    return true;
}
