/*
 * Gives the phone journeys their shared steps: writing small web apps to disk, and working the
 * running program through a JourneyFixture. The writers return the path of a config.xml that a
 * test can open. The other functions find widgets inside the page view, read what the page
 * reports, or press keys and points as a user would. Steps that lead to another page mark the
 * current one first, act, and then wait for an unmarked page, and that order must be kept.
 */
#include "tests/journey/PhoneJourney.h"

#include "tests/journey/JourneyFixture.h"

#include "phone/PhoneChrome.h"
#include "phone/PhoneUi.h"
#include "device/TorvalineDeviceUi.h"
#include "views/TorvalineMessageBox.h"
#include "workbench/TorvalineControlPanel.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QWebFrame>
#include <QWebView>
#include <QtTest>

namespace PhoneJourney {

namespace {

// True only when the file opened and write() took every byte. The file is closed when the object
// goes out of scope.
bool writeFile(const QString &path, const QByteArray &text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

} // namespace

// Writes a widget whose feature line names runtimeVersion, and returns its config.xml, or an empty
// text when either file could not be written. The name goes into the XML as it is, so it must hold
// no markup characters; in the widget id it is put in lower case, so "Demo" gives an id ending in
// "demo".
QString writePlatformApp(const QString &folder, const QByteArray &name, const QByteArray &runtimeVersion,
                         const QByteArray &page)
{
    QDir().mkpath(folder);
    const QString config = folder + QStringLiteral("/config.xml");
    const bool written =
        writeFile(config, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<widget xmlns=\"http://www.w3.org/ns/widgets\" id=\"http://journey.test/"
                              + name.toLower() + "\" version=\"1.0\">\n  <name>" + name
                              + "</name>\n  <content src=\"index.html\"/>\n"
                                "  <feature name=\"veskline://api.vesk/Tamsar/"
                              + runtimeVersion + "\"/>\n</widget>\n")
        && writeFile(folder + QStringLiteral("/index.html"), page);
    return written ? config : QString();
}

QByteArray pageOf(const QByteArray &body)
{
    return "<html><head><title>index</title></head><body style=\"margin:4px\">\n" + body + "</body></html>\n";
}

// Writes a two-page app with one element for each thing a journey tries: a link, a text field, the
// two script dialogs, navigation by script and a frame. The element ids are what activateElement()
// and followElement() take. Without platformApp the feature line is left out.
QString writeApp(const QString &folder, bool platformApp, const QString &awayUrl)
{
    QDir().mkpath(folder);
    const QByteArray feature = platformApp ? "  <feature name=\"veskline://api.vesk/Tamsar/1.0\"/>\n" : "";
    writeFile(folder + QStringLiteral("/config.xml"),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<widget xmlns=\"http://www.w3.org/ns/widgets\" id=\"http://journey.test/phone\" version=\"1.0\">\n"
              "  <name>Journey</name>\n  <content src=\"index.html\"/>\n"
                  + feature + "</widget>\n");
    // The questions are asked from a timer, as pages do after a click: the
    // click itself returns at once.
    QByteArray index = "<html><head><title>index</title></head><body style=\"margin:4px\">\n"
                       "<a id=\"link\" href=\"page2.html\" style=\"display:block;font-size:20px\">page two</a>\n"
                       "<input id=\"field\" type=\"text\" style=\"display:block;width:120px;height:24px\">\n"
                       "<button id=\"confirm\" style=\"display:block;height:28px\" onclick=\"setTimeout(function()"
                       "{document.title='confirm:'+confirm('Sure?')},0)\">Confirm</button>\n"
                       "<button id=\"alert\" style=\"display:block;height:28px\" onclick=\"setTimeout(function()"
                       "{alert('Hello');document.title='alerted'},0)\">Alert</button>\n"
                       "<button id=\"next\" style=\"display:block;height:28px\" "
                       "onclick=\"location.href='page2.html'\">Next</button>\n"
                       "<button id=\"swap\" style=\"display:block;height:28px\" onclick=\"document.getElementById("
                       "'frame').src='page2.html?swapped'\">Swap</button>\n"
                       "<iframe id=\"frame\" src=\"page2.html\" style=\"display:block;height:30px\"></iframe>\n";
    // The away address is offered both as a link and as a script navigation, two different ways to
    // leave the app. It is put unescaped into an attribute and a quoted script string, so it must
    // hold no quotes.
    if (!awayUrl.isEmpty()) {
        index += "<a id=\"away\" href=\"" + awayUrl.toUtf8() + "\" style=\"display:block\">away</a>\n"
                 "<button id=\"goAway\" style=\"display:block;height:28px\" onclick=\"location.href='"
                 + awayUrl.toUtf8() + "'\">Go away</button>\n";
    }
    index += "</body></html>\n";
    writeFile(folder + QStringLiteral("/index.html"), index);
    writeFile(folder + QStringLiteral("/page2.html"),
              "<html><head><title>page2</title></head><body><h3 id=\"t\">Page two</h3>"
              "<a href=\"index.html\">back</a></body></html>\n");
    return folder + QStringLiteral("/config.xml");
}

// getBoundingClientRect() measures from the visible area, so the scroll offset is added to get the
// document coordinates clickPage() expects: top 500, height 28 and scrollY 100 give y = 614. For
// an unknown id the script throws, the list comes back empty and the result is (-1, -1).
QPoint elementCentre(const JourneyFixture &program, const QString &id)
{
    const QVariantList centre =
        program
            .evaluate(QStringLiteral("(function(){var r=document.getElementById('%1').getBoundingClientRect();"
                                     "return [r.left+r.width/2+window.scrollX, r.top+r.height/2+window.scrollY];})()")
                          .arg(id))
            .toList();
    return centre.size() == 2 ? QPoint(centre.at(0).toInt(), centre.at(1).toInt()) : QPoint(-1, -1);
}

// Searches all descendants of the page view, since the phone's message boxes are shown inside it.
// Hidden boxes are passed over; null means that no box is visible or no page is shown.
TorvalineMessageBox *shownBox(const JourneyFixture &program)
{
    QWebView *view = program.pageView();
    if (!view)
        return nullptr;
    for (TorvalineMessageBox *box : view->findChildren<TorvalineMessageBox *>()) {
        if (box->isVisible())
            return box;
    }
    return nullptr;
}

// Calls act once, with the first box that becomes visible. Arm it before the step that opens the
// box: the timer also fires in an event loop nested inside that step, when the test's own next
// line cannot run yet. The program is held by reference and must outlive the timer, which its
// panel owns.
void whenBoxShows(const JourneyFixture &program, std::function<void(TorvalineMessageBox *box)> act)
{
    // The timer goes with the program when no box ever shows.
    auto *poll = new QTimer(program.panel());
    QObject::connect(poll, &QTimer::timeout, poll, [&program, act, poll] {
        if (TorvalineMessageBox *box = shownBox(program)) {
            // Stopped before act runs, because act may turn the event loop, and another tick would
            // call it again. The deletion is deferred because this lambda, with act inside it,
            // belongs to the timer's connection.
            poll->stop();
            poll->deleteLater();
            act(box);
        }
    });
    poll->start(10);
}

// Accepts null, so the result of shownBox() can be passed straight in; a missing box or label
// gives an empty text.
QString boxTitle(const TorvalineMessageBox *box)
{
    const auto *label = box ? box->findChild<QLabel *>(QStringLiteral("m_titleBar")) : nullptr;
    return label ? label->text() : QString();
}

QString boxText(const TorvalineMessageBox *box)
{
    const auto *label = box ? box->findChild<QLabel *>(QStringLiteral("m_messageString")) : nullptr;
    return label ? label->text() : QString();
}

// Takes the button's object name, not its caption. A missing or hidden button gives false and no
// click, so a test notices when the box does not offer that answer.
bool clickBoxButton(TorvalineMessageBox *box, const char *name)
{
    auto *button = box ? box->findChild<QPushButton *>(QLatin1String(name)) : nullptr;
    if (!button || !button->isVisible())
        return false;
    QTest::mouseClick(button, Qt::LeftButton);
    return true;
}

// Finds the visible entry line inside the page view, and returns null when there is none.
QLineEdit *shownTextLine(const JourneyFixture &program)
{
    QWebView *view = program.pageView();
    if (!view)
        return nullptr;
    for (QLineEdit *line : view->findChildren<QLineEdit *>(QStringLiteral("lineEdit_entry"))) {
        if (line->isVisible())
            return line;
    }
    return nullptr;
}

// Only the file name is returned, so a comparison does not depend on where the skins are
// installed.
QString skinName(const JourneyFixture &program)
{
    return QFileInfo(program.panel()->phoneChrome()->skinFile()).fileName();
}

// The pages of writeApp() report through their title: after the confirm question is accepted it
// reads "confirm:true", and after the alert "alerted".
QString pageTitle(const JourneyFixture &program)
{
    return program.evaluate(QStringLiteral("document.title")).toString();
}

// Leaves the form shown whatever its state before: a hidden one takes one press, a visible one is
// hidden first and then shown again.
TorvalineDeviceUi *openDeviceForm(JourneyFixture &program)
{
    auto *form = program.panel()->findChild<TorvalineDeviceUi *>();
    // The shortcut shows a hidden form and hides a shown one.
    if (form && form->isVisible())
        program.pressShortcut(Qt::Key_D, Qt::ControlModifier);
    program.pressShortcut(Qt::Key_D, Qt::ControlModifier);
    // Looked up again because the form may not have existed before the key press.
    form = program.panel()->findChild<TorvalineDeviceUi *>();
    return form && form->isVisible() ? form : nullptr;
}

bool applyDevice(JourneyFixture &program, const QString &type, const QString &resolution)
{
    TorvalineDeviceUi *form = openDeviceForm(program);
    if (!form)
        return false;
    form->m_deviceCombo->setCurrentText(type);
    form->settings_resolution_combo->setCurrentText(resolution);
    // A combo box that is not editable ignores a text missing from its list. The check then stops
    // here, before another resolution is applied.
    if (form->settings_resolution_combo->currentText() != resolution)
        return false;
    // The answer and the page mark must both be in place before the click, which may ask its
    // question and begin loading the new page at once.
    program.dialogs().pushButton(QMessageBox::Ok);
    program.markPage();
    form->settings_apply_btn->click();
    const bool shown = program.waitForPage();
    openDeviceForm(program)->close();
    return shown;
}

// Uses the close button on the screen when the view has one, and the left soft key otherwise. Call
// it only while a page is shown, as the view is used unchecked.
bool closeBrowser(JourneyFixture &program)
{
    auto *close = program.pageView()->findChild<QPushButton *>(QStringLiteral("m_touchCloseButton"));
    if (!close)
        return program.clickKey(QStringLiteral("LeftSoft"));
    // The button can exist while still hidden, so it gets time to appear before the click.
    if (!QTest::qWaitFor([close] { return close->isVisible(); }))
        return false;
    QTest::mouseClick(close, Qt::LeftButton);
    return true;
}

// Works on both kinds of phone: without a cursor label in the view the element is clicked
// directly, and with one the cursor and the Ok key are used. True means that the input was
// delivered, not that the page reacted.
bool activateElement(JourneyFixture &program, const QString &id)
{
    const QPoint point = elementCentre(program, id);
    QWebView *view = program.pageView();
    auto *cursor = view ? view->findChild<QLabel *>(QStringLiteral("m_lblCursor")) : nullptr;
    if (!cursor)
        return program.clickPage(point);
    // The arrow keys step the cursor from element to element; the journey
    // puts it on the element at once and presses OK there.
    cursor->move(point - view->page()->mainFrame()->scrollPosition());
    return program.clickKey(QStringLiteral("Ok"));
}

// For elements that replace the whole page. Marking after the click could mark the new page, and
// the wait would run out. The "swap" button of writeApp() does not fit here: it changes only the
// frame, and the marked window stays.
bool followElement(JourneyFixture &program, const QString &id)
{
    program.markPage();
    return activateElement(program, id) && program.waitForPage();
}

// Presses the right soft key and waits for the page it leads to; when the skin has no such key it
// returns false without waiting.
bool goBack(JourneyFixture &program)
{
    program.markPage();
    return program.clickKey(QStringLiteral("RightSoft")) && program.waitForPage();
}

} // namespace PhoneJourney
