/*
 * Builds a message box from a device form, puts up to three standard buttons into its left, centre
 * and right places and reports the one chosen. Clicks on touch phones and phone keys on both kinds
 * end in choose(), which maps a place to a button, takes the box down, stores the choice and emits
 * it. exec() waits in a local event loop that detach() ends, so a choice and a reload of the views
 * both release the waiting caller.
 */
#include "views/TorvalineMessageBox.h"

#include "core/Log.h"
#include "core/ProfileHelpers.h"
#include "widgets/DeviceForms.h"
#include "core/TextEscape.h"
#include "core/TextHelpers.h"
#include "device/PhoneKeys.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>

namespace {

const char kTag[] = "TorvalineMessageBox";
const QString kReplaceToken = QStringLiteral("_REPLACE_STRING_");
const int kFirstButton = QMessageBox::Ok;
const int kLastButton = QMessageBox::RestoreDefaults;

struct ButtonCaption
{
    QMessageBox::StandardButton button;
    const char *caption;
};

// QT_TRANSLATE_NOOP only marks a caption for translation; buttonCaption translates it when asked,
// under the same context name. There is an entry for each flag from Ok to RestoreDefaults.
const ButtonCaption kCaptions[] = {
    {QMessageBox::Ok, QT_TRANSLATE_NOOP("TorvalineMessageBox", "OK")},
    {QMessageBox::Save, QT_TRANSLATE_NOOP("TorvalineMessageBox", "Save")},
    {QMessageBox::SaveAll, QT_TRANSLATE_NOOP("TorvalineMessageBox", "Save All")},
    {QMessageBox::Open, QT_TRANSLATE_NOOP("TorvalineMessageBox", "Open")},
    {QMessageBox::Yes, QT_TRANSLATE_NOOP("TorvalineMessageBox", "Yes")},
    {QMessageBox::YesToAll, QT_TRANSLATE_NOOP("TorvalineMessageBox", "Yes to All")},
    {QMessageBox::No, QT_TRANSLATE_NOOP("TorvalineMessageBox", "No")},
    {QMessageBox::NoToAll, QT_TRANSLATE_NOOP("TorvalineMessageBox", "No to All")},
    {QMessageBox::Abort, QT_TRANSLATE_NOOP("TorvalineMessageBox", "Abort")},
    {QMessageBox::Retry, QT_TRANSLATE_NOOP("TorvalineMessageBox", "Retry")},
    // The phone asks "never again?" with the Ignore button.
    {QMessageBox::Ignore, QT_TRANSLATE_NOOP("TorvalineMessageBox", "Never")},
    {QMessageBox::Close, QT_TRANSLATE_NOOP("TorvalineMessageBox", "Close")},
    {QMessageBox::Cancel, QT_TRANSLATE_NOOP("TorvalineMessageBox", "Cancel")},
    {QMessageBox::Discard, QT_TRANSLATE_NOOP("TorvalineMessageBox", "Discard")},
    {QMessageBox::Help, QT_TRANSLATE_NOOP("TorvalineMessageBox", "Help")},
    {QMessageBox::Apply, QT_TRANSLATE_NOOP("TorvalineMessageBox", "Apply")},
    {QMessageBox::Reset, QT_TRANSLATE_NOOP("TorvalineMessageBox", "Reset")},
    {QMessageBox::RestoreDefaults, QT_TRANSLATE_NOOP("TorvalineMessageBox", "Restore Defaults")},
};

} // namespace

TorvalineMessageBox *TorvalineMessageBox::create(const QString &title, const QString &text,
                                                 QMessageBox::StandardButtons buttons, QWidget *parent,
                                                 Qt::WindowFlags flags)
{
    return new TorvalineMessageBox(title, text, buttons, parent, flags);
}

TorvalineMessageBox::TorvalineMessageBox(const QString &title, const QString &text,
                                         QMessageBox::StandardButtons buttons, QWidget *parent,
                                         Qt::WindowFlags flags)
    : TorvalineAbstractPopup(parent)
{
    WriteLog(4, kTag, "Constructing..\n");
    m_form = loadDeviceForm(QStringLiteral("messageWindow.ui"), this);
    if (!m_form)
        return;
    // The form covers the whole phone screen; the box takes its size.
    resize(m_form->size());
    m_pushButtonLeft = m_form->findChild<QPushButton *>(QStringLiteral("m_pushButtonLeft"));
    m_pushButtonCenter = m_form->findChild<QPushButton *>(QStringLiteral("m_pushButtonCenter"));
    m_pushButtonRight = m_form->findChild<QPushButton *>(QStringLiteral("m_pushButtonRight"));
    m_titleBar = m_form->findChild<QLabel *>(QStringLiteral("m_titleBar"));
    m_messageString = m_form->findChild<QLabel *>(QStringLiteral("m_messageString"));

    // The flags come first: Qt::Dialog makes the box a window, and attachToScreen then turns it
    // into a child of the page view. The other way round, the box would become a window again.
    setWindowFlags(flags);
    attachToScreen();
    setTitle(title);
    if (m_messageString) {
        const QString brokenText = breakLongWord(text);
        const QString formText = m_messageString->text();
        // An empty text leaves the token in the label, so a later setText can still fill it.
        // Breaking comes before escaping, so no escape sequence is cut apart.
        if (formText.contains(kReplaceToken) && !brokenText.isEmpty())
            m_messageString->setText(QString(formText).replace(kReplaceToken, escapeHtml(brokenText)));
    }
    // Non-touch phones choose with the soft keys (see eventFilter), not clicks.
    if (m_isTouch) {
        if (m_pushButtonLeft)
            connect(m_pushButtonLeft, &QPushButton::clicked, this, &TorvalineMessageBox::on_pushButtonLeft_clicked);
        if (m_pushButtonCenter)
            connect(m_pushButtonCenter, &QPushButton::clicked, this,
                    &TorvalineMessageBox::on_pushButtonCenter_clicked);
        if (m_pushButtonRight)
            connect(m_pushButtonRight, &QPushButton::clicked, this,
                    &TorvalineMessageBox::on_pushButtonRight_clicked);
    }
    if (buttons != QMessageBox::NoButton)
        setStandardButtons(buttons);
}

TorvalineMessageBox::~TorvalineMessageBox()
{
    WriteLog(4, kTag, "Destructing...\n");
    // A box deleted while its exec() runs must not leave that loop running
    // with nothing left to end it.
    if (m_eventLoop)
        m_eventLoop->exit(0);
    delete m_form;
}

QString TorvalineMessageBox::buttonCaption(QMessageBox::StandardButton button)
{
    for (const ButtonCaption &entry : kCaptions) {
        if (entry.button == button)
            return QCoreApplication::translate("TorvalineMessageBox", entry.caption);
    }
    return QString();
}

void TorvalineMessageBox::setTitle(const QString &title)
{
    if (m_titleBar)
        m_titleBar->setText(title);
}

void TorvalineMessageBox::setText(const QString &text)
{
    if (!m_messageString)
        return;
    const QString formText = m_messageString->text();
    // The form's paragraph styles the text only while its token is there.
    // The text is a page's or a server's as often as not: it is shown as it
    // is, never as markup.
    if (formText.contains(kReplaceToken)) {
        m_messageString->setText(QString(formText).replace(kReplaceToken, escapeHtml(breakLongWord(text))));
    } else {
        // Once the token is used up the label is switched to plain text, so a later message shows
        // its characters literally too.
        m_messageString->setTextFormat(Qt::PlainText);
        m_messageString->setText(text);
    }
}

void TorvalineMessageBox::setStandardButtons(QMessageBox::StandardButtons buttons)
{
    if (!m_form)
        return;
    m_clickedButton = QMessageBox::NoButton;
    m_buttons.clear();
    // The flags run from Ok (0x400) to RestoreDefaults (0x8000000), one bit each, so doubling
    // visits them all. The list therefore follows bit order, not the caller's: Cancel | Yes | No
    // gives Yes, No, Cancel, placed left, centre and right.
    for (int bit = kFirstButton; bit <= kLastButton; bit <<= 1) {
        if (buttons.testFlag(QMessageBox::StandardButton(bit)))
            m_buttons.append(QMessageBox::StandardButton(bit));
    }
    switch (m_buttons.size()) {
    case 1:
        if (m_pushButtonLeft)
            m_pushButtonLeft->hide();
        placeButton(m_pushButtonCenter, m_buttons.at(0));
        if (m_pushButtonCenter)
            m_pushButtonCenter->setStyleSheet(QStringLiteral("border-radius: 10px;"));
        if (m_pushButtonRight)
            m_pushButtonRight->hide();
        break;
    case 2:
        placeButton(m_pushButtonLeft, m_buttons.at(0));
        if (m_pushButtonCenter)
            m_pushButtonCenter->hide();
        placeButton(m_pushButtonRight, m_buttons.at(1));
        break;
    case 3:
        placeButton(m_pushButtonLeft, m_buttons.at(0));
        placeButton(m_pushButtonCenter, m_buttons.at(1));
        placeButton(m_pushButtonRight, m_buttons.at(2));
        break;
    // With no button or more than three, the form's own buttons are left as they are.
    default:
        break;
    }
}

void TorvalineMessageBox::placeButton(QPushButton *button, QMessageBox::StandardButton standardButton)
{
    if (!button)
        return;
    button->setText(buttonCaption(standardButton));
    // An earlier layout may have hidden this button, as one with two buttons hides the centre.
    button->show();
}

// The left place stands for the first button at any count. The centre is the only button of one or
// the second of three; the right is the second of two or the third of three. With Yes and No, Left
// gives Yes, Right gives No and Center gives NoButton.
QMessageBox::StandardButton TorvalineMessageBox::buttonAt(Position position) const
{
    const int count = m_buttons.size();
    if (count == 0)
        return QMessageBox::NoButton;
    switch (position) {
    case Left:
        return m_buttons.at(0);
    case Center:
        if (count == 1)
            return m_buttons.at(0);
        return count == 3 ? m_buttons.at(1) : QMessageBox::NoButton;
    case Right:
        if (count == 2)
            return m_buttons.at(1);
        return count == 3 ? m_buttons.at(2) : QMessageBox::NoButton;
    }
    return QMessageBox::NoButton;
}

void TorvalineMessageBox::choose(Position position)
{
    const QMessageBox::StandardButton button = buttonAt(position);
    if (button == QMessageBox::NoButton)
        return;
    // detach() only asks the loop in exec() to stop; exec() goes on after this method has
    // returned, so the button stored next is the one it reads. The box is off the screen before
    // the signal, so a slot finds the page view free.
    detach();
    m_clickedButton = button;
    WriteLog(4, kTag, "button chosen %i\n", int(button));
    emit buttonClicked(button);
}

void TorvalineMessageBox::on_pushButtonLeft_clicked()
{
    choose(Left);
}

void TorvalineMessageBox::on_pushButtonCenter_clicked()
{
    choose(Center);
}

void TorvalineMessageBox::on_pushButtonRight_clicked()
{
    choose(Right);
}

void TorvalineMessageBox::detach()
{
    detachFromScreen();
    if (m_eventLoop)
        m_eventLoop->exit(0);
}

// Hides QWidget::close(), which is not virtual, for calls through this class: closing the widget
// alone would leave exec() waiting.
void TorvalineMessageBox::close()
{
    detach();
}

// Detaching removes the parent, so a box that has been answered needs attachToScreen() before it
// can ask again.
int TorvalineMessageBox::exec()
{
    m_clickedButton = QMessageBox::NoButton;
    // Without a form, or without a page view to sit on, neither a button nor
    // a view event can ever reach the box: waiting would never end.
    if (!m_form || !parentWidget()) {
        WriteLog(1, kTag, "no phone screen to ask in\n");
        return QMessageBox::NoButton;
    }
    raise();
    show();
    QEventLoop loop;
    // The loop lives in this stack frame; the member lets detach() and the destructor reach it.
    m_eventLoop = &loop;
    const QPointer<TorvalineMessageBox> guard(this);
    loop.exec(QEventLoop::DialogExec);
    // The box may have been deleted while the loop ran, so no member is touched until the guard
    // has been checked.
    if (!guard)
        return QMessageBox::NoButton;
    m_eventLoop = nullptr;
    return m_clickedButton;
}

bool TorvalineMessageBox::eventFilter(QObject *watched, QEvent *event)
{
    const bool consumed = filterNavigationEvent(watched, event);
    // A reload or close has detached the box by now, so it is no longer visible and the event
    // passes on.
    if (consumed || !isVisible())
        return consumed;
    // The phone's keys answer the box on every phone: none of them reaches
    // the page, nor closes the app, under an open question.
    const int count = m_buttons.size();
    // With three buttons the left soft key, the right soft key and OK pick the first, last and
    // middle one; with two, the left soft key and OK both pick the first; with one, all three pick
    // it. With none the keys are still consumed and the box stays.
    switch (releasedPhoneKey(event)) {
    case PhoneKeyLeftSoft:
        choose(Left);
        return true;
    case PhoneKeyRightSoft:
        // Back: the last button, which cancels; a lone button dismisses.
        choose(count == 1 ? Center : Right);
        return true;
    case PhoneKeySelect:
        // OK: the centre button, or the first of a pair, which accepts.
        choose(count == 2 ? Left : Center);
        return true;
    default:
        return consumed;
    }
}
