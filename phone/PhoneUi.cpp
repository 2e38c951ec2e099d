#include "phone/PhoneUi.h"

#include "runtime/BrinWidgetManager.h"

#include "device/DeviceSkin.h"
#include "device/DeviceSkinParameters.h"
#include "phone/PhoneChrome.h"
#include "device/QTorvalineEvent.h"

#include "core/Constants.h"
#include "core/Log.h"
#include "runtime/PhoneScreenScript.h"
#include "runtime/TorvalineWebPage.h"
#include "views/DefaultPageView.h"
#include "views/SimWebViewFactory.h"
#include "views/TorvalineViewController.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QKeySequence>
#include <QMenu>
#include <QUrl>

namespace {

const char *const LogTag = "PhoneUi";
const char *const OrientationButton = "Orientation";
const char *const RotateText = "Rotate";
const QKeySequence RotateShortcut(Qt::CTRL | Qt::Key_F11);

// What the skin at skinFile is built from as it is now: the name, size and
// modification time of each file in its folder, the pictures included.
QByteArray skinStamp(const QString &skinFile)
{
    QFileInfo skin(skinFile);
    const QDir folder = skin.isDir() ? QDir(skinFile) : skin.dir();
    QByteArray stamp;
    for (const QFileInfo &file : folder.entryInfoList(QDir::Files | QDir::Hidden, QDir::Name))
        stamp += file.fileName().toUtf8() + '\0' + QByteArray::number(file.size()) + '\0'
                 + QByteArray::number(file.lastModified().toMSecsSinceEpoch()) + '\0';
    return stamp;
}

} // namespace

PhoneUi::PhoneUi(PhoneChrome *owner)
    : m_owner(owner)
    , m_contextMenu(new QMenu(this))
    , m_rotateAction(new QAction(tr(RotateText), this))
{
    WriteLog(4, LogTag, "Constructing...\n");
    auto *closeAction = new QAction(tr(gCloseWebAppText.latin1()), m_contextMenu);
    m_contextMenu->addAction(closeAction);
    m_contextMenu->setStyleSheet(gMenuStyleSheet);
    connect(closeAction, &QAction::triggered, this, &PhoneUi::closeWebAppSlot);
    // The menu shows the shortcut; the control panel's shortcuts take the
    // key in every window of the program.
    m_rotateAction->setShortcut(RotateShortcut);
    m_rotateAction->setShortcutContext(Qt::WidgetShortcut);
    m_rotateAction->setEnabled(false);
    connect(m_rotateAction, &QAction::triggered, this, &PhoneUi::rotateSlot);
    setAttribute(Qt::WA_NoSystemBackground);
    WriteLog(4, LogTag, "Construction complete...\n");
}

PhoneUi::~PhoneUi()
{
    WriteLog(4, LogTag, "Destructing ...\n");
    if (m_viewController)
        TorvalineViewController::destroyInstance(false);
    // The default page view may sit in the skin; it goes first so the skin
    // does not take it along.
    delete m_defaultPageView;
    delete m_deviceSkin;
    delete m_contextMenu;
}

void PhoneUi::setDefaultPage(bool defaultPage)
{
    m_defaultPage = defaultPage;
}

bool PhoneUi::setDeviceProfile(const QString &skinFile, int mode, int resolution, QString *problem)
{
    const QByteArray stamp = skinStamp(skinFile);
    // The same device keeps its skin: only its views are made anew.
    const bool keepSkin = m_deviceSkin && skinFile == m_skinFile && stamp == m_skinStamp;
    closeViews(keepSkin);
    if (keepSkin)
        restoreSkin();
    else
        createSkin(skinFile, problem);
    m_skinStamp = stamp;
    if (m_defaultPage)
        createDefaultPageView(mode, resolution);
    else
        createWebAppViews(mode, resolution);
    m_skinFile = skinFile;
    m_mode = mode;
    m_resolution = resolution;
    // A new skin stands upright; the kept default page view turns with it.
    setPagesLandscape(false);
    return m_deviceSkin;
}

void PhoneUi::closeViews(bool keepSkin)
{
    if (m_viewController) {
        if (QWidget *view = m_viewController->currentView()) {
            // Popups open on the view close on this event.
            QTorvalineEvent event(EventViewClose);
            QCoreApplication::sendEvent(view, &event);
        }
        m_viewController->setViewParent(nullptr, Qt::WindowFlags());
        TorvalineViewController::destroyInstance(true);
        m_viewController = nullptr;
    }
    if (m_deviceSkin) {
        // The default page view outlives every skin.
        if (m_defaultPageView)
            m_defaultPageView->setParent(nullptr);
        if (keepSkin)
            return;
        m_deviceSkin->disconnect();
        m_deviceSkin->deleteLater();
        m_deviceSkin = nullptr;
    }
}

void PhoneUi::createSkin(const QString &skinFile, QString *problem)
{
    WriteLog(4, LogTag, "Creating device skin : %s\n", skinFile);
    DeviceSkinParameters parameters;
    QString errorMessage;
    if (!parameters.load(skinFile, &errorMessage)) {
        WriteLog(1, LogTag, "Reading skin file failed ,ErrorMeesage=%s\n", errorMessage);
        if (problem)
            *problem = errorMessage;
    } else {
        auto *skin = new DeviceSkin(parameters, this);
        if (!skin->isValid()) {
            WriteLog(1, LogTag, "Error creating DeviceSkin..\n");
            if (problem)
                *problem = tr("The skin %1 has no picture of the phone.").arg(skinFile);
            delete skin;
        } else {
            m_deviceSkin = skin;
            if (m_deviceSkin->supportsPortrait())
                m_deviceSkin->applyPortraitLayout();
        }
    }
    const bool canRotate = m_deviceSkin && m_deviceSkin->canRotate();
    m_rotateAction->setEnabled(canRotate);
    if (canRotate)
        m_contextMenu->addAction(m_rotateAction);
    else
        m_contextMenu->removeAction(m_rotateAction);
    WriteLog(4, LogTag, "DeviceSkin created\n");
}

void PhoneUi::restoreSkin()
{
    WriteLog(4, LogTag, "Keeping the device skin\n");
    // Hidden, as a new skin is, until setUrl shows it: a view put into a
    // shown skin is shown before it has its size, and its page is laid out
    // for the wrong width.
    m_deviceSkin->hide();
    m_deviceSkin->restoreFirstState();
    if (m_deviceSkin->supportsPortrait())
        m_deviceSkin->applyPortraitLayout();
}

void PhoneUi::createDefaultPageView(int mode, int resolution)
{
    WriteLog(4, LogTag, "Creating DefaultPageView \n");
    if (!m_defaultPageView)
        m_defaultPageView = SimWebViewFactory::createDefaultView(mode, resolution);
    // Without a skin the phone stays empty: the view waits, hidden, for the next profile.
    if (m_deviceSkin && m_defaultPageView) {
        m_defaultPageView->setParent(m_deviceSkin, Qt::SubWindow);
        m_deviceSkin->setView(m_defaultPageView);
    }
    WriteLog(4, LogTag, "DefaultPageView created\n");
}

void PhoneUi::createWebAppViews(int mode, int resolution)
{
    WriteLog(4, LogTag, "Creating WebAppView  \n");
    // Views without a skin would become windows of their own.
    if (!m_deviceSkin) {
        WriteLog(1, LogTag, "No device skin: the phone shows no page\n");
        return;
    }
    if (!m_viewController) {
        m_viewController = TorvalineViewController::instance();
        connect(m_viewController, &TorvalineViewController::loadStarted, m_owner, &PhoneChrome::loadStartedSlot);
        connect(m_viewController, &TorvalineViewController::loadFinished, m_owner, &PhoneChrome::loadFinishedSlot);
    }
    m_viewController->createView(mode, resolution);
    m_viewController->setViewParent(m_deviceSkin, Qt::SubWindow);
    m_deviceSkin->setView(m_viewController->currentView());
    connect(m_viewController, &TorvalineViewController::viewChanged, this, &PhoneUi::viewChangedSlot);
    connect(m_viewController, &TorvalineViewController::showWebInspector, this, &PhoneUi::showWebInspectorSlot);
    connect(m_viewController, &TorvalineViewController::closeWebApp, this, &PhoneUi::closeWebAppSlot);
    WriteLog(4, LogTag, "WebAppView created \n");
}

void PhoneUi::setUrl(const QString &url)
{
    WriteLog(4, LogTag, "setUrl %s \n", url);
    if (m_defaultPage) {
        if (m_defaultPageView)
            m_defaultPageView->setUrl(QUrl(url));
    } else if (m_viewController) {
        m_viewController->setUrl(url);
    }
    WriteLog(4, LogTag, "m_deviceSkin->show()");
    if (m_deviceSkin)
        m_deviceSkin->show();
    WriteLog(4, LogTag, "setUrl complete");
}

void PhoneUi::setOrientation(int value)
{
    if (m_defaultPage) {
        if (m_deviceSkin)
            m_deviceSkin->setFloatButtonVisible(QLatin1String(OrientationButton), false);
        return;
    }
    // Only the skin's buttons show whether the app is local: a URL app's
    // pages get the platform's objects as a local app's do.
    if (m_deviceSkin)
        m_deviceSkin->setOrientation(value == 0);
}

void PhoneUi::reload()
{
    if (!m_defaultPage && m_viewController)
        m_viewController->reload();
}

QWebPage *PhoneUi::currentPage() const
{
    return m_viewController ? m_viewController->currentPage() : nullptr;
}

void PhoneUi::executeWindowOnUnload()
{
    // Only a web app has an unload handler to run; a controller made here
    // would be a stray one while the default page is shown.
    if (m_viewController)
        m_viewController->executeWindowOnUnload();
}

void PhoneUi::viewChangedSlot(QWidget *view)
{
    if (m_deviceSkin)
        m_deviceSkin->setView(view);
}

void PhoneUi::showWebInspectorSlot()
{
    emit m_owner->showWebInspector();
}

void PhoneUi::closeWebAppSlot()
{
    // The control panel's road closes it, after a request that runs.
    BrinWidgetManager::instance()->requestClose();
}

bool PhoneUi::isLandscape() const
{
    return m_deviceSkin && !m_deviceSkin->isPortraitLayout();
}

QList<SimWebView *> PhoneUi::pageViews() const
{
    QList<SimWebView *> views;
    if (m_viewController) {
        views << m_viewController->webAppView() << m_viewController->browserView();
    } else if (m_defaultPage && m_defaultPageView) {
        views << m_defaultPageView;
    }
    views.removeAll(nullptr);
    return views;
}

void PhoneUi::rotateSlot()
{
    if (!m_deviceSkin || !m_deviceSkin->canRotate())
        return;
    // The pages learn of the turn from a script, which a stopped page
    // cannot run: the turn waits for the resume.
    if (m_pausedHold && m_pausedHold("Turning the phone", [this] { rotateSlot(); }))
        return;
    const bool landscape = m_deviceSkin->isPortraitLayout();
    WriteLog(4, LogTag, "rotate to %s\n", landscape ? "landscape" : "portrait");
    if (landscape)
        m_deviceSkin->applyLandscapeLayout();
    else
        m_deviceSkin->applyPortraitLayout();
    // Only the shown view sits on the screen; the other takes the turned
    // layout when it is shown, and its page learns of the turn now.
    setPagesLandscape(landscape);
}

void PhoneUi::setPagesLandscape(bool landscape)
{
    for (SimWebView *view : pageViews()) {
        if (TorvalineWebPage *page = view->torvalinePage())
            page->screenScript()->setLandscape(landscape);
    }
}

void PhoneUi::contextMenuEvent(QContextMenuEvent *event)
{
    if (m_defaultPage)
        return;
    m_contextMenu->popup(event->globalPos());
    event->accept();
}
