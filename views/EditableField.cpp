/*
 * Finds out whether a web element can be typed into, then reads and writes its text by running
 * small scripts on it. at() looks a field up by position and kindOf() sorts it; the constructor
 * stores that kind once, and value(), setValue() and windowKind() go by the stored kind. A field
 * that turns read-only afterwards therefore keeps its old kind until a new EditableField is made.
 */
#include "views/EditableField.h"

#include "core/TextEscape.h"

#include <QRegularExpression>
#include <QStringList>
#include <QVariant>
#include <QWebFrame>

namespace {

// Input types that are not typed into: buttons, choices, files, pickers.
const QStringList NonTextTypes = {
    QStringLiteral("button"), QStringLiteral("checkbox"), QStringLiteral("color"), QStringLiteral("date"),
    QStringLiteral("datetime"), QStringLiteral("datetime-local"), QStringLiteral("file"), QStringLiteral("hidden"),
    QStringLiteral("image"), QStringLiteral("month"), QStringLiteral("radio"), QStringLiteral("range"),
    QStringLiteral("reset"), QStringLiteral("submit"), QStringLiteral("time"), QStringLiteral("week")};

bool isTrue(QWebElement element, const char *script)
{
    return element.evaluateJavaScript(ownPageScript(QLatin1String(script))).toBool();
}

// Keeps ASCII digits only, so signs, separators and the digits of other scripts drop out: "-12.5"
// becomes "125".
QString digitsOf(const QString &text)
{
    QString digits;
    for (const QChar c : text) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits.append(c);
    }
    return digits;
}

} // namespace

EditableField::Kind EditableField::kindOf(const QWebElement &element)
{
    if (element.isNull())
        return None;
    const QString tag = element.tagName().toLower();
    if (tag == QLatin1String("input") || tag == QLatin1String("textarea")) {
        // The script reads live properties, so a field the page locked by script counts as well as
        // one locked in its markup.
        if (isTrue(element, "this.readOnly || this.disabled"))
            return None;
        if (tag == QLatin1String("textarea"))
            return TextArea;
        // A missing type gives an empty string, which matches none of the cases below and ends as
        // Text, as "email" or "search" do.
        const QString type = element.attribute(QStringLiteral("type")).trimmed().toLower();
        if (NonTextTypes.contains(type))
            return None;
        if (type == QLatin1String("password"))
            return Password;
        if (type == QLatin1String("number"))
            return Number;
        return Text;
    }
    return isTrue(element, "this.isContentEditable") ? ContentEditable : None;
}

EditableField EditableField::at(QWebFrame *frame, const QPoint &documentPoint)
{
    if (!frame)
        return EditableField();
    // The outermost editable area holds the point: its inner elements are
    // edited with it.
    const QWebElementCollection candidates =
        frame->findAllElements(QStringLiteral("input, textarea, [contenteditable]"));
    // The collection is in document order, so an outer element comes before those inside it. A
    // candidate that holds the point but is not editable is passed over and the search goes on.
    for (const QWebElement &candidate : candidates) {
        if (!candidate.geometry().contains(documentPoint))
            continue;
        const EditableField field(candidate);
        if (!field.isNull())
            return field;
    }
    return EditableField();
}

EditableField::EditableField(const QWebElement &element)
    : m_element(element)
    , m_kind(kindOf(element))
{
}

QString EditableField::windowKind() const
{
    switch (m_kind) {
    case Password:
        return QStringLiteral("INPUT_PASSWORD");
    case TextArea:
    case ContentEditable:
        return QStringLiteral("TEXTAREA");
    // Number lands here too; digitsOnly() tells it apart from plain text.
    default:
        return QStringLiteral("INPUT_TEXT");
    }
}

QString EditableField::value() const
{
    if (isNull())
        return QString();
    // evaluateJavaScript() is not const, so it runs on a copy, which still refers to the same page
    // element.
    QWebElement element = m_element;
    if (m_kind == ContentEditable)
        return element.evaluateJavaScript(ownPageScript(QStringLiteral("this.innerText"))).toString();
    return element.evaluateJavaScript(ownPageScript(QStringLiteral("this.value"))).toString();
}

void EditableField::setValue(const QString &text) const
{
    if (isNull())
        return;
    // The text lands between single quotes in a script, so it is escaped first; for a number field
    // it is cut to its digits before that.
    const QString value = escapeJavaScriptString(m_kind == Number ? digitsOf(text) : text);
    const QString assign = m_kind == ContentEditable ? QStringLiteral("this.innerText = '%1';")
                                                     : QStringLiteral("this.value = '%1';");
    QWebElement element = m_element;
    // The value is filled in before the event code is appended. Both events bubble and cannot be
    // cancelled, so handlers on ancestors of the field hear them too.
    element.evaluateJavaScript(ownPageScript(assign.arg(value)
                                             + QStringLiteral("var fire = function(target, name) {"
                                                              " var e = document.createEvent('Event');"
                                                              " e.initEvent(name, true, false);"
                                                              " target.dispatchEvent(e); };"
                                                              "fire(this, 'input'); fire(this, 'change');")));
}
