/*
 * Drives a web app's option menu loaded from a device form, with a menu page and a location page
 * that trade places by showing one frame and hiding the other. The constructor finds the form's
 * widgets and connects the buttons; the other methods test those pointers before use, as a form
 * may lack a widget. Closing goes through detach(), which returns to the menu page and emits
 * windowClosed, while Exit emits the same signal with another word and asks the manager to close.
 * Clicks on the radio buttons and on their labels meet in onRadioButtonClicked(), which stores the
 * choice and may report it.
 */
#include "views/OptionsWindow.h"

#include "runtime/BrinWidgetManager.h"
#include "runtime/WebAppSettingsController.h"
#include "core/Log.h"
#include "core/ProfileHelpers.h"
#include "core/TorvalineDeviceEngine.h"
#include "widgets/DeviceForms.h"
#include "device/PhoneKeys.h"
#include "views/DownloadManager.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace {

const char kTag[] = "OptionsWindow";

// The location setting of the current web app, as stored and as reported.
struct AccessChoice
{
    // The digits must match the cases of AccessLocationClicked(), which turns the web app's
    // setting back into a checked button: 0 asks, 1 allows, 2 denies.
    const char *stored;
    const char *reported;
};

const AccessChoice kAlwaysAsk = {"0", "Ask"};
const AccessChoice kAlwaysAllow = {"1", "Allow"};
const AccessChoice kNeverAllow = {"2", "Deny"};

// Without a current web app the name is empty, and so is the menu's title.
QString currentWebAppName()
{
    const WebAppManager *webApp = WebAppManager::current();
    return webApp ? webApp->webAppInfo().value(WebAppManager::InfoName) : QString();
}

// Gives null when the form has no widget of this name and type, so callers must test the result.
template <typename T>
T *findIn(QWidget *form, const char *name)
{
    return form->findChild<T *>(QLatin1String(name));
}

} // namespace

OptionsWindow::OptionsWindow(QWidget *parent, Qt::WindowFlags flags)
    : TorvalineAbstractPopup(parent)
{
    WriteLog(4, kTag, "Constructing..\n");
    m_form = loadDeviceForm(QStringLiteral("optionWindow.ui"), this);
    // Without a form the widget pointers keep their null defaults and nothing is connected; the
    // null checks in the other methods rely on this.
    if (!m_form)
        return;
    resize(m_form->size());
    // One of the two pointers stays null for the window's whole life, so in showBackButton() just
    // one half acts on a given phone.
    if (m_isTouch)
        backButton = findIn<QPushButton>(m_form, "backButton");
    else
        m_softkeyFrame = findIn<QFrame>(m_form, "m_softkeyFrame");
    menuFrame = findIn<QFrame>(m_form, "menuFrame");
    m_AccessLocationFrame = findIn<QFrame>(m_form, "m_AccessLocationFrame");
    accessLocationButton = findIn<QPushButton>(m_form, "accessLocationButton");
    clearPasswordButton = findIn<QPushButton>(m_form, "clearPasswordButton");
    downloadButton = findIn<QPushButton>(m_form, "downloadButton");
    exitButton = findIn<QPushButton>(m_form, "exitButton");
    label_text = findIn<QLabel>(m_form, "label_text");
    m_alwaysAllowRB = findIn<QRadioButton>(m_form, "m_alwaysAllowRB");
    m_alwaysAskRB = findIn<QRadioButton>(m_form, "m_alwaysAskRB");
    m_neverAllowRB = findIn<QRadioButton>(m_form, "m_neverAllowRB");

    setWindowFlags(flags);
    attachToScreen();

    if (backButton) {
        backButton->show();
        connect(backButton, &QPushButton::clicked, this, &OptionsWindow::onCloseClicked);
    }
    if (clearPasswordButton)
        connect(clearPasswordButton, &QPushButton::clicked, this, &OptionsWindow::onClearPasswordClicked);
    if (exitButton)
        connect(exitButton, &QPushButton::clicked, this, &OptionsWindow::onExitClicked);
    if (accessLocationButton)
        connect(accessLocationButton, &QPushButton::clicked, this, &OptionsWindow::AccessLocationClicked);
    if (downloadButton)
        connect(downloadButton, &QPushButton::clicked, this, &OptionsWindow::onDownloadManagerClicked);
    for (QRadioButton *radio : {m_alwaysAllowRB, m_alwaysAskRB, m_neverAllowRB}) {
        if (radio)
            connect(radio, &QRadioButton::clicked, this, &OptionsWindow::onRadioButtonClicked);
    }

    // Only runtimes after 1.0 let an app use the location.
    const WebAppManager *webApp = WebAppManager::current();
    // Without a web app the version counts as 0.0, which disables the button. "1.0" gives 1.0,
    // which is not above the limit, while "1.1" enables it.
    const double runtimeVersion = webApp ? webApp->runtimeVersion().toDouble() : 0.0;
    if (accessLocationButton)
        accessLocationButton->setEnabled(runtimeVersion > 1.0);

    if (m_softkeyFrame)
        m_softkeyFrame->show();
    if (m_AccessLocationFrame)
        m_AccessLocationFrame->hide();
    if (label_text)
        label_text->setText(currentWebAppName());
}

OptionsWindow::~OptionsWindow()
{
    WriteLog(4, kTag, "Destructing...\n");
    delete m_form;
}

void OptionsWindow::detach()
{
    // The receiver of windowClosed hides the menu; it stays on its view.
    removeFilterFromParent();
    // Turned back now, so that the next opening starts on the menu page.
    if (m_locationPageShown)
        hideAccessLocationPage();
    emit windowClosed(QStringLiteral("optionclose"));
}

void OptionsWindow::hideAccessLocationPage()
{
    m_locationPageShown = false;
    if (m_AccessLocationFrame)
        m_AccessLocationFrame->hide();
    if (menuFrame)
        menuFrame->show();
}

void OptionsWindow::showBackButton(bool show)
{
    if (show) {
        if (backButton) {
            backButton->setEnabled(true);
            backButton->show();
        }
        if (m_softkeyFrame)
            m_softkeyFrame->hide();
        return;
    }
    if (backButton) {
        backButton->setEnabled(false);
        backButton->hide();
    }
    if (m_softkeyFrame)
        m_softkeyFrame->show();
}

void OptionsWindow::onCloseClicked()
{
    detach();
}

void OptionsWindow::close()
{
    detach();
}

void OptionsWindow::onExitClicked()
{
    // The signal goes out before the manager is asked to close, so directly connected receivers
    // have run by then. When the current web app is no BrinWidgetManager, or there is none, the
    // cast gives null and the signal is all that happens.
    emit windowClosed(QStringLiteral("appexit"));
    if (auto *manager = qobject_cast<BrinWidgetManager *>(WebAppManager::current()))
        manager->requestClose();
}

void OptionsWindow::AccessLocationClicked()
{
    const WebAppManager *webApp = WebAppManager::current();
    // setChecked() does not emit clicked, so showing the present setting neither stores nor
    // reports it again. Without a web app the value is -1 and the buttons stay as they are.
    switch (webApp ? webApp->accessLocation() : -1) {
    case 0:
        if (m_alwaysAskRB)
            m_alwaysAskRB->setChecked(true);
        break;
    case 1:
        if (m_alwaysAllowRB)
            m_alwaysAllowRB->setChecked(true);
        break;
    case 2:
        if (m_neverAllowRB)
            m_neverAllowRB->setChecked(true);
        break;
    default:
        break;
    }
    m_locationPageShown = true;
    if (m_AccessLocationFrame)
        m_AccessLocationFrame->show();
    if (menuFrame)
        menuFrame->hide();
}

void OptionsWindow::onRadioButtonClicked()
{
    // Reads the buttons' state instead of the sender, so checkAndReport() can call this directly.
    // Choosing "always allow", for example, stores "1" and, for an app from a web server, posts
    // "Allow".
    const AccessChoice *choice = nullptr;
    if (m_alwaysAllowRB && m_alwaysAllowRB->isChecked())
        choice = &kAlwaysAllow;
    else if (m_neverAllowRB && m_neverAllowRB->isChecked())
        choice = &kNeverAllow;
    else if (m_alwaysAskRB && m_alwaysAskRB->isChecked())
        choice = &kAlwaysAsk;
    // With no button checked nothing is stored, though an app from a web server is still sent "0".
    if (choice)
        TorvalineDeviceEngine::instance()->storeAccessLocation(QLatin1String(choice->stored));
    const WebAppManager *webApp = WebAppManager::current();
    // A page of a web server learns the choice; a local app keeps it.
    if (webApp && !webApp->isLocalWebApp())
        emit postRequest(choice ? QLatin1String(choice->reported) : QStringLiteral("0"));
}

void OptionsWindow::checkAndReport(QRadioButton *button)
{
    // A label click on the choice already made stops here, so it is not stored or posted twice.
    if (!button || button->isChecked())
        return;
    // Checking a button from code emits no clicked signal, so the slot has to be called by hand,
    // and after the check, since it reads the buttons' state.
    button->setChecked(true);
    onRadioButtonClicked();
}

void OptionsWindow::onAlwaysAskLabelClicked()
{
    checkAndReport(m_alwaysAskRB);
}

void OptionsWindow::onAlwaysAllowLabelClicked()
{
    checkAndReport(m_alwaysAllowRB);
}

void OptionsWindow::onNeverAllowedLabelClicked()
{
    checkAndReport(m_neverAllowRB);
}

void OptionsWindow::onClearPasswordClicked()
{
    emit clearPassword();
    // The button is judged anew after the signal, when a directly connected receiver has already
    // dealt with the saved login.
    showHidePasswordButton();
}

void OptionsWindow::showHidePasswordButton()
{
    if (!menuFrame || !clearPasswordButton)
        return;
    WebAppSettingsController *settings = WebAppSettingsController::instance();
    const bool saved = settings->hasLoginInfo(settings->currentAppKey());
    // The frame changes only when the entry does, so opening the menu again
    // and again never grows or shrinks it further.
    if (saved != clearPasswordButton->isHidden())
        return;
    // isHidden() tells whether the button itself was hidden, whatever its parents show, so the
    // test above also holds while the menu is not on the screen. With a button 40 high and a frame
    // of 200, losing the login gives 200 - 40 = 160 and hides the button; a second call finds it
    // hidden and returns; a new login brings back 200.
    const int step = clearPasswordButton->height();
    QRect frame = menuFrame->geometry();
    frame.setHeight(frame.height() + (saved ? step : -step));
    menuFrame->setGeometry(frame);
    clearPasswordButton->setVisible(saved);
}

void OptionsWindow::onDownloadManagerClicked()
{
    DownloadManager::instance()->showDownloadManager();
}

void OptionsWindow::showEvent(QShowEvent *event)
{
    // Both steps are repeated at each showing, since the screen and the saved login may have
    // changed while the menu was hidden.
    attachToScreen();
    showHidePasswordButton();
    TorvalineAbstractPopup::showEvent(event);
}

bool OptionsWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (filterNavigationEvent(watched, event))
        return true;
    // The filter may still be installed while the menu is hidden; keys then pass on untouched.
    if (!isVisible())
        return false;
    switch (releasedPhoneKey(event)) {
    case PhoneKeyRightSoft:
        detach();
        return true;
    // Swallowed, so that the release of the select key does not reach the watched object behind
    // the menu.
    case PhoneKeySelect:
        return true;
    default:
        return false;
    }
}
