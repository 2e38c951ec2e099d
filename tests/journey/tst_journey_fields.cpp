/*
 * Checks that text typed in the phone's text window ends up in the web page, for each kind of
 * field and in two input modes. The page is written over the start page of a freshly made app, and
 * its script notes the events it receives on the field itself. The test then activates a field,
 * finds the editor that the program shows for it, types and confirms with Ok. Afterwards it asks
 * the page what the field holds and which events came. One program and one app folder serve all
 * rounds, so each round clears its event notes for the next.
 */
#include "tests/journey/JourneyFixture.h"
#include "tests/journey/PhoneJourney.h"

#include "device/TorvalineDeviceUi.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QWebView>
#include <QtTest>

using namespace PhoneJourney;

namespace {

// One field of every kind a page edits text in; each edit the page hears
// is written to the field's "heard" attribute.
const char kFieldsPage[] =
    "<html><head><title>index</title></head><body style='margin:4px'>\n"
    "<input id='text' type='text' style='display:block;width:150px;height:22px'>\n"
    "<input id='untyped' style='display:block;width:150px;height:22px'>\n"
    "<input id='email' type='email' style='display:block;width:150px;height:22px'>\n"
    "<input id='search' type='search' style='display:block;width:150px;height:22px'>\n"
    "<input id='url' type='url' style='display:block;width:150px;height:22px'>\n"
    "<input id='tel' type='tel' style='display:block;width:150px;height:22px'>\n"
    "<input id='number' type='number' style='display:block;width:150px;height:22px'>\n"
    "<input id='password' type='password' style='display:block;width:150px;height:22px'>\n"
    "<textarea id='area' style='display:block;width:150px;height:30px'></textarea>\n"
    "<div id='editable' contenteditable style='width:150px;height:22px;border:1px solid gray'></div>\n"
    "<script>\n"
    "['input', 'change'].forEach(function(name) {\n"
    "  document.addEventListener(name, function(e) {\n"
    "    e.target.setAttribute('heard', (e.target.getAttribute('heard') || '') + name + ' '); }); });\n"
    "</script></body></html>\n";

// The text window's editor shown in the phone screen: a line or a text area.
QWidget *shownEditor(const JourneyFixture &program)
{
    if (QLineEdit *line = shownTextLine(program))
        return line;
    // Hidden areas of the same name may exist, so visibility decides. With neither editor shown
    // the result is null, which lets the caller ask again until one appears.
    for (QTextEdit *area : program.pageView()->findChildren<QTextEdit *>(QStringLiteral("textEdit"))) {
        if (area->isVisible())
            return area;
    }
    return nullptr;
}

} // namespace

// Every field a page can be typed into opens the phone's text window on
// every phone, and what is typed there reaches the page as typing does.
class tst_JourneyFields : public QObject
{
    Q_OBJECT

private slots:
    void everyFieldKindOnEveryMode();
};

// Two modes times ten fields make twenty rounds in one run. The first check that fails returns
// from the method, so later rounds are then not tried.
void tst_JourneyFields::everyFieldKindOnEveryMode()
{
    // Declared before the program, so that it is destroyed after it: the app's files exist as long
    // as the program runs.
    QTemporaryDir folder;
    JourneyFixture program;
    QVERIFY(program.start());
    QVERIFY(program.waitForPage());
    const QString config = writeApp(folder.filePath(QStringLiteral("app")), true);
    QFile index(folder.filePath(QStringLiteral("app/index.html")));
    // WriteOnly empties the page that writeApp made. The file is closed before the app is opened,
    // so that no text is left in the buffer.
    QVERIFY(index.open(QIODevice::WriteOnly));
    index.write(kFieldsPage);
    index.close();
    QVERIFY(program.openApp(config));

    struct Field
    {
        QString id;
        QString typed;
        // Form controls answer to "value"; the contenteditable div has none and is read through
        // "textContent".
        QString read; // what the page then holds
    };
    // Each id must match one in kFieldsPage. The text must also suit its kind: a number input, for
    // one, reports an empty value for text that is no number.
    const QList<Field> fields = {
        {QStringLiteral("text"), QStringLiteral("plain"), QStringLiteral("value")},
        {QStringLiteral("untyped"), QStringLiteral("bare"), QStringLiteral("value")},
        {QStringLiteral("email"), QStringLiteral("a@b.test"), QStringLiteral("value")},
        {QStringLiteral("search"), QStringLiteral("query"), QStringLiteral("value")},
        {QStringLiteral("url"), QStringLiteral("http://x.test/"), QStringLiteral("value")},
        {QStringLiteral("tel"), QStringLiteral("+12 34"), QStringLiteral("value")},
        {QStringLiteral("number"), QStringLiteral("12"), QStringLiteral("value")},
        {QStringLiteral("password"), QStringLiteral("secret"), QStringLiteral("value")},
        {QStringLiteral("area"), QStringLiteral("two words"), QStringLiteral("value")},
        {QStringLiteral("editable"), QStringLiteral("edited"), QStringLiteral("textContent")},
    };
    // Touch and Type must stay first: its rounds run on the phone the program starts with, and
    // nothing switches back to it later.
    const QStringList modes = {QStringLiteral("Touch and Type"), QStringLiteral("Non touch")};
    for (const QString &mode : modes) {
        if (mode != QLatin1String("Touch and Type"))
            QVERIFY(applyDevice(program, mode, QStringLiteral("240x320")));
        for (const Field &field : fields) {
            const QByteArray step = (mode + QLatin1Char(' ') + field.id).toUtf8();
            QVERIFY2(activateElement(program, field.id), step);
            QWidget *editor = nullptr;
            // The assignment is part of the retried condition, so the editor that ends the wait is
            // the one typed into.
            QTRY_VERIFY2((editor = shownEditor(program)), step);
            editor->setFocus();
            QTest::keyClicks(editor, field.typed);
            if (mode == QLatin1String("Non touch")) {
                QVERIFY2(program.clickKey(QStringLiteral("Ok")), step);
            } else {
                // Searched from the editor's own parent, so the button belongs to the window just
                // typed in.
                auto *ok = editor->parentWidget()->findChild<QPushButton *>(QStringLiteral("pushButton_Ok"));
                QVERIFY2(ok, step);
                QTest::mouseClick(ok, Qt::LeftButton);
            }
            const QString element = QStringLiteral("document.getElementById('%1')").arg(field.id);
            const QString value = element + QLatin1Char('.') + field.read;
            QTRY_VERIFY2(program.evaluate(value).toString() == field.typed,
                         step + " holds '" + program.evaluate(value).toString().toUtf8() + '\'');
            // The listener adds each name and a space, so one edit gives "input " and then "input
            // change ". The five keys of "plain" must therefore arrive as one input, not five.
            QVERIFY2(program.evaluate(element + QStringLiteral(".getAttribute('heard')")).toString()
                         == QLatin1String("input change "),
                     step);
            // Without this, a second edit of the same element would read "input change input
            // change ".
            program.evaluate(element + QStringLiteral(".removeAttribute('heard')"));
        }
    }
}

JOURNEY_MAIN(tst_JourneyFields)
#include "tst_journey_fields.moc"
