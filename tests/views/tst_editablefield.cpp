/*
 * Loads small HTML snippets into a QWebPage and checks how EditableField sorts the element with id
 * f, how it writes to it and how it finds it from a point. The tests go through load(), which
 * replaces the page's document, so an element or field from an earlier load must not be used after
 * the next one. The data functions give one snippet per row, and the tests compare what the field
 * reports with what a script in the page sees.
 */
#include "views/EditableField.h"

#include <QWebFrame>
#include <QWebPage>
#include <QtTest>

// Which page elements the phone's text window edits, and how an edit
// reaches the page.
class tst_EditableField : public QObject
{
    Q_OBJECT

private slots:
    void kinds_data();
    void kinds();
    void editReachesThePage_data();
    void editReachesThePage();
    void fieldUnderAPoint();

private:
    QWebElement load(const QString &body);

    // One page serves all tests and rows. The script that load() adds sets heard back to an empty
    // list, so no events carry over.
    QWebPage m_page;
};

// Returns the element with id f, or a null element when the body has none. The listeners sit on
// the document, so they hear only events that bubble; an input event from f is recorded as
// "input:f".
QWebElement tst_EditableField::load(const QString &body)
{
    // The layout needs a viewport of known size, and the points that fieldUnderAPoint() tries lie
    // inside it.
    m_page.setViewportSize(QSize(240, 320));
    m_page.mainFrame()->setHtml(QStringLiteral("<html><body style='margin:0'>%1<script>"
                                               "window.heard = [];"
                                               "['input', 'change'].forEach(function(name) {"
                                               " document.addEventListener(name, function(e) {"
                                               "  heard.push(name + ':' + e.target.id); }); });"
                                               "</script></body></html>")
                                    .arg(body));
    return m_page.mainFrame()->findFirstElement(QStringLiteral("#f"));
}

void tst_EditableField::kinds_data()
{
    QTest::addColumn<QString>("html");
    // The kind travels as an int, so the enum needs no metatype declaration here.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("window");

    const int text = EditableField::Text;
    QTest::newRow("text") << "<input id='f' type='text'>" << text << "INPUT_TEXT";
    QTest::newRow("untyped") << "<input id='f'>" << text << "INPUT_TEXT";
    // HTML treats an input of unknown type as a text field, so the attribute has to be judged by
    // its effect and not only looked up.
    QTest::newRow("unknown type") << "<input id='f' type='fancy'>" << text << "INPUT_TEXT";
    QTest::newRow("email") << "<input id='f' type='email'>" << text << "INPUT_TEXT";
    QTest::newRow("search") << "<input id='f' type='search'>" << text << "INPUT_TEXT";
    QTest::newRow("url") << "<input id='f' type='url'>" << text << "INPUT_TEXT";
    // HTML compares type names without regard to case.
    QTest::newRow("tel in capitals") << "<input id='f' type='TEL'>" << text << "INPUT_TEXT";
    // A number field has a kind of its own but shares its window with text fields, so the kind
    // can't be derived from the window's name.
    QTest::newRow("number") << "<input id='f' type='number'>" << int(EditableField::Number) << "INPUT_TEXT";
    QTest::newRow("password") << "<input id='f' type='password'>" << int(EditableField::Password)
                              << "INPUT_PASSWORD";
    QTest::newRow("textarea") << "<textarea id='f'></textarea>" << int(EditableField::TextArea) << "TEXTAREA";
    QTest::newRow("editable area") << "<div id='f' contenteditable='true'>x</div>"
                                   << int(EditableField::ContentEditable) << "TEXTAREA";
    QTest::newRow("editable area, bare attribute") << "<p id='f' contenteditable>x</p>"
                                                   << int(EditableField::ContentEditable) << "TEXTAREA";
    // The window column stays empty in the rows from here on, as kinds() does not compare it for a
    // null field.
    const int none = EditableField::None;
    QTest::newRow("area made not editable") << "<div id='f' contenteditable='false'>x</div>" << none << "";
    QTest::newRow("checkbox") << "<input id='f' type='checkbox'>" << none << "";
    QTest::newRow("submit") << "<input id='f' type='submit'>" << none << "";
    QTest::newRow("file") << "<input id='f' type='file'>" << none << "";
    // The element's type would be editable here; its state alone rules it out.
    QTest::newRow("read-only text") << "<input id='f' readonly>" << none << "";
    QTest::newRow("disabled textarea") << "<textarea id='f' disabled></textarea>" << none << "";
    QTest::newRow("plain paragraph") << "<p id='f'>x</p>" << none << "";
}

void tst_EditableField::kinds()
{
    QFETCH(QString, html);
    QFETCH(int, kind);
    QFETCH(QString, window);
    const EditableField field(load(html));
    QCOMPARE(int(field.kind()), kind);
    QCOMPARE(field.isNull(), kind == EditableField::None);
    if (!field.isNull())
        QCOMPARE(field.windowKind(), window);
}

void tst_EditableField::editReachesThePage_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("typed");
    // An expression in which f is the element, evaluated after the edit.
    QTest::addColumn<QString>("read"); // script giving what the page sees
    QTest::addColumn<QString>("expected");

    QTest::newRow("email") << "<input id='f' type='email' value='old'>" << "a@b.c" << "f.value" << "a@b.c";
    QTest::newRow("quotes and a backslash") << "<input id='f'>" << "it's \\ \"so\"" << "f.value"
                                            << "it's \\ \"so\"";
    // Only digits survive: from "12a3.4-" the letter, the point and the minus go, which leaves
    // "1234".
    QTest::newRow("number keeps digits") << "<input id='f' type='number'>" << "12a3.4-" << "f.value" << "1234";
    QTest::newRow("textarea the user typed in before") << "<textarea id='f'>old</textarea>" << "two\nlines"
                                                       << "f.value" << "two\nlines";
    // The edit replaces the whole content with its child elements: "old bold" becomes "new", with
    // nothing of the bold part left.
    QTest::newRow("editable area") << "<div id='f' contenteditable>old <b>bold</b></div>" << "new"
                                   << "f.textContent" << "new";
}

void tst_EditableField::editReachesThePage()
{
    QFETCH(QString, html);
    QFETCH(QString, typed);
    QFETCH(QString, read);
    QFETCH(QString, expected);
    const EditableField field(load(html));
    QVERIFY(!field.isNull());
    // Edits the page made itself are what the window starts from.
    m_page.mainFrame()->evaluateJavaScript(QStringLiteral("var f = document.getElementById('f');"));
    field.setValue(typed);
    QCOMPARE(m_page.mainFrame()->evaluateJavaScript(read).toString(), expected);
    // The field reads back what the page holds, not what was typed, so the number row gives "1234"
    // here too.
    QCOMPARE(field.value(), expected);
    // One edit must cause exactly one input and then one change, as a user's typing would; pages
    // may listen to either.
    QCOMPARE(m_page.mainFrame()->evaluateJavaScript(QStringLiteral("heard.join()")).toString(),
             QStringLiteral("input:f,change:f"));
}

void tst_EditableField::fieldUnderAPoint()
{
    // With no body margin the blocks stack at known heights: text from y=0 to 40, the input to 70,
    // the editable area to 110. So y=10, 55 and 90 each fall inside one of them.
    load(QStringLiteral("<div style='height:40px'>text</div>"
                        "<input id='f' type='search' style='display:block;height:30px;width:100px'>"
                        "<div id='g' contenteditable style='height:40px'><span id='inner'>inside</span></div>"));
    QWebFrame *frame = m_page.mainFrame();
    QVERIFY(EditableField::at(frame, QPoint(10, 10)).isNull());
    QCOMPARE(EditableField::at(frame, QPoint(10, 55)).element().attribute(QStringLiteral("id")), QStringLiteral("f"));
    // A point in the editable area's inner element edits the whole area.
    const EditableField area = EditableField::at(frame, QPoint(10, 90));
    QCOMPARE(area.element().attribute(QStringLiteral("id")), QStringLiteral("g"));
    QCOMPARE(area.kind(), EditableField::ContentEditable);
    // A missing frame gives a null field, so callers need no check of their own.
    QVERIFY(EditableField::at(nullptr, QPoint(10, 55)).isNull());
}

QTEST_MAIN(tst_EditableField)
#include "tst_editablefield.moc"
