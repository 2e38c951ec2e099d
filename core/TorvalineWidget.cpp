/*
 * Turns mouse events of a window's frame widgets into moving, resizing and closing the window, and
 * reloads the translation when the locale changes. eventFilter() passes presses, moves and
 * releases to three handlers that share the drag and resize flags, the two origins and
 * m_closeArmed. A press starts both a drag and a resize; the name of the widget that gets the
 * moves decides which one happens. The release closes the window if the close is armed, and
 * otherwise ends the drag.
 */
#include "core/TorvalineWidget.h"

#include "core/Log.h"
#include "core/Platform.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QLocale>
#include <QMouseEvent>
#include <QScreen>
#include <QTranslator>

namespace {

const QString gCloseHandleName = QStringLiteral("frameHandleRight");
const QString gResizeHandleName = QStringLiteral("events_exapndable_handle");
// Both corners belong to the rectangle: 186 to 201 and 8 to 23 are 16 pixels each. The coordinates
// are relative to the close handle widget, not the window.
const QRect gCloseSpot(QPoint(186, 8), QPoint(201, 23));
// The pointer must stay this far below the top of the usable screen area
// while a window is dragged, so its frame cannot be pushed out of reach.
const int gTopMargin = 10;

QString closeSpotStyleSheet(const QString &image)
{
    return QStringLiteral("min-width:208px;min-height:53px;background-image:url(") + image
        + QStringLiteral(");background-repeat:no-repeat;");
}

bool isNamed(QObject *object, const QString &name)
{
    return object && object->objectName() == name;
}

} // namespace

TorvalineWidget::TorvalineWidget(QWidget *parent)
    : QWidget(parent)
{
    WriteLog(4, "TorvalineWidget", "Constructing..\n");
    setAttribute(Qt::WA_Hover);
}

TorvalineWidget::~TorvalineWidget()
{
    WriteLog(4, "TorvalineWidget", "Destructing...\n");
}

QString TorvalineWidget::closeHandleName()
{
    return gCloseHandleName;
}

QString TorvalineWidget::resizeHandleName()
{
    return gResizeHandleName;
}

QRect TorvalineWidget::closeSpot()
{
    return gCloseSpot;
}

// The event type makes the casts valid. Returning true keeps the event from the watched widget;
// what the handlers decline goes on to QWidget.
bool TorvalineWidget::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (mousePress(watched, static_cast<QMouseEvent *>(event)))
            return true;
        break;
    case QEvent::MouseMove:
        if (mouseMove(watched, static_cast<QMouseEvent *>(event)))
            return true;
        break;
    case QEvent::MouseButtonRelease:
        if (mouseRelease(watched, static_cast<QMouseEvent *>(event)))
            return true;
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

bool TorvalineWidget::mousePress(QObject *watched, QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return false;
    if (isNamed(watched, gCloseHandleName) && gCloseSpot.contains(event->pos())) {
        setCloseSpotLook(watched, CloseSpotLook::Pressed);
        m_closeArmed = true;
    }
    // Both are set whatever widget was pressed, and both origins start at the same point. Global
    // coordinates are used because local ones would shift as the window moves under the pointer.
    m_dragging = true;
    m_resizing = true;
    m_dragOrigin = event->globalPos();
    m_resizeOrigin = event->globalPos();
    return true;
}

bool TorvalineWidget::mouseMove(QObject *watched, QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return false;
    const QPoint local = event->pos();
    const QPoint global = event->globalPos();
    if (isNamed(watched, gCloseHandleName)) {
        const bool insideX = local.x() >= gCloseSpot.left() && local.x() <= gCloseSpot.right();
        const bool insideY = local.y() >= gCloseSpot.top() && local.y() <= gCloseSpot.bottom();
        if (!insideX) {
            setCloseSpotLook(watched, CloseSpotLook::Normal);
        } else if (insideY) {
            setCloseSpotLook(watched, CloseSpotLook::Hovered);
            m_closeArmed = true;
        }
        // Leaving the spot with the button held cancels the close, as a
        // push button does.
        if (!insideX || !insideY)
            m_closeArmed = false;
    }
    // Any watched widget but the resize handle moves the window, the close handle included.
    const bool onResizeHandle = isNamed(watched, gResizeHandleName);
    if (m_dragging && !onResizeHandle) {
        const QScreen *screen = QGuiApplication::primaryScreen();
        const QRect available = screen ? screen->availableGeometry() : QRect();
        // With the usable area starting at 0, the pointer must be at 11 or lower. Without a screen
        // the empty rectangle has its bottom at -1, so no position passes and the window stays
        // put.
        if (global.y() > available.top() + gTopMargin && global.y() <= available.bottom()) {
            // The origin advances with each accepted move, so only the latest step is added: a
            // window at (100, 100) with the pointer going from (500, 300) to (510, 305) lands at
            // (110, 105). Refused moves leave the origin alone, so the window catches up when the
            // pointer returns.
            move(pos() + global - m_dragOrigin);
            m_dragOrigin = global;
            return true;
        }
        return false;
    }
    if (m_resizing && onResizeHandle) {
        const QPoint delta = global - m_resizeOrigin;
        // Width and height grow by the pointer's step while the top left corner stays: 300 by 200
        // and a step of (5, -3) give 305 by 197.
        resize(width() + delta.x(), height() + delta.y());
        m_resizeOrigin = global;
        return true;
    }
    return false;
}

bool TorvalineWidget::mouseRelease(QObject *watched, QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !(m_dragging || m_resizing || m_reserved || m_closeArmed))
        return false;
    if (isNamed(watched, gCloseHandleName) && gCloseSpot.contains(event->pos())) {
        setCloseSpotLook(watched, CloseSpotLook::Normal);
        m_closeArmed = true;
    }
    if (m_closeArmed) {
        // State is cleared before close(), so a window shown again starts without a drag, and no
        // member is touched after the call.
        m_closeArmed = false;
        m_dragging = false;
        m_resizing = false;
        close();
        return true;
    }
    m_dragging = false;
    if (isNamed(watched, gResizeHandleName))
        m_resizing = false;
    return true;
}

void TorvalineWidget::setCloseSpotLook(QObject *handle, CloseSpotLook look)
{
    auto *widget = qobject_cast<QWidget *>(handle);
    if (!widget)
        return;
    switch (look) {
    case CloseSpotLook::Normal:
        widget->setStyleSheet(closeSpotStyleSheet(QStringLiteral(":/Window-assets/top_right_for_webinspector.png")));
        break;
    case CloseSpotLook::Hovered:
        widget->setStyleSheet(
            closeSpotStyleSheet(QStringLiteral(":/Window-assets/top_right_for_webinspector_hover.png")));
        break;
    case CloseSpotLook::Pressed:
        widget->setStyleSheet(
            closeSpotStyleSheet(QStringLiteral(":/Window-assets/top_right_for_webinspector_clicked.png")));
        break;
    }
}

void TorvalineWidget::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LocaleChange)
        reloadTranslation();
    QWidget::changeEvent(event);
}

// Looks for the file of the system locale, "Kordane_de_DE.qm" for German in Germany, and falls
// back to the English one. Slots of languageChanged() have to fetch their texts directly in the
// call; a queued slot would run after the translator is gone.
void TorvalineWidget::reloadTranslation()
{
    const QString prefix = Platform::programFolder() + QStringLiteral("/translations/Kordane_");
    QTranslator translator;
    if (!translator.load(prefix + QLocale::system().name() + QStringLiteral(".qm")))
        translator.load(prefix + QStringLiteral("en_US.qm"));
    QCoreApplication::installTranslator(&translator);
    emit languageChanged();
    // The translator leaves the application again when it goes out of scope.
}
