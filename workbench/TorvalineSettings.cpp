/*
 * Runs the settings window's proxy form, proxy test, reload preferences and configuration
 * download. Showing the window loads the stored proxy rule into the form; editing changes widgets
 * only, until Apply writes the choice through ProxyRules and signals it. A test puts the unsaved
 * choice on the window's own network manager for one bounded download, after which the stored rule
 * is put back. Reload option and status are cached in members and written to storage at each
 * change, and static readers serve callers that have no window. The same network manager carries
 * the test and the config.xml download.
 */
#include "workbench/TorvalineSettings.h"

#include "core/BoundedDownload.h"
#include "core/Constants.h"
#include "core/DialogService.h"
#include "core/FileHelpers.h"
#include "core/Log.h"
#include "core/Platform.h"
#include "core/StorageManager.h"
#include "workbench/ConfigFileDownload.h"
#include "workbench/TorvalineSettingsStatusBar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPushButton>
#include <QRadioButton>
#include <QRegExpValidator>
#include <QToolButton>

namespace {

const char *const kTag = "TorvalineSettings";

// Both keys live in the gSettingsGroup group and are read by static functions as well as by the
// window, so a renamed key would lose what users have stored.
const QString kReloadOptionKey = QStringLiteral("reloadoption");
const QString kReloadStatusKey = QStringLiteral("reloadstatus");

// Names inside the platform's data folder: the page a proxy test fetches and then removes, and the
// configuration that is kept for the web app being opened.
const QString kTestFile = QStringLiteral("test.html");
const QString kConfigFile = QStringLiteral("config.xml");
// A search site's home page is a few hundred KB.
const qint64 kTestPageMaxBytes = 2 * 1024 * 1024;

// Local names for the type numbers of ProxyRules. They are what gets stored, so the form and the
// storage must keep using the same set.
const int NoProxyType = ProxyRules::NoProxyType;
const int SystemProxyType = ProxyRules::SystemProxyType;
const int ManualProxyType = ProxyRules::ManualProxyType;
const int AutomaticProxyType = ProxyRules::AutomaticProxyType;

// The one window, built by the first call of instance(); exists() looks at it without building it.
TorvalineSettings *gWindow = nullptr;

// The owner is never called through; it is only compared, so that whoever set the hook can be
// recognised when it is removed.
struct CreationHook {
    QObject *owner = nullptr;
    std::function<void(TorvalineSettings *)> call;
};

// A static inside the function is constructed at its first use, so the hook can be set at any
// point of start-up, whatever the order in which files initialise their globals.
CreationHook &creationHook()
{
    static CreationHook hook;
    return hook;
}

// Without a storage manager the result is an invalid QVariant, the same as for a missing key.
// Callers therefore choose their own default: the reload option then reads as off, the reload
// status as on.
QVariant storedSetting(const QString &key)
{
    StorageManager *storage = StorageManager::instance();
    return storage ? storage->get(QString(gSettingsGroup), key) : QVariant();
}

} // namespace

// The window is stored in gWindow before the hook runs, so a hook that calls instance() itself
// gets this window and does not build a second one.
TorvalineSettings *TorvalineSettings::instance()
{
    if (!gWindow) {
        gWindow = new TorvalineSettings;
        if (creationHook().call)
            creationHook().call(gWindow);
    }
    return gWindow;
}

bool TorvalineSettings::exists()
{
    return gWindow;
}

// There is one slot: a new hook replaces the former one. It runs only when instance() builds the
// window, so a hook set after that is not called for the window that already exists.
void TorvalineSettings::setCreationHook(QObject *owner, std::function<void(TorvalineSettings *)> hook)
{
    creationHook() = {owner, std::move(hook)};
}

// The owner must match, so an object whose hook has been replaced cannot remove its successor's
// hook when it goes away.
void TorvalineSettings::removeCreationHook(QObject *owner)
{
    if (creationHook().owner == owner)
        creationHook() = {};
}

// When no type can be read the user is told and "no proxy" is assumed. The message has no parent
// window, because this may run before the settings window exists.
int TorvalineSettings::storedProxyType()
{
    const std::optional<int> type = ProxyRules(StorageManager::instance()).storedType(SystemProxyType);
    if (!type)
        DialogService::information(nullptr, tr("Settings"), tr("Default Proxy Type not set"));
    return type.value_or(NoProxyType);
}

void TorvalineSettings::storeProxyDefaults()
{
    ProxyRules(StorageManager::instance()).storeSystemSwitch(storedProxyType());
}

// Two spellings mean "on" because there are two writers: updateReloadOption stores the text "1" or
// "0", while setReloadOption stores a bool, which QVariant turns into "true" or "false".
bool TorvalineSettings::storedReloadOption()
{
    const QString option = storedSetting(kReloadOptionKey).toString();
    return option == QLatin1String("1") || option == QLatin1String("true");
}

// A status that was never stored counts as on; once stored, only "1" does. The check for validity
// is what separates "never stored" from a stored "0".
bool TorvalineSettings::storedReloadStatus()
{
    const QVariant status = storedSetting(kReloadStatusKey);
    return !status.isValid() || status.toString() == QLatin1String("1");
}

// Signals are connected before the stored values are put in. The proxy fields are not filled here
// but at each show event, by setInitialAutoUpdateSettings.
TorvalineSettings::TorvalineSettings(QWidget *parent)
    : TorvalineWidget(parent)
    , m_rules(StorageManager::instance())
    , m_testAddress(QString(gTestPageUrl))
{
    WriteLog(4, kTag, "Constructing...\n");
    setupUi(this);
    m_storage = StorageManager::instance();

    const QRegExp addressPattern(QStringLiteral(R"re(((https?)//)?[\w\d#%/:;$()~_?\-=\\\.&]*)re"),
                                 Qt::CaseSensitive, QRegExp::RegExp);
    proxy_address_lineedit->setValidator(new QRegExpValidator(addressPattern, this));

    // The status bar is a child of this window, which therefore deletes it, but the Qt::Window
    // flag makes it a separate top-level window that is shown and hidden on its own during a test.
    m_statusBar = new TorvalineSettingsStatusBar(this);
    m_statusBar->setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    m_statusBar->setAttribute(Qt::WA_TranslucentBackground);

    proxy_port_lineedit->setValidator(new QIntValidator(0, 99999, this));

    // Changing the choice fires toggled twice, first from the button that loses the check and then
    // from the one that gains it. The slots therefore ignore the signal's value and ask the radio
    // buttons, which by then show the new choice.
    connect(proxy_noproxy_radiobtn, &QRadioButton::toggled, this, &TorvalineSettings::updateProxyType);
    connect(proxy_systemproxy_radiobtn, &QRadioButton::toggled, this, &TorvalineSettings::updateProxyType);
    proxy_address_url_lineedit->hide();
    connect(proxy_ipaddress_radiobtn, &QRadioButton::toggled, this, &TorvalineSettings::enableProxyType);
    connect(proxy_url_radiobtn, &QRadioButton::toggled, this, &TorvalineSettings::enableProxyType);
    connect(proxy_apply_btn, &QPushButton::clicked, this, &TorvalineSettings::setFinalNetworkSettings);
    connect(proxy_testconnection_btn, &QPushButton::clicked, this, &TorvalineSettings::testConnectionForProxy);
    // Cancel on the status bar shares the slot of the test button: testConnectionForProxy cancels
    // when a test is running and starts one otherwise.
    connect(m_statusBar, &TorvalineSettingsStatusBar::operationCancelClicked, this,
            &TorvalineSettings::testConnectionForProxy);
    connect(proxy_reset_btn, &QPushButton::clicked, this, &TorvalineSettings::proxyReset);
    connect(proxy_address_lineedit, &QLineEdit::textChanged, this, &TorvalineSettings::enablePort);
    connect(proxy_address_url_lineedit, &QLineEdit::textChanged, this, &TorvalineSettings::enablePort);
    connect(proxy_port_lineedit, &QLineEdit::textChanged, this, &TorvalineSettings::enableTestConnection);
    connect(events_minimize_btn, &QToolButton::clicked, this, &TorvalineSettings::closeit);
    connect(events_close_btn, &QToolButton::clicked, this, &TorvalineSettings::closeit);
    connect(checkBox, &QCheckBox::stateChanged, this, &TorvalineSettings::updateReloadOption);

    m_downloadProcess = std::make_unique<QProcess>();
    connect(m_downloadProcess.get(), &QProcess::errorOccurred, this, &TorvalineSettings::errordownload);
    // QProcess::finished is overloaded, so the signal with the exit status has to be picked
    // explicitly.
    connect(m_downloadProcess.get(), qOverload<int, QProcess::ExitStatus>(&QProcess::finished), this,
            &TorvalineSettings::finishdownload);

    frameHandle->installEventFilter(this);
    initDownloadAndReloadOptions();
}

TorvalineSettings::~TorvalineSettings()
{
    // The manager owns the replies and downloads and goes with the window;
    // what it ends on the way must not reach this half-destroyed window.
    for (QObject *child : m_networkManager.children())
        disconnect(child, nullptr, this, nullptr);
    WriteLog(4, kTag, "Destructing...\n");
}

void TorvalineSettings::initDownloadAndReloadOptions()
{
    update_checkforupdates_btn->hide();
    label_4->hide();
    update_info_lbl->hide();
    label_6->hide();
    update_schedulelist_combobox->hide();
    update_nextupdate_lbl->hide();
    update_currentverioninfo_lbl->hide();

    // The folder can only be changed through the directory dialog, so a mistyped path cannot be
    // entered here.
    change_path_lineedit->setReadOnly(true);
    change_path_lineedit->setText(downloadDirectoryPath());
    connect(browse_btn, &QPushButton::clicked, this, &TorvalineSettings::slotSelectDownloadPath);

    m_reloadOption = storedReloadOption();
    // The check box is already connected. If this changes its state, updateReloadOption runs,
    // writes the value back and emits reloadOptionChanged while the window is still being
    // constructed, before the creation hook has been called.
    checkBox->setChecked(m_reloadOption);
    m_reloadStatus = storedReloadStatus();
}

// False both when there is no storage manager and when the storage refuses the value.
bool TorvalineSettings::storeSetting(const QString &key, const QVariant &value)
{
    return m_storage && m_storage->set(QString(gSettingsGroup), key, value);
}

// Null for a number that is none of the four types. Callers test for it and then leave the radio
// buttons as they are, so an unknown stored type does no harm to the selection.
QRadioButton *TorvalineSettings::proxyTypeRadio(int type) const
{
    switch (type) {
    case NoProxyType:
        return proxy_noproxy_radiobtn;
    case SystemProxyType:
        return proxy_systemproxy_radiobtn;
    case ManualProxyType:
        return proxy_ipaddress_radiobtn;
    case AutomaticProxyType:
        return proxy_url_radiobtn;
    default:
        return nullptr;
    }
}

// This is put into the field as ordinary text, not as Qt's own placeholder, so text() returns it.
// Code that asks whether an address was entered has to compare with it, as addressGiven does.
QString TorvalineSettings::addressPlaceholder() const
{
    return tr("Enter IP address or URL");
}

QString TorvalineSettings::portPlaceholder() const
{
    return tr("Port");
}

bool TorvalineSettings::addressGiven() const
{
    const QString address = proxy_address_lineedit->text();
    return !address.isEmpty() && address != addressPlaceholder();
}

// Tells whether the choice can be applied. The port is left out on purpose of the check:
// setFinalNetworkSettings fills in the default when none is given. The last return covers the URL
// choice.
bool TorvalineSettings::selectionComplete() const
{
    if (proxy_noproxy_radiobtn->isChecked() || proxy_systemproxy_radiobtn->isChecked())
        return true;
    if (proxy_ipaddress_radiobtn->isChecked())
        return addressGiven();
    return !proxy_address_url_lineedit->text().isEmpty();
}

// Affects the window's own network manager only and stores nothing. Despite the name, the host and
// port can be unsaved ones: a running test passes what is typed in the form.
void TorvalineSettings::applyStoredProxyRule(const QString &host, const QString &port)
{
    m_networkManager.setProxy(ProxyRules::proxyFor(host, port));
}

// Undoes both things a test changes, the system configuration switch and the manager's proxy,
// using what ProxyRules has stored.
void TorvalineSettings::restoreStoredProxy()
{
    setSystemConfiguration(m_rules.systemProxyInUse());
    m_networkManager.setProxy(m_rules.storedProxy());
}

// This Qt switch holds for the whole application, not just for this window's manager, which is why
// a test must be followed by restoreStoredProxy.
void TorvalineSettings::setSystemConfiguration(bool on)
{
    QNetworkProxyFactory::setUseSystemConfiguration(on);
}

// Shows the remembered manual entry while another type is in force. Setting the texts fires
// textChanged, so enablePort and enableTestConnection can run and alter the status line and the
// buttons; callers set their status text afterwards.
void TorvalineSettings::refillManualFields()
{
    const QString address = m_rules.manualHost();
    proxy_address_lineedit->setText(address.isEmpty() ? addressPlaceholder() : address);
    const QString port = m_rules.manualPort();
    proxy_port_lineedit->setText(port.isEmpty() ? portPlaceholder() : port);
}

// Runs at each show event, so a manual entry or a selection that was not applied gives way to the
// stored one. The result is always true.
bool TorvalineSettings::setInitialAutoUpdateSettings()
{
    const int type = storedProxyType();
    if (QRadioButton *radio = proxyTypeRadio(type))
        radio->setChecked(true);

    // Both stay empty while the system proxy is in use; the empty host then leads to a disabled
    // port field further down.
    QString host;
    QString port;
    if (!m_rules.systemProxyInUse()) {
        host = m_rules.host();
        port = m_rules.portOrDefault();
    }

    switch (type) {
    case SystemProxyType:
        // DefaultProxy leaves the choice to the application-wide proxy settings, and so to the
        // system configuration when that is switched on.
        m_networkManager.setProxy(QNetworkProxy(QNetworkProxy::DefaultProxy));
        break;
    case ManualProxyType:
        proxy_address_lineedit->setText(host);
        proxy_port_lineedit->setText(port);
        break;
    case AutomaticProxyType:
        proxy_address_url_lineedit->setText(host);
        break;
    default:
        break;
    }
    m_rules.storeSystemSwitch(type);

    if (!host.isEmpty())
        proxy_port_lineedit->setText(port);
    else
        proxy_port_lineedit->setEnabled(false);
    // Reads the enabled state of the port field, so it has to come after the lines that set it.
    // The system and no-proxy choices need no address and can be tested anyway.
    proxy_testconnection_btn->setEnabled(proxy_port_lineedit->isEnabled()
                                         || proxy_systemproxy_radiobtn->isChecked()
                                         || proxy_noproxy_radiobtn->isChecked());
    if (!m_rules.systemProxyInUse())
        applyStoredProxyRule(host, port);
    // For the manual type the fields already hold the host and port in force, which the remembered
    // texts would overwrite.
    if (type != ManualProxyType)
        refillManualFields();
    // Set last, because the radio buttons and text fields changed above write their own status
    // through their slots.
    update_status_lbl->setText(proxy_noproxy_radiobtn->isChecked() ? QString() : tr("Proxy not  tested"));
    return true;
}

// Saves what the form shows. The branches settle type, host, port and the system switch; only then
// are the type, the host and port, and the manual texts stored, and the signals come at the end so
// that listeners read the new values.
void TorvalineSettings::setFinalNetworkSettings()
{
    QString host;
    QString port;
    int type = NoProxyType;
    if (proxy_noproxy_radiobtn->isChecked()) {
        m_rules.storeSystemSwitch(false);
    } else if (proxy_systemproxy_radiobtn->isChecked()) {
        type = SystemProxyType;
        m_networkManager.setProxy(QNetworkProxy(QNetworkProxy::DefaultProxy));
        m_rules.storeSystemSwitch(true);
        WriteLog(4, kTag, "setFinalNetworkSettings issystemproxy= true.\n");
    } else if (proxy_ipaddress_radiobtn->isChecked()) {
        host = proxy_address_lineedit->text();
        port = proxy_port_lineedit->text();
        if (port.isEmpty() || port == portPlaceholder()) {
            port = gDefaultProxyPort;
            proxy_port_lineedit->setText(port);
        }
        type = ManualProxyType;
        m_rules.storeSystemSwitch(false);
        WriteLog(4, kTag, "setFinalNetworkSettings setUseSystemConfiguration= false, proxytype =2.\n");
    } else {
        host = proxy_address_url_lineedit->text();
        type = AutomaticProxyType;
        m_rules.storeSystemSwitch(false);
        WriteLog(4, kTag, "setFinalNetworkSettings setUseSystemConfiguration= false, proxytype =3.\n");
    }

    if (!m_rules.storeType(type))
        DialogService::information(nullptr, tr("Network Settings"), tr("Default Proxy Type not set"));

    // The manual branch has filled in its port already, so this serves the URL choice, for which
    // no port was read from the form.
    if (port.isEmpty() && !proxy_noproxy_radiobtn->isChecked() && !m_rules.systemProxyInUse()) {
        port = gDefaultProxyPort;
        proxy_port_lineedit->setText(port);
        update_status_lbl->setText(tr("Port set to Default. Proxy settings saved"));
        WriteLog(4, kTag, "setFinalNetworkSettings Status= %s, port=%s.\n", QStringLiteral("Port set to Default"),
                 port);
    } else {
        update_status_lbl->setText(tr("Proxy settings saved"));
    }

    if (!m_rules.systemProxyInUse()) {
        m_rules.storeHostAndPort(host, port);
        applyStoredProxyRule(host, port);
        WriteLog(4, kTag, "setFinalNetworkSettings NetworkProxy= %s port=%s.\n", host, port);
    }
    if (!proxy_ipaddress_radiobtn->isChecked()) {
        m_rules.storeManualTexts(proxy_address_lineedit->text(), proxy_port_lineedit->text());
        WriteLog(4, kTag, "setFinalNetworkSettings manualproxy= %s port=%s.\n", proxy_address_lineedit->text(),
                 proxy_port_lineedit->text());
    }
    emit preferencesChanged();
    proxy_apply_btn->clearFocus();
    emit proxychanged();
}

// Goes back to the last applied settings, not to factory defaults, and writes nothing to storage.
// If the stored type is already selected, only the manual fields are reloaded and proxychanged is
// not emitted.
void TorvalineSettings::proxyReset()
{
    proxy_reset_btn->clearFocus();
    const std::optional<int> storedType = m_rules.storedType(NoProxyType);
    if (!storedType)
        DialogService::information(nullptr, tr("Settings"), tr("Default Proxy Type not set"));
    const int type = storedType.value_or(NoProxyType);

    int current = AutomaticProxyType;
    if (proxy_noproxy_radiobtn->isChecked())
        current = NoProxyType;
    else if (proxy_systemproxy_radiobtn->isChecked())
        current = SystemProxyType;
    else if (proxy_ipaddress_radiobtn->isChecked())
        current = ManualProxyType;

    const QString host = m_rules.host();
    const QString port = m_rules.portOrDefault();

    if (type == current) {
        if (type == ManualProxyType) {
            proxy_address_lineedit->setText(host);
            proxy_port_lineedit->setText(port);
        }
        update_status_lbl->setText(tr("No prior proxy settings found"));
        return;
    }

    // Checking the button runs the radio slots, which switch fields on and off and may insert
    // placeholders, so the stored texts are filled in after it.
    if (QRadioButton *radio = proxyTypeRadio(type))
        radio->setChecked(true);
    if (type == ManualProxyType) {
        proxy_address_lineedit->setText(host);
        proxy_port_lineedit->setText(port);
    } else if (type == AutomaticProxyType) {
        proxy_address_url_lineedit->setText(host);
    }
    if (!host.isEmpty())
        proxy_port_lineedit->setText(port);
    else
        proxy_port_lineedit->setEnabled(false);
    if (type != ManualProxyType)
        refillManualFields();
    update_status_lbl->setText(tr("Proxy settings reset successful!!"));
    emit proxychanged();
}

// The new port text does not matter: whether a test is possible depends on the chosen type and its
// address.
void TorvalineSettings::enableTestConnection(const QString &)
{
    proxy_testconnection_btn->setEnabled(selectionComplete());
}

// Both address fields report here, so the text may come from the field that is not in use. The
// port opens only for the manual type; refilling the manual address while another type is chosen
// leaves it closed.
void TorvalineSettings::enablePort(const QString &text)
{
    const bool manual = proxy_ipaddress_radiobtn->isChecked();
    proxy_port_lineedit->setEnabled(!text.isEmpty() && manual);
    const QString address = manual ? proxy_address_lineedit->text() : proxy_address_url_lineedit->text();
    proxy_testconnection_btn->setEnabled(!address.isEmpty());
    proxy_apply_btn->setEnabled(selectionComplete());
    // Text equal to the stored host keeps the status line, so loading the stored address does not
    // count as an edit.
    if (m_rules.host() != text)
        update_status_lbl->setText(tr("Proxy not tested"));
}

void TorvalineSettings::enableProxyType(bool)
{
    const bool manual = proxy_ipaddress_radiobtn->isChecked();
    proxy_address_lineedit->setEnabled(manual);
    proxy_address_url_lineedit->setEnabled(proxy_url_radiobtn->isChecked());
    // Selecting the whole text lets the first key typed replace the placeholder or the old
    // address.
    if (manual && !proxy_address_lineedit->text().isEmpty())
        proxy_address_lineedit->selectAll();
    proxy_address_lineedit->setFocus(Qt::OtherFocusReason);
    // addressGiven rejects the placeholder, so the port stays closed until a real address has been
    // entered.
    proxy_port_lineedit->setEnabled(addressGiven() && manual);
    proxy_testconnection_btn->setEnabled(selectionComplete());
    proxy_apply_btn->setEnabled(selectionComplete());
    update_status_lbl->setText(tr("Proxy not  tested"));
    if (m_rules.host().isEmpty() && proxy_address_lineedit->text() == addressPlaceholder()) {
        const QString port = m_rules.port();
        proxy_port_lineedit->setText(port.isEmpty() ? portPlaceholder() : port);
    }
}

// When the choice moves from "no proxy" to manual, the old button's signal brings this slot first
// and locks the address; enableProxyType follows from the new button and opens it again.
void TorvalineSettings::updateProxyType(bool)
{
    proxy_address_lineedit->setEnabled(false);
    if (m_rules.host().isEmpty() && proxy_address_lineedit->text().isEmpty()) {
        proxy_address_lineedit->setText(addressPlaceholder());
        proxy_port_lineedit->setText(portPlaceholder());
    }
    proxy_testconnection_btn->setEnabled(selectionComplete());
    proxy_apply_btn->setEnabled(selectionComplete());
    update_status_lbl->setText(proxy_noproxy_radiobtn->isChecked() ? QString() : tr("Proxy not tested"));
}

void TorvalineSettings::proxyTextChanged(const QString &text)
{
    proxy_port_lineedit->setEnabled(!text.isEmpty());
    proxy_testconnection_btn->setEnabled(proxy_port_lineedit->isEnabled());
    proxy_apply_btn->setEnabled(selectionComplete());
}

void TorvalineSettings::updateProxy()
{
}

void TorvalineSettings::portTextChanged(const QString &)
{
}

// Enabling is not wholesale: each field opens only if the chosen type uses it. Callers must set
// m_testRunning before calling, since it decides whether the test button stays pressable.
void TorvalineSettings::setProxyControlsEnabled(bool enable)
{
    const bool manual = proxy_ipaddress_radiobtn->isChecked();
    for (QRadioButton *radio :
         {proxy_noproxy_radiobtn, proxy_systemproxy_radiobtn, proxy_ipaddress_radiobtn, proxy_url_radiobtn})
        radio->setEnabled(enable);
    proxy_reset_btn->setEnabled(enable);
    const bool testable = proxy_noproxy_radiobtn->isChecked() || (manual && addressGiven())
                          || (!manual && !proxy_address_url_lineedit->text().isEmpty());
    // While a test runs the button reads "Cancel" and must stay pressable.
    proxy_testconnection_btn->setEnabled(m_testRunning || (enable && testable));
    proxy_address_lineedit->setEnabled(enable && manual);
    proxy_address_url_lineedit->setEnabled(enable && proxy_url_radiobtn->isChecked());
    proxy_port_lineedit->setEnabled(enable && manual && !proxy_address_lineedit->text().isEmpty());
    proxy_apply_btn->setEnabled(enable && selectionComplete());
}

// Read when a test is started, so a test that is already running keeps its address.
void TorvalineSettings::setTestAddress(const QUrl &address)
{
    m_testAddress = address;
}

QUrl TorvalineSettings::testAddress() const
{
    return m_testAddress;
}

// Starts a test or, while one runs, cancels it. The test uses the choice in the form, applied or
// not; nothing of that choice is stored here. The result is always true.
bool TorvalineSettings::testConnectionForProxy()
{
    if (m_testRunning) {
        connectionCancel();
    } else {
        const QString shownPort = proxy_port_lineedit->text();
        if (shownPort == portPlaceholder() || shownPort.isEmpty())
            proxy_port_lineedit->setText(gDefaultProxyPort);
        update_status_lbl->setText(tr("Connecting.."));
        // Must be set before setProxyControlsEnabled(false), which would otherwise disable the
        // button that now reads "Cancel". The other controls are locked so that the choice cannot
        // change under the running test.
        m_testRunning = true;
        proxy_testconnection_btn->setText(tr("Cancel"));
        m_statusBar->show();
        setProxyControlsEnabled(false);

        if (proxy_noproxy_radiobtn->isChecked()) {
            setSystemConfiguration(false);
            m_networkManager.setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
        } else if (proxy_systemproxy_radiobtn->isChecked()) {
            m_networkManager.setProxy(QNetworkProxy(QNetworkProxy::DefaultProxy));
            setSystemConfiguration(true);
        } else if (proxy_ipaddress_radiobtn->isChecked()) {
            setSystemConfiguration(false);
            const QString host = proxy_address_lineedit->text();
            QString port = proxy_port_lineedit->text();
            if (port.isEmpty()) {
                port = gDefaultProxyPort;
                proxy_port_lineedit->setText(port);
            }
            applyStoredProxyRule(host, port);
        }
        // The proxy has to be on the manager by now, because the download goes through it.
        sendTestRequest();
    }
    proxy_testconnection_btn->clearFocus();
    return true;
}

void TorvalineSettings::sendTestRequest()
{
    // The answer goes to "test.html" and is removed again; the bounds keep a
    // proxy that streams without end from filling memory or the disk.
    auto *download = new BoundedDownload(&m_networkManager, QNetworkRequest(m_testAddress), dataFilePath(kTestFile),
                                         kTestPageMaxBytes, m_testTimeoutMs);
    // Remembered for two uses: connectionCancel stops it, and testFinished compares against it to
    // recognise the answer of an earlier test.
    m_testDownload = download;
    connect(download, &BoundedDownload::finished, this, [this, download] { testFinished(download); });
}

void TorvalineSettings::setTestTimeout(int milliseconds)
{
    m_testTimeoutMs = milliseconds;
}

// m_testDownload is not cleared here. testFinished must still accept the cancelled download,
// because that is where the stored proxy is restored.
void TorvalineSettings::connectionCancel()
{
    if (!m_testRunning)
        return;
    m_testRunning = false;
    setProxyControlsEnabled(true);
    proxy_testconnection_btn->setText(tr("Test"));
    update_status_lbl->setText(tr("Proxy not tested"));
    // The cancelled download still finishes, as a failed test.
    if (m_testDownload)
        m_testDownload->cancel();
    m_statusBar->hide();
}

// The name is appended as it is, so the data folder has to end with a separator.
QString TorvalineSettings::dataFilePath(const QString &name) const
{
    return Platform::dataFolder() + name;
}

void TorvalineSettings::testFinished(BoundedDownload *download)
{
    // If a new test was started after a cancel, the old download's late answer stops here and
    // cannot end the new test or change its proxy.
    if (download != m_testDownload)
        return;
    m_testDownload = nullptr;
    switch (download->outcome()) {
    case BoundedDownload::Outcome::Complete:
        // Only the arrival of the page counts; its content is not looked at.
        QFile::remove(download->target());
        update_status_lbl->setText(tr("Connected"));
        m_rules.storeTestVerified();
        break;
    case BoundedDownload::Outcome::WriteFailed:
        update_status_lbl->setText(tr("Unable to test the connection."));
        break;
    case BoundedDownload::Outcome::NetworkError:
        update_status_lbl->setText(download->networkError() == QNetworkReply::HostNotFoundError
                                       ? tr("Host not found")
                                       : download->reasonText());
        break;
    default:
        // Stopped for its size or its time, or cancelled: the reason is shown.
        update_status_lbl->setText(download->reasonText());
        break;
    }
    // Whatever the outcome, the stored proxy is in force again.
    restoreStoredProxy();
    // Cleared before the controls are enabled, so that the test button follows the selection
    // again.
    m_testRunning = false;
    m_statusBar->hide();
    proxy_testconnection_btn->setText(tr("Test"));
    setProxyControlsEnabled(true);
}

void TorvalineSettings::downloadVeskConfigXML(const QString &address)
{
    // The command line's preview names its config.xml by path, the IDE's by
    // address; a path (a drive letter is no scheme) is read as a file.
    QUrl url(address, QUrl::TolerantMode);
    if (url.scheme().size() <= 1)
        url = QUrl::fromLocalFile(QFileInfo(address).absoluteFilePath());
    // The configuration of an app opened before would name this one.
    dropVeskConfigDownload();
    auto *download = new ConfigFileDownload(&m_networkManager, url, dataFilePath(kConfigFile));
    m_configDownload = download;
    connect(download, &ConfigFileDownload::saved, this, &TorvalineSettings::veskConfigFileReady);
    // The address is captured by value because the lambda runs after this method has returned.
    connect(download, &ConfigFileDownload::fetchFailed, this, [this, address](const QString &errorText) {
        WriteLog(1, kTag, "The configuration from %s is not used: %s\n", address, errorText);
        update_status_lbl->setText(errorText);
    });
    connect(download, &ConfigFileDownload::writeFailed, this,
            [this] { update_status_lbl->setText(tr("No version file exists on server")); });
    connect(download, &ConfigFileDownload::ended, this, &TorvalineSettings::veskConfigDownloadEnded);
}

// A download that has already reported its result is left alone; only one still under way is
// deleted.
void TorvalineSettings::dropVeskConfigDownload()
{
    if (!m_configDownload || m_configDownload->hasReported())
        return;
    WriteLog(4, kTag, "The running configuration download is dropped: another app is opened\n");
    delete m_configDownload;
}

void TorvalineSettings::errordownload(QProcess::ProcessError)
{
    DialogService::information(nullptr, tr("Error"), QStringLiteral("Error code:"));
}

void TorvalineSettings::finishdownload(int, QProcess::ExitStatus)
{
    DialogService::information(nullptr, tr("completed"), QStringLiteral("Exit code:"));
}

// Enter presses the focused test or reset button, and Apply in every other case. animateClick does
// nothing on a disabled button, so Enter cannot apply an incomplete selection.
void TorvalineSettings::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (proxy_testconnection_btn->hasFocus())
            proxy_testconnection_btn->animateClick(100);
        else if (proxy_reset_btn->hasFocus())
            proxy_reset_btn->animateClick(100);
        else
            proxy_apply_btn->animateClick(100);
        break;
    case Qt::Key_Escape:
        close();
        break;
    default:
        TorvalineWidget::keyPressEvent(event);
    }
}

void TorvalineSettings::showEvent(QShowEvent *event)
{
    TorvalineWidget::showEvent(event);
    setInitialAutoUpdateSettings();
}

// Hiding keeps the single window and its state for the next show. The title buttons give up the
// focus so that neither has it when the window returns.
void TorvalineSettings::closeit()
{
    hide();
    events_minimize_btn->clearFocus();
    events_close_btn->clearFocus();
}

// A partly checked box counts as off. The value is cached and stored before the signal, so a
// listener can read it from either place.
void TorvalineSettings::updateReloadOption(int state)
{
    m_reloadOption = state == Qt::Checked;
    storeSetting(kReloadOptionKey, m_reloadOption ? QStringLiteral("1") : QStringLiteral("0"));
    emit reloadOptionChanged();
}

bool TorvalineSettings::getReloadOption()
{
    return m_reloadOption;
}

// If the box changes, updateReloadOption runs from within setChecked and emits
// reloadOptionChanged; with the same state no signal is sent. The bool stored last replaces the
// slot's "1" or "0".
void TorvalineSettings::setReloadOption(bool state)
{
    m_reloadOption = state;
    checkBox->setChecked(state);
    storeSetting(kReloadOptionKey, state);
}

bool TorvalineSettings::getReloadStatus()
{
    return m_reloadStatus;
}

// Emits even when the state is the same as before, so a directly connected slot must not call this
// again without a condition of its own.
void TorvalineSettings::setReloadStatus(bool state)
{
    m_reloadStatus = state;
    storeSetting(kReloadStatusKey, state ? QStringLiteral("1") : QStringLiteral("0"));
    emit reloadStatusChanged();
}

void TorvalineSettings::slotSelectDownloadPath()
{
    const QString folder = DialogService::getExistingDirectory(this, tr("Select directory"),
                                                               change_path_lineedit->text());
    // An empty result means that the dialog was cancelled; the folder in use is kept.
    if (folder.isEmpty())
        return;
    setDownloadDirectoryPath(folder);
    change_path_lineedit->setText(folder);
    change_path_lineedit->show();
}
