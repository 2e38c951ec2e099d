/*
 * Shows the entries of a select over the page's view and turns key events into moves, a choice or
 * a close. showList fills the model, covers the view and sets the first current row. From then on
 * eventFilter translates each key event and handleKey decides what its release does. The list
 * view's current index holds the user's position, so step, choose and currentIndex read it from
 * there. Closing by key, by choice or by a failed follow goes through detach.
 */
#include "views/SelectListPopup.h"

#include "core/Constants.h"
#include "core/Log.h"
#include "device/PhoneKeys.h"
#include "device/QDeviceSkinEvent.h"
#include "views/SelectListModel.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QVBoxLayout>

namespace {

const char kTag[] = "SelectListPopup";
const int SoftkeyBarHeight = 24;

// The colours of the phone's option menu.
const char ListStyle[] =
    "QFrame#selectListFrame { background-color: #1a1a1a; }"
    "QListView { background-color: #1a1a1a; border: none; color: white; outline: none;"
    " font-family: \"Orvel Sans Wide Multiscript\"; font-size: 14px; }"
    "QListView::item { background-color: #2b2b2b; border-bottom: 1px solid #555555; padding: 6px 10px; }"
    "QListView::item:selected { background-color: #3c5a8c; color: white; }"
    "QScrollBar:vertical { background: #1a1a1a; width: 4px; margin: 0; }"
    "QScrollBar::handle:vertical { background: #8a8a8a; min-height: 16px; }"
    "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
    "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }"
    "QFrame#m_softkeyFrame { background-image: url(:/Window-assets/menu_bar_background.png); }"
    "QFrame#m_softkeyFrame QLabel { color: white; background: transparent;"
    " font-family: \"Orvel Sans Wide Multiscript\"; font-size: 15px; }";

// A key event the list acts on, as a phone key: skin keys as they come,
// the PC's arrow keys, Return and Escape standing for the phone's.
bool phoneKeyOf(const QEvent *event, int *keyCode, bool *press, bool *autoRepeat)
{
    const int type = event->type();
    if (type == EventSkinKeyPress || type == EventSkinKeyRelease) {
        // The type number alone does not prove the class of the event, so the cast is checked
        // before any field is read.
        const auto *skinEvent = dynamic_cast<const QDeviceSkinEvent *>(event);
        if (!skinEvent)
            return false;
        *keyCode = skinEvent->keyCode();
        *press = type == EventSkinKeyPress;
        *autoRepeat = skinEvent->isAutoRepeat();
        return true;
    }
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease)
        return false;
    const auto *keyEvent = static_cast<const QKeyEvent *>(event);
    switch (keyEvent->key()) {
    case Qt::Key_Up:
        *keyCode = PhoneKeyUp;
        break;
    case Qt::Key_Down:
        *keyCode = PhoneKeyDown;
        break;
    case Qt::Key_Left:
        *keyCode = PhoneKeyLeft;
        break;
    case Qt::Key_Right:
        *keyCode = PhoneKeyRight;
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        *keyCode = PhoneKeySelect;
        break;
    case Qt::Key_Escape:
        *keyCode = PhoneKeyRightSoft;
        break;
    // Returning here leaves press and autoRepeat unset, so callers may read the results only after
    // true.
    default:
        return false;
    }
    *press = type == QEvent::KeyPress;
    *autoRepeat = keyEvent->isAutoRepeat();
    return true;
}

QLabel *softkeyLabel(const QString &text, Qt::Alignment alignment, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setAlignment(alignment | Qt::AlignVCenter);
    label->setIndent(10);
    return label;
}

} // namespace

SelectListPopup::SelectListPopup(QWidget *parent)
    : TorvalineAbstractPopup(parent)
    , m_model(new SelectListModel(this))
    , m_list(new QListView(this))
{
    WriteLog(4, kTag, "Constructing..\n");
    // The phone has no pointer and the view keeps the keys: clicks fall
    // through to the view, which swallows them.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setStyleSheet(QLatin1String(ListStyle));

    auto *frame = new QFrame(this);
    // ListStyle finds the two frames by their object names, here and for the soft key bar below; a
    // renamed frame loses its background.
    frame->setObjectName(QStringLiteral("selectListFrame"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_list->setObjectName(QStringLiteral("selectList"));
    // Rows of one height let the view place any row without measuring the
    // rows before it, so a long list opens and moves at once.
    m_list->setUniformItemSizes(true);
    m_list->setModel(m_model);
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    // With no sideways scrolling, an option wider than the screen is cut and ends in an ellipsis.
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setTextElideMode(Qt::ElideRight);
    layout->addWidget(m_list);

    auto *softkeys = new QFrame(frame);
    softkeys->setObjectName(QStringLiteral("m_softkeyFrame"));
    softkeys->setFixedHeight(SoftkeyBarHeight);
    auto *keysLayout = new QHBoxLayout(softkeys);
    keysLayout->setContentsMargins(0, 0, 0, 0);
    keysLayout->setSpacing(0);
    keysLayout->addWidget(softkeyLabel(tr("Select"), Qt::AlignLeft, softkeys));
    keysLayout->addWidget(softkeyLabel(QString(gCancelText), Qt::AlignRight, softkeys));
    layout->addWidget(softkeys);
    hide();
}

SelectListPopup::~SelectListPopup()
{
    WriteLog(4, kTag, "Destructing...\n");
}

void SelectListPopup::showList(QWidget *view, const QWebSelectData &data)
{
    // The key that opened the list may still be down. Its release then finds no entry in the set
    // and is swallowed without choosing anything.
    m_heldKeys.clear();
    m_model->fill(&data);
    reparent(view, Qt::WindowFlags());
    // A child's geometry counts from its parent's corner, so this follows the reparenting; the
    // view's rect starts at 0,0 and the list covers it whole. Raising it afterwards puts it above
    // the view's other children.
    setGeometry(view->rect());
    show();
    raise();
    makeCurrent(m_model->initialRow(), QAbstractItemView::PositionAtCenter);
}

void SelectListPopup::follow(int row, int entryCount)
{
    // The refill comes first because both tests read the new rows. With row 3 and entryCount 5, a
    // model that now has 4 rows closes the list even if row 3 could still be chosen.
    m_model->refill();
    if (m_model->rowCount() != entryCount || !m_model->isChoosable(row)) {
        detach();
        return;
    }
    makeCurrent(row, QAbstractItemView::EnsureVisible);
}

void SelectListPopup::forgetData()
{
    m_model->fill(nullptr);
}

void SelectListPopup::makeCurrent(int row, QAbstractItemView::ScrollHint hint)
{
    // A negative row means there is nothing to go to; the current entry stays as it is.
    if (row < 0)
        return;
    const QModelIndex index = m_model->index(row);
    // In single selection mode this also selects the row, which gives it the highlight of
    // ListStyle. The hint then decides the place: centred on opening, moved only as far as needed
    // on a step.
    m_list->setCurrentIndex(index);
    m_list->scrollTo(index, hint);
}

int SelectListPopup::currentIndex() const
{
    // Without a current index the row is -1, and both branches then give -1.
    const int row = m_list->currentIndex().row();
    return m_model->isChoosable(row) ? row : -1;
}

void SelectListPopup::step(int direction)
{
    const int row = currentIndex();
    if (row >= 0)
        makeCurrent(m_model->nextChoosable(row, direction), QAbstractItemView::EnsureVisible);
}

void SelectListPopup::choose()
{
    // The index is read before detach, because whoever hears closed may take the data away.
    // Listeners therefore get closed first and chosen second. With no entry to choose, the list
    // still closes but chosen is not sent.
    const int index = currentIndex();
    detach();
    if (index >= 0)
        emit chosen(index);
}

void SelectListPopup::detach()
{
    // The filter and the held keys are dropped even when the list is already hidden, while closed
    // is sent only if it was on screen, so a second call stays silent.
    removeFilterFromParent();
    m_heldKeys.clear();
    if (!isVisible())
        return;
    hide();
    emit closed();
}

bool SelectListPopup::handleKey(int keyCode, bool press, bool autoRepeat)
{
    // Left and right are listed although they move nothing: they are swallowed so that the page
    // beneath does not react to them.
    switch (keyCode) {
    case PhoneKeyUp:
    case PhoneKeyDown:
    case PhoneKeyLeft:
    case PhoneKeyRight:
    case PhoneKeySelect:
    case PhoneKeyLeftSoft:
    case PhoneKeyRightSoft:
        break;
    default:
        return false;
    }
    if (press) {
        m_heldKeys.insert(keyCode);
        return true;
    }
    if (!m_heldKeys.contains(keyCode))
        return true;
    // A held key's repeats come as release and press pairs; its last
    // release is the one without the repeat flag.
    if (!autoRepeat)
        m_heldKeys.remove(keyCode);
    // Holding down for two repeats gives two repeat releases and a last one, so step runs three
    // times. Choosing and closing wait for the last release, so a long press acts once.
    switch (keyCode) {
    case PhoneKeyDown:
        step(1);
        break;
    case PhoneKeyUp:
        step(-1);
        break;
    case PhoneKeySelect:
    case PhoneKeyLeftSoft:
        if (!autoRepeat)
            choose();
        break;
    case PhoneKeyRightSoft:
        if (!autoRepeat)
            detach();
        break;
    default:
        break;
    }
    return true;
}

bool SelectListPopup::eventFilter(QObject *watched, QEvent *event)
{
    int keyCode = 0;
    bool press = false;
    bool autoRepeat = false;
    // The order of the tests matters: the key values are filled in before handleKey reads them,
    // and a hidden list takes no keys at all.
    if (isVisible() && phoneKeyOf(event, &keyCode, &press, &autoRepeat) && handleKey(keyCode, press, autoRepeat))
        return true;
    return filterNavigationEvent(watched, event);
}
