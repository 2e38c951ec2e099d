/*
 * Shows a device form over a page, lets the user edit one field's text in it and reports the
 * outcome by signal. The field kind picks the form; loading it, finding its widgets, filling in
 * the text and connecting the signals follow in that order, at construction and again when the
 * kind changes. Input comes from the form's buttons and from an event filter on the parent, and
 * both lead to the OK or cancel slot, which emits its signal and then detaches the window. The
 * stored text outlives the editors and carries over to a new form.
 */
#include "views/TextEntryWindow.h"

#include "core/Log.h"
#include "core/ProfileHelpers.h"
#include "widgets/DeviceForms.h"
#include "core/WebAppManager.h"
#include "device/PhoneKeys.h"
#include "device/QDeviceSkinEvent.h"
#include "views/PhoneViewSupport.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QTextEdit>
#include <QTimer>

namespace {

const char *const LogTag = "TextEntryWindow";
const QLatin1String TextAreaKind("TEXTAREA");
const QLatin1String TextKind("INPUT_TEXT");
const QLatin1String PasswordKind("INPUT_PASSWORD");
// Enter on a touch phone confirms a moment later, once the key has left the page.
const int TouchConfirmDelayMs = 5;

bool isReturnKey(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

bool isArrowKey(int key)
{
    return key >= Qt::Key_Left && key <= Qt::Key_Down;
}

// The phone key of a skin key release; 0 for any other event.
int releasedSkinKey(const QEvent *event)
{
    PhoneViewSupport::PhoneKeyInput key;
    return PhoneViewSupport::releasedPhoneKey(event, &key) ? key.keyCode : 0;
}

// Takes the member pointer by reference, so it is null as soon as the call returns, although the
// object lives on until the event loop deletes it. Disconnecting first keeps a late click or text
// change of the old widget from reaching the window.
template <typename T>
void release(T *&object)
{
    if (!object)
        return;
    object->disconnect();
    object->deleteLater();
    object = nullptr;
}

} // namespace

TextEntryWindow::TextEntryWindow(const QString &tagName, const QString &text, QWidget *parent,
                                 Qt::WindowFlags flags)
    : QWidget(parent, flags)
    , m_text(text)
    , m_tagName(tagName)
{
    WriteLog(4, LogTag, "Constructing..\n");
    loadForm();
    if (!bindFormWidgets())
        return;
    setAttribute(Qt::WA_NoMousePropagation);
    if (parentWidget())
        parentWidget()->installEventFilter(this);
    setEnteredText(m_tagName, m_text);
    connectActions();
}

TextEntryWindow::~TextEntryWindow()
{
    WriteLog(4, LogTag, "Destructing...\n");
}

void TextEntryWindow::loadForm()
{
    const QString file = m_tagName == TextAreaKind ? QStringLiteral("textAreaWindow.ui")
                                                   : QStringLiteral("textFieldWindow.ui");
    m_form = loadDeviceForm(file, this);
    if (m_form)
        resize(m_form->size());
}

void TextEntryWindow::setFieldKind(const QString &tagName)
{
    if (tagName == m_tagName)
        return;
    m_tagName = tagName;
    // The old widgets go before the new form is loaded, because binding sets only the editor of
    // the new kind and relies on the other pointer being null already.
    releaseFormWidgets();
    loadForm();
    if (!bindFormWidgets())
        return;
    setEnteredText(m_tagName, m_text);
    connectActions();
}

void TextEntryWindow::releaseFormWidgets()
{
    // Gone from the screen at once: the new form takes its place before the
    // old one is deleted.
    if (m_form)
        m_form->hide();
    release(m_form);
    release(m_okButton);
    release(m_cancelButton);
    release(m_textEdit);
    release(m_lineEdit);
}

bool TextEntryWindow::bindFormWidgets()
{
    if (!m_form)
        return false;
    bool bound = true;
    // One editor is looked up per kind, with a tag other than TEXTAREA getting the line edit. The
    // other pointer stays null, and later code tells the forms apart by that.
    if (m_tagName == TextAreaKind) {
        m_textEdit = m_form->findChild<QTextEdit *>(QStringLiteral("textEdit"));
        bound = m_textEdit != nullptr;
    } else {
        m_lineEdit = m_form->findChild<QLineEdit *>(QStringLiteral("lineEdit_entry"));
        bound = m_lineEdit != nullptr;
    }
    if (m_textEdit)
        m_textEdit->setContextMenuPolicy(Qt::NoContextMenu);
    if (m_lineEdit)
        m_lineEdit->setContextMenuPolicy(Qt::NoContextMenu);
    m_okButton = m_form->findChild<QPushButton *>(QStringLiteral("pushButton_Ok"));
    m_cancelButton = m_form->findChild<QPushButton *>(QStringLiteral("pushButton_Cancel"));
    // Non-touch forms may leave the buttons out: the soft keys act there.
    if ((!m_okButton || !m_cancelButton) && isTouch())
        bound = false;
    if (!bound)
        WriteLog(1, LogTag, "bindFormWidgets: the form lacks its widgets\n");
    return bound;
}

void TextEntryWindow::connectActions()
{
    if (m_okButton)
        connect(m_okButton, &QPushButton::clicked, this, &TextEntryWindow::onOkClicked);
    if (m_cancelButton)
        connect(m_cancelButton, &QPushButton::clicked, this, &TextEntryWindow::onCancelClicked);
    if (m_lineEdit)
        connect(m_lineEdit, &QLineEdit::textChanged, this, &TextEntryWindow::getEnteredTextForPassword);
}

// The tag must suit the form already loaded, since only setFieldKind swaps forms: a TEXTAREA tag
// on the line edit form would find no editor to fill.
void TextEntryWindow::setEnteredText(const QString &tagName, const QString &text)
{
    m_tagName = tagName;
    m_text = text;
    showHideGUI();
}

void TextEntryWindow::showHideGUI()
{
    if (m_textEdit)
        m_textEdit->clearFocus();
    if (m_lineEdit)
        m_lineEdit->clearFocus();
    if (m_tagName == TextAreaKind) {
        if (m_textEdit) {
            m_textEdit->show();
            m_textEdit->setPlainText(m_text);
            m_textEdit->setFocus(Qt::OtherFocusReason);
        }
    } else if (m_lineEdit) {
        m_lineEdit->show();
        if (m_tagName == PasswordKind) {
            m_lineEdit->setEchoMode(QLineEdit::Password);
            m_lineEdit->setText(m_text);
            m_lineEdit->setFocus(Qt::OtherFocusReason);
        } else {
            m_lineEdit->setText(m_text);
            m_lineEdit->setFocus(Qt::OtherFocusReason);
            m_lineEdit->setEchoMode(QLineEdit::Normal);
        }
    }
    if (m_textEdit)
        m_textEdit->setAlignment(Qt::AlignLeft);
    if (m_lineEdit)
        m_lineEdit->setAlignment(Qt::AlignLeft);
}

void TextEntryWindow::setDigitsOnly(bool digitsOnly)
{
    m_digitsOnly = digitsOnly;
    applyDigitsOnly();
}

void TextEntryWindow::applyDigitsOnly()
{
    if (!m_lineEdit)
        return;
    // The line edit does not delete a validator when another takes its place, so the old one is
    // deleted here; deleting null does nothing. The pattern also matches an empty field, so the
    // user can clear it.
    delete m_lineEdit->validator();
    m_lineEdit->setValidator(
        m_digitsOnly ? new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_lineEdit)
                     : nullptr);
}

void TextEntryWindow::setMaxLength(int length, bool isTextEdit)
{
    // 0 and -1 both become 32767, while 20 stays 20. For a text edit the value is only stored for
    // maxLength() to return.
    m_maxLength = length < 1 ? UnlimitedLength : length;
    if (m_lineEdit && !isTextEdit)
        m_lineEdit->setMaxLength(m_maxLength);
}

QString TextEntryWindow::getEnteredText()
{
    if (m_tagName == TextAreaKind) {
        if (m_textEdit)
            m_text = m_textEdit->toPlainText();
    } else if (m_tagName == TextKind || m_tagName == PasswordKind) {
        if (m_lineEdit)
            m_text = m_lineEdit->text();
    } else {
        if (m_lineEdit)
            m_text = m_lineEdit->text();
        if (m_textEdit)
            m_text = m_textEdit->toPlainText();
    }
    return m_text;
}

QString TextEntryWindow::text() const
{
    return m_text;
}

void TextEntryWindow::getEnteredTextForPassword(const QString &text)
{
    // An INPUT_TEXT field keeps its stored text until the editor is read, as OK does; a password
    // is stored at every change.
    if (m_tagName != TextKind)
        m_text = text;
}

void TextEntryWindow::onOkClicked()
{
    m_text = getEnteredText();
    // The signal goes out before the editor is cleared and the window closed, so a directly
    // connected slot can still read the editor. The line edit is not cleared here: its textChanged
    // signal would overwrite a stored password with an empty string.
    emit textsEnteredOK();
    if (m_textEdit)
        m_textEdit->clear();
    detach();
}

void TextEntryWindow::onCancelClicked()
{
    emit textsEnteredCancel();
    if (m_lineEdit)
        m_lineEdit->clear();
    if (m_textEdit)
        m_textEdit->clear();
    detach();
}

bool TextEntryWindow::isTouch() const
{
    const WebAppManager *webApp = WebAppManager::current();
    return webApp && webApp->isTouchType();
}

void TextEntryWindow::reparent(QWidget *parent, Qt::WindowFlags flags)
{
    // The filter comes off the old parent before setParent, after which parentWidget() names the
    // new one. Qt hides a widget whose parent changes, so the caller has to show the window again.
    if (parentWidget())
        parentWidget()->removeEventFilter(this);
    if (parent) {
        // Removing first keeps a single filter when the parent does not change.
        parent->removeEventFilter(this);
        parent->installEventFilter(this);
    }
    setParent(parent, flags);
}

// The parent is kept but no longer filtered; reparent, even onto the same parent, puts the filter
// back.
void TextEntryWindow::detach()
{
    close();
    if (parentWidget())
        parentWidget()->removeEventFilter(this);
}

bool TextEntryWindow::eventFilter(QObject *, QEvent *event)
{
    if (!isVisible())
        return false;
    return isTouch() ? filterTouchEvent(event) : filterNonTouchEvent(event);
}

bool TextEntryWindow::filterTouchEvent(QEvent *event)
{
    // The page underneath gets no input while the window is open; back
    // cancels the entry, as the window's own back button does.
    if (releasedSkinKey(event) == PhoneKeyRightSoft) {
        onCancelClicked();
        return true;
    }
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Repeats of a held key are ignored, and the timer is bound to this window, so it does not
        // fire once the window is gone.
        if (isReturnKey(key->key()) && !key->isAutoRepeat())
            QTimer::singleShot(TouchConfirmDelayMs, this, &TextEntryWindow::onOkClicked);
    }
    return true;
}

bool TextEntryWindow::filterNonTouchEvent(QEvent *event)
{
    if (int(event->type()) == EventSkinKeyRelease) {
        const int code = releasedSkinKey(event);
        if (code == PhoneKeyRightSoft) {
            onCancelClicked();
            return true;
        }
        if (code == PhoneKeySelect) {
            onOkClicked();
            return true;
        }
        // The left soft key and the cursor keys do nothing here but are kept from the page; other
        // skin keys pass.
        return code == PhoneKeyLeftSoft || (code >= PhoneKeyRight && code <= PhoneKeyUp);
    }
    if (event->type() == QEvent::KeyRelease) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (isReturnKey(key)) {
            onOkClicked();
            return true;
        }
        return isArrowKey(key);
    }
    // Return acts on its release, so its press is swallowed here to keep the page from seeing half
    // a keystroke.
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        return isReturnKey(key) || isArrowKey(key);
    }
    return false;
}
