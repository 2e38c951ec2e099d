/*
 * Shows a phone picture as a widget and turns mouse input on its key areas into key events for the
 * view. Layout changes run through applyTransform, which stores the matrix and derives the key
 * regions, pixmaps, window mask and view position from it. A mouse press goes through pressKeyArea
 * and sendSkinKey, a timer repeats held keys, and releaseKeyArea ends the stroke; these share
 * m_keyDown and m_keyIndex with painting. Without a picture the layout methods do nothing, and
 * without a view from setView no key event is sent.
 */
#include "device/DeviceSkin.h"

#include "device/PhoneKeys.h"
#include "device/QDeviceSkinEvent.h"
#include "device/SkinLayout.h"

#include "core/Diagnostics.h"
#include "core/Log.h"
#include "core/WebAppManager.h"

#include <QBitmap>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

namespace {

// Both rules closed: Qt drops a style sheet it cannot parse as a whole.
const char HomeButtonStyle[] =
    "QPushButton{ border: 0px solid #00AEDE;background-color: rgba(0, 0, 0, 0%);} "
    "QPushButton:pressed{border: 2px solid #00AEDE;background-color: rgba(0, 0, 0, 0%);}";
const char LocalPreviewStyle[] =
    "QPushButton { background-image: url(:/resources/icons/local-preview-icon.png); }";
const char CloudPreviewStyle[] =
    "QPushButton { background-image: url(:/resources/icons/cloud-preview-icon.png); }";

} // namespace

// The parent is also kept as m_owner, the widget whose mask, size and position follow the skin.
// m_keyRegions gets its full size here because applyTransform assigns its entries by index.
DeviceSkin::DeviceSkin(const DeviceSkinParameters &parameters, QWidget *parent)
    : QWidget(parent)
    , m_skin(parameters)
    , m_keyRegions(parameters.areas.size())
    , m_owner(parent)
    , m_repeatTimer(new QTimer(this))
    // A skin that only turns sideways starts in its landscape layout.
    , m_portraitLayout(parameters.portrait || !parameters.landscape)
    , m_homeButton(new QPushButton(this))
{
    WriteLog(4, "DeviceSkin", "Constructing..\n");
    m_repeatTimer->setObjectName(QStringLiteral("repeatTimer"));
    setMouseTracking(false);
    setAttribute(Qt::WA_NoSystemBackground);

    m_homeButton->setObjectName(QStringLiteral("HomeScreenWidget"));
    m_homeButton->hide();
    m_homeButton->setAttribute(Qt::WA_OpaquePaintEvent);
    m_homeButton->setStyleSheet(QLatin1String(HomeButtonStyle));

    if (isUsable("construction"))
        applyTransform(QTransform());

    connect(m_repeatTimer, &QTimer::timeout, this, &DeviceSkin::skinKeyRepeat);
    connect(m_homeButton, &QPushButton::clicked, this, &DeviceSkin::homescreenClicked);

    // Remembered in the order of the areas, so restoreFirstState can put each toggle back by
    // index.
    for (const SkinKeyArea &area : qAsConst(m_skin.areas))
        m_firstToggles.append(area.toggleActive);

    // One button per record in the same order; layoutFloatButtons and setFloatButtonVisible pair
    // the two lists by index.
    for (const SkinFloatButton &record : qAsConst(m_skin.floatButtons)) {
        auto *button = new QPushButton(this);
        button->setFlat(true);
        m_floatButtonList.append(button);
        button->show();
        button->setFixedSize(record.size);
        button->setEnabled(false);
    }
}

DeviceSkin::~DeviceSkin()
{
    m_repeatTimer->stop();
    WriteLog(4, "DeviceSkin", "Destructing...\n");
}

bool DeviceSkin::isValid() const
{
    return !m_skin.upImage.isNull();
}

bool DeviceSkin::isUsable(const char *operation) const
{
    if (isValid())
        return true;
    WriteLog(1, "DeviceSkin", "%s ignored: the skin has no picture\n", operation);
    return false;
}

bool DeviceSkin::supportsPortrait() const
{
    return m_skin.portrait;
}

bool DeviceSkin::supportsLandscape() const
{
    return m_skin.landscape;
}

void DeviceSkin::setView(QWidget *view)
{
    if (!view)
        return;
    // Stored before the picture is checked, so floatButtonPressed reaches the view even when the
    // skin cannot be laid out.
    m_view = view;
    if (!isUsable("setView"))
        return;
    m_view->setFocus(Qt::OtherFocusReason);
    applyCurrentLayout();
}

void DeviceSkin::applyCurrentLayout()
{
    if (m_portraitLayout && m_skin.portrait) {
        applyPortraitLayout();
    } else if (!m_portraitLayout && m_skin.landscape) {
        applyLandscapeLayout();
    } else if (m_view) {
        // A skin that names neither layout (every skin in the old format)
        // still shows its view on the screen rectangle.
        m_view->setGeometry(m_matrix.mapRect(m_skin.screen));
    }
}

void DeviceSkin::applyTransform(const QTransform &m)
{
    if (!isUsable("applyTransform"))
        return;
    const QTransform matrix = SkinLayout::pictureTransform(m, m_skin.upImage.size());
    // Every layout change passes here, most of them with the pictures already
    // turned this way: converting them and tracing the outline again is the
    // costliest part of building a phone.
    const bool turned = m_pixUp.isNull() || matrix != m_matrix;
    // Set after the comparison with the old matrix and before the steps below, which all read it.
    m_matrix = matrix;
    for (int i = 0; i < m_skin.areas.size(); ++i)
        m_keyRegions[i] = SkinLayout::keyRegion(m_skin.areas.at(i).polygon, m_matrix);
    if (turned)
        updatePixmaps();
    // Needed even when the pictures were kept: setPhoneOpen(false) leaves the closed mask on the
    // owner, and restoreFirstState counts on this call to bring the open one back.
    applyShape();
    if (m_view)
        m_view->move(m_matrix.mapRect(m_skin.screen).topLeft());
}

void DeviceSkin::updatePixmaps()
{
    const bool turned = !m_matrix.isIdentity();
    // Starts from the untouched source images each time, so repeated turns do not add up losses.
    QImage up = m_skin.upImage;
    QImage closed = m_skin.closedImage;
    if (turned) {
        up = up.transformed(m_matrix, Qt::FastTransformation);
        if (!closed.isNull())
            closed = closed.transformed(m_matrix, Qt::SmoothTransformation);
    }
    m_pixUp = QPixmap::fromImage(up);
    // Made again, turned this way, when a key is next drawn pressed.
    m_pixDown = QPixmap();
    m_pixClosed = QPixmap::fromImage(closed, Qt::AvoidDither);
    // Kept because applyShape and setPhoneOpen need the outline again without a change of picture.
    m_upShape = QRegion(m_pixUp.mask());
}

const QPixmap &DeviceSkin::downPixmap()
{
    // A failed load is remembered too; otherwise each repaint with a pressed key would try the
    // load again and log the error again. The caller then gets a null pixmap.
    if (!m_pixDown.isNull() || m_downUnreadable)
        return m_pixDown;
    QString error;
    if (!m_skin.loadDownImage(&error)) {
        m_downUnreadable = true;
        WriteLog(1, "DeviceSkin", "%s\n", error);
        return m_pixDown;
    }
    // Turned by the same matrix as the main picture, so one rectangle marks the same key in both.
    const QImage down = m_matrix.isIdentity() ? m_skin.downImage
                                              : m_skin.downImage.transformed(m_matrix, Qt::FastTransformation);
    m_pixDown = QPixmap::fromImage(down, Qt::AvoidDither);
    return m_pixDown;
}

void DeviceSkin::applyShape()
{
    // Takes the size after turning: a picture of 300 by 600 makes a widget of 600 by 300 after a
    // quarter turn.
    setFixedSize(m_pixUp.size());
    if (m_owner) {
        m_owner->setMask(m_upShape);
        m_owner->setFixedSize(m_pixUp.size());
    }
}

void DeviceSkin::applyPortraitLayout()
{
    if (!m_skin.portrait || !isUsable("applyPortraitLayout"))
        return;
    // Comes before the view is placed, because applyTransform moves the view too and would undo
    // the geometry set below.
    applyTransform(QTransform());
    if (m_view) {
        // A skin without a status bar image passes 0 here, the height of a null QImage.
        m_view->setGeometry(SkinLayout::portraitViewGeometry(m_skin.screen, m_skin.statusbarPortraitImage.height()));
        m_homeButton->hide();
    }
    m_portraitLayout = true;
    layoutFloatButtons(true);
    if (m_owner)
        m_owner->update();
}

void DeviceSkin::applyLandscapeLayout()
{
    if (!m_skin.landscape || !isUsable("applyLandscapeLayout"))
        return;
    applyTransform(SkinLayout::landscapeRotation());
    if (m_view) {
        // Reads m_matrix, so the rotation above must already be in place.
        m_view->setGeometry(SkinLayout::landscapeViewGeometry(m_skin.screen, m_matrix,
                                                              m_skin.statusbarLandscapeImage.height()));
        m_homeButton->hide();
    }
    m_portraitLayout = false;
    layoutFloatButtons(false);
    if (m_owner)
        m_owner->update();
}

void DeviceSkin::layoutFloatButtons(bool portrait)
{
    if (!isUsable("layoutFloatButtons"))
        return;
    const QString suffix = portrait ? QStringLiteral("Portrait") : QStringLiteral("Landscape");
    const QString style = QLatin1String(m_localPreview ? LocalPreviewStyle : CloudPreviewStyle);
    for (int i = 0; i < m_floatButtonList.size(); ++i) {
        const SkinFloatButton &record = m_skin.floatButtons.at(i);
        QPushButton *button = m_floatButtonList.at(i);
        // The size passed is that of the unturned picture; the direction is told by the flag
        // alone.
        button->setGeometry(SkinLayout::floatButtonGeometry(record, m_skin.upImage.size(), portrait));
        // A record "Back" becomes "BackPortrait" or "BackLandscape", so the object name changes
        // with the layout and lookups here go by the record's name.
        button->setObjectName(record.name + suffix);
        qCDebug(lcDevice) << button->objectName();
        button->setStyleSheet(style);
        button->setFlat(true);
    }
}

// Chooses the icon of the float buttons and lays them out again in the present direction; the
// phone itself is not turned.
void DeviceSkin::setOrientation(bool localPreview)
{
    m_localPreview = localPreview;
    layoutFloatButtons(m_portraitLayout);
}

void DeviceSkin::setFloatButtonVisible(const QString &name, bool visible)
{
    // Goes on after a match, so buttons that share a name change together.
    for (int i = 0; i < m_floatButtonList.size(); ++i) {
        if (m_skin.floatButtons.at(i).name == name)
            m_floatButtonList.at(i)->setVisible(visible);
    }
}

void DeviceSkin::setPhoneOpen(bool open)
{
    // Asking for the present state sends no second flip signal.
    if (open == m_isOpen)
        return;
    if (m_owner)
        m_owner->setMask(open ? m_upShape : QRegion(m_pixClosed.mask()));
    // Opening counts as the release of the flip key and closing as its press.
    if (open)
        emit skinKeyReleaseEvent(Qt::Key_Flip, QString(), false);
    else
        emit skinKeyPressEvent(Qt::Key_Flip, QString(), false);
    // Has to change before repaint(), which draws at once and picks the open or closed picture by
    // it.
    m_isOpen = open;
    repaint();
}

void DeviceSkin::restoreFirstState()
{
    // Stopped first, so that no repeat fires for a key of the earlier session.
    m_repeatTimer->stop();
    m_keyDown = false;
    m_keyIndex = 0;
    m_joystickDown = false;
    m_joystickPending = -1;
    // Put back silently: no key events tell a view about the toggles.
    for (int i = 0; i < m_skin.areas.size(); ++i)
        m_skin.areas[i].toggleActive = m_firstToggles.at(i);
    // Dropped before applyTransform below, which would otherwise still move the old view.
    m_view = nullptr;
    m_isOpen = true;
    m_localPreview = false;
    m_homeButton->hide();
    for (QPushButton *button : qAsConst(m_floatButtonList))
        button->show();
    m_portraitLayout = m_skin.portrait || !m_skin.landscape;
    // Goes back to the unturned picture even for a skin with landscape only; the next setView
    // applies the layout that m_portraitLayout names.
    if (isUsable("restoreFirstState"))
        applyTransform(QTransform());
    update();
}

void DeviceSkin::frameChanged(int frame)
{
    qCDebug(lcDevice) << frame;
    // Each new angle rebuilds the pictures, so only every third frame turns them: 45 turns by -45
    // degrees, 46 and 47 are skipped.
    if (frame % 3 == 0)
        applyTransform(QTransform().rotate(-frame));
}

void DeviceSkin::homescreenClicked()
{
    if (!m_skin.homescreen)
        return;
    applyCurrentLayout();
    repaint();
    emit homescreenActive(false);
}

void DeviceSkin::floatButtonPressed(const QString &buttonName)
{
    // The first record with the name decides and an unknown name does nothing. The view gets a
    // release with no press before it.
    for (const SkinFloatButton &record : qAsConst(m_skin.floatButtons)) {
        if (record.name == buttonName) {
            sendSkinKey(EventSkinKeyRelease, record.keyCode, record.name, false);
            return;
        }
    }
}

void DeviceSkin::sendSkinKey(int type, int code, const QString &text, bool autorepeat)
{
    if (!m_view || !QCoreApplication::instance())
        return;
    QDeviceSkinEvent event(type, code, text, autorepeat);
    // Delivered before the call returns and not taken over by Qt, which is why the event can live
    // on the stack.
    QCoreApplication::sendEvent(m_view, &event);
}

bool DeviceSkin::isAreaActive(int index) const
{
    // On a closed phone only the areas marked for that state respond.
    return m_isOpen || m_skin.areas.at(index).activeWhenClosed;
}

QRect DeviceSkin::keyRect(int index) const
{
    return m_keyRegions.at(index).boundingRect();
}

void DeviceSkin::pressKeyArea(int index)
{
    // Recorded even without a view, so that the release and the drag test in mouseMoveEvent still
    // know a key is held.
    m_keyDown = true;
    m_keyIndex = index;
    if (!m_view)
        return;
    SkinKeyArea &area = m_skin.areas[index];
    if (area.keyCode == Qt::Key_Flip) {
        // The flip key is reported by the signals of setPhoneOpen; it sends no event to the view
        // from here and does not repeat.
        setPhoneOpen(!m_isOpen);
    } else if (area.toggle) {
        // Switched before the event is chosen: the first click sends a press and the next one a
        // release, so releaseKeyArea has nothing to send for toggles.
        area.toggleActive = !area.toggleActive;
        sendSkinKey(area.toggleActive ? EventSkinKeyPress : EventSkinKeyRelease, area.keyCode, area.text, false);
    } else {
        sendSkinKey(EventSkinKeyPress, area.keyCode, area.text, false);
        // The first wait is RepeatDelay; from then on skinKeyRepeat restarts the timer with
        // RepeatInterval.
        m_repeatTimer->start(RepeatDelay);
    }
    update(keyRect(index));
}

void DeviceSkin::releaseKeyArea()
{
    if (m_keyIndex < 0 || m_keyIndex >= m_skin.areas.size())
        return;
    // Stopped before the release is sent, so no repeated press can follow it.
    m_repeatTimer->stop();
    m_keyDown = false;
    update(keyRect(m_keyIndex));
    const SkinKeyArea &area = m_skin.areas.at(m_keyIndex);
    // Flip and toggle keys have already reported their change when pressed.
    if (m_view && area.keyCode != Qt::Key_Flip && !area.toggle)
        sendSkinKey(EventSkinKeyRelease, area.keyCode, area.text, false);
}

void DeviceSkin::skinKeyRepeat()
{
    if (!m_view || m_keyIndex < 0 || m_keyIndex >= m_skin.areas.size()) {
        m_repeatTimer->stop();
        return;
    }
    const SkinKeyArea &area = m_skin.areas.at(m_keyIndex);
    // Release then press, both marked as repeats, leaves the key held for the view until the real
    // release arrives.
    sendSkinKey(EventSkinKeyRelease, area.keyCode, area.text, true);
    sendSkinKey(EventSkinKeyPress, area.keyCode, area.text, true);
    m_repeatTimer->start(RepeatInterval);
}

void DeviceSkin::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The body goes first, then the status bar, then the pressed keys on top.
    painter.drawPixmap(0, 0, m_isOpen ? m_pixUp : m_pixClosed);

    const QImage &statusbar = m_portraitLayout ? m_skin.statusbarPortraitImage : m_skin.statusbarLandscapeImage;
    if (!statusbar.isNull())
        painter.drawImage(SkinLayout::statusbarGeometry(m_skin.screen, m_matrix, statusbar.height()), statusbar);

    QList<int> pressed;
    if (m_keyDown)
        pressed.append(m_keyIndex);
    // Toggles that are on stay drawn as pressed after the mouse is released, but on a closed phone
    // only if their area is active there.
    for (int index : qAsConst(m_skin.toggleAreaIndexes)) {
        const SkinKeyArea &area = m_skin.areas.at(index);
        if (area.toggle && area.toggleActive && isAreaActive(index))
            pressed.append(index);
    }
    for (int index : qAsConst(pressed)) {
        if (index < 0 || index >= m_keyRegions.size())
            continue;
        const QRect rect = keyRect(index);
        painter.save();
        // The bounding box of a polygon can reach into neighbouring keys; the clip keeps those
        // from looking pressed. The save and restore around it stop the clip from carrying over to
        // the next key.
        if (m_skin.areas.at(index).polygon.size() > 2)
            painter.setClipRegion(m_keyRegions.at(index));
        // Copies just this key's patch, with the same rectangle for source and target.
        painter.drawPixmap(rect.topLeft(), downPixmap(), rect);
        painter.restore();
    }
}

void DeviceSkin::mousePressEvent(QMouseEvent *event)
{
    const WebAppManager *manager = WebAppManager::current();
    if (manager && manager->isDefaultPageOpened()) {
        // Keys are dead while the default page is open, but the position is still needed for
        // dragging the window.
        m_pressPos = event->pos();
        return;
    }
    if (event->button() == Qt::RightButton) {
        emit popupMenu();
        return;
    }
    m_keyDown = false;
    m_joystickPending = -1;
    for (int i = 0; i < m_keyRegions.size(); ++i) {
        if (!m_keyRegions.at(i).contains(event->pos()) || !isAreaActive(i))
            continue;
        // The search goes on past the joystick, because its direction areas come later in the list
        // and may lie under the same point.
        if (i == m_skin.joystickIndex) {
            m_joystickDown = true;
            continue;
        }
        // Under the joystick it is not yet known whether this is a click or a push, so the key
        // waits for the mouse to move or be released.
        if (m_joystickDown)
            m_joystickPending = i;
        else
            pressKeyArea(i);
        break;
    }
    m_pressPos = event->pos();
}

void DeviceSkin::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    if (m_joystickDown) {
        // The four areas after the joystick are its left, up, right and
        // down; a file that lists fewer has no area for the others.
        const QPoint d = event->pos() - m_pressPos;
        const int joystick = m_skin.joystickIndex;
        const auto direction = [this, joystick](int offset) {
            return joystick + offset < m_skin.areas.size() ? joystick + offset : -1;
        };
        int horizontal = -1;
        // Movement within the dead zone counts as no direction, so a shaky click is not taken for
        // a push.
        if (d.x() < -JoystickDeadZone)
            horizontal = direction(1);
        else if (d.x() > JoystickDeadZone)
            horizontal = direction(3);
        int vertical = -1;
        if (d.y() < -JoystickDeadZone)
            vertical = direction(2);
        else if (d.y() > JoystickDeadZone)
            vertical = direction(4);

        // One push gives one key: while it is held, further movement changes nothing until the
        // mouse is back in the dead zone.
        if ((horizontal >= 0 || vertical >= 0) && !m_keyDown) {
            // A push replaces the waiting click, which would otherwise be sent as well on release.
            m_joystickPending = -1;
            if (horizontal >= 0 && vertical >= 0) {
                // A diagonal sends a full vertical stroke and then holds the horizontal key. With
                // the joystick at 4, up and left strokes area 6 and holds area 5.
                pressKeyArea(vertical);
                releaseKeyArea();
                pressKeyArea(horizontal);
            } else {
                pressKeyArea(horizontal >= 0 ? horizontal : vertical);
            }
        } else if (horizontal < 0 && vertical < 0 && m_keyDown) {
            // Back in the centre, the key is let go and the next push can start.
            releaseKeyArea();
        }
    } else if (!m_keyDown && m_owner) {
        // Keeps the grabbed point under the mouse: pressed at (10, 20) and now at (300, 200) on
        // the screen, the window goes to (290, 180).
        m_owner->move(event->globalPos() - m_pressPos);
    }
}

void DeviceSkin::mouseReleaseEvent(QMouseEvent *)
{
    if (m_keyDown)
        releaseKeyArea();
    if (m_joystickDown) {
        m_joystickDown = false;
        // Nothing was pushed, so the waiting area gets its whole stroke now; the release right
        // after the press also stops the repeat timer.
        if (m_joystickPending >= 0) {
            pressKeyArea(m_joystickPending);
            releaseKeyArea();
            m_joystickPending = -1;
        }
    }
}
