#pragma once

#include <QString>
#include <QWidget>

class QLineEdit;
class QPushButton;
class QTextEdit;

// The phone-styled window in which the user edits a page's form field. Its
// layout is the device's "textFieldWindow.ui" or "textAreaWindow.ui"; the
// skin's soft keys and OK key drive it on non-touch phones, its own buttons
// and the Return key on touch phones.
class TextEntryWindow : public QWidget
{
    Q_OBJECT

public:
    // tagName is "TEXTAREA", "INPUT_TEXT" or "INPUT_PASSWORD".
    TextEntryWindow(const QString &tagName, const QString &text, QWidget *parent = nullptr,
                    Qt::WindowFlags flags = Qt::WindowFlags());
    ~TextEntryWindow() override;

    // Loads the form of another field kind; the same kind keeps the form.
    void setFieldKind(const QString &tagName);
    void setEnteredText(const QString &tagName, const QString &text);
    // A length below 1 means 32767, the limit of an unlimited field.
    void setMaxLength(int length, bool isTextEdit = false);
    // A number field's window takes digits only.
    void setDigitsOnly(bool digitsOnly);
    int maxLength() const { return m_maxLength; }
    QString tagName() const { return m_tagName; }
    // Reads the editor into the stored text and returns it.
    QString getEnteredText();
    // The stored text: the entered text once OK was chosen.
    QString text() const;
    bool isTouch() const;

    // Moves the window, with its event filter, onto `parent`.
    virtual void reparent(QWidget *parent, Qt::WindowFlags flags);
    // Closes the window and stops filtering its parent; the parent stays.
    virtual void detach();

    bool eventFilter(QObject *watched, QEvent *event) override;

    static constexpr int UnlimitedLength = 32767;

signals:
    void textsEnteredOK();
    void textsEnteredCancel();

public slots:
    void onOkClicked();
    void onCancelClicked();
    void getEnteredTextForPassword(const QString &text);

private:
    void loadForm();
    bool bindFormWidgets();
    void releaseFormWidgets();
    void connectActions();
    void showHideGUI();
    void applyDigitsOnly();
    bool filterTouchEvent(QEvent *event);
    bool filterNonTouchEvent(QEvent *event);

    QWidget *m_form = nullptr;
    QString m_text;
    QString m_tagName;
    int m_maxLength = 0;
    bool m_digitsOnly = false;
    QTextEdit *m_textEdit = nullptr;
    QLineEdit *m_lineEdit = nullptr;
    QPushButton *m_okButton = nullptr;
    QPushButton *m_cancelButton = nullptr;
};
