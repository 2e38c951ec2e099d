/*
 * Ties a popup to the page view it covers: attaching makes it a child of the current view and an
 * event filter on it, and detaching undoes both. Derived popups call the shared filter from their
 * own eventFilter, and through it a reload or close of the views reaches their detach().
 */
#include "views/TorvalineAbstractPopup.h"

#include "core/WebAppManager.h"
#include "device/PhoneKeys.h"
#include "device/QDeviceSkinEvent.h"
#include "views/PopupScreen.h"

#include <QKeyEvent>

namespace {

bool currentWebAppIsTouch()
{
    const WebAppManager *manager = WebAppManager::current();
    return manager && manager->isTouchType();
}

bool isCursorKey(int keyCode)
{
    return keyCode >= PhoneKeyRight && keyCode <= PhoneKeyUp;
}

bool isNavigationKey(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter || (key >= Qt::Key_Left && key <= Qt::Key_Down);
}

} // namespace

TorvalineAbstractPopup::TorvalineAbstractPopup(QWidget *parent)
    : QWidget(parent, Qt::WindowFlags())
    , m_isTouch(currentWebAppIsTouch())
{
}

void TorvalineAbstractPopup::reparent(QWidget *parent, Qt::WindowFlags flags)
{
    removeFilterFromParent();
    if (parent) {
        // Removing first keeps a single filter when the parent does not change.
        parent->removeEventFilter(this);
        parent->installEventFilter(this);
    }
    setParent(parent, flags);
}

// A popup given window flags such as Qt::Dialog is still a window even under the right parent;
// setParent then drops the window type and makes it a plain child. With no current view the popup
// ends up without a parent.
void TorvalineAbstractPopup::attachToScreen()
{
    setAttribute(Qt::WA_NoMousePropagation);
    removeFilterFromParent();
    const PopupScreen *screen = PopupScreen::current();
    QWidget *view = screen ? screen->currentView() : nullptr;
    // Setting the same parent again would hide a popup that is being shown.
    if (view != parentWidget() || isWindow())
        setParent(view);
    if (view) {
        view->removeEventFilter(this);
        view->installEventFilter(this);
    }
}

void TorvalineAbstractPopup::detachFromScreen()
{
    // This is QWidget::close(), which is not virtual, so a derived close() that calls detach() is
    // not entered again. The filter goes before the parent, since it is removed through
    // parentWidget().
    close();
    removeFilterFromParent();
    setParent(nullptr);
}

void TorvalineAbstractPopup::removeFilterFromParent()
{
    if (parentWidget())
        parentWidget()->removeEventFilter(this);
}

int TorvalineAbstractPopup::releasedPhoneKey(const QEvent *event)
{
    if (int(event->type()) != EventSkinKeyRelease)
        return 0;
    const auto *skinEvent = dynamic_cast<const QDeviceSkinEvent *>(event);
    return skinEvent ? skinEvent->keyCode() : 0;
}

bool TorvalineAbstractPopup::filterNavigationEvent(QObject *watched, QEvent *event)
{
    Q_UNUSED(watched)
    const int type = event->type();
    if (!m_isTouch && isVisible() && isCursorKey(releasedPhoneKey(event)))
        return true;
    if ((type == QEvent::KeyPress || type == QEvent::KeyRelease) && isVisible()) {
        if (isNavigationKey(static_cast<QKeyEvent *>(event)->key()))
            return true;
    }
    // This applies to a hidden popup too, and the event still goes on to the view.
    if (type == EventViewReload || type == EventViewClose)
        detach();
    return false;
}
