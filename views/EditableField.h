#pragma once

#include <QPoint>
#include <QString>
#include <QWebElement>

class QWebFrame;

// A page element the phone's text window edits, and how: every text-like
// input (untyped ones and types the engine shows as a text box included), a
// number input that keeps digits only, a password input, a text area and an
// area the page made editable. Read-only and disabled fields are not
// editable.
class EditableField
{
public:
    enum Kind { None, Text, Number, Password, TextArea, ContentEditable };

    static Kind kindOf(const QWebElement &element);
    // The editable field of the frame that contains the document point; a
    // null field when there is none.
    static EditableField at(QWebFrame *frame, const QPoint &documentPoint);

    EditableField() = default;
    explicit EditableField(const QWebElement &element);

    bool isNull() const { return m_kind == None; }
    Kind kind() const { return m_kind; }
    QWebElement element() const { return m_element; }
    // The text window's form for the kind: "INPUT_TEXT", "INPUT_PASSWORD" or "TEXTAREA".
    QString windowKind() const;
    bool digitsOnly() const { return m_kind == Number; }
    // The field's live value (or, for an editable area, its text).
    QString value() const;
    // Sets the value as typing does: the page hears "input", then "change".
    // A number field keeps the digits of text.
    void setValue(const QString &text) const;

private:
    QWebElement m_element;
    Kind m_kind = None;
};
