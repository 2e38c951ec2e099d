/*
 * Drives the base web view with clicks, key presses, menu events and network replies, and checks
 * both the page and the windows it opens. A click on a field that takes text makes the view call
 * openTextEntryWindow(), which TestView overrides to show the entry window inside the view; the
 * test then edits the text, presses OK or Cancel through the window's handlers, and reads the page
 * back with evaluate(). The download and upload tests skip the page and call the view's functions
 * directly. Screen and view are made anew for each test and each data row.
 */
#include "tests/views/PageViewFixture.h"

#include "core/Constants.h"
#include "device/QTorvalineEvent.h"
#include "tests/common/HttpFixture.h"
#include "views/SimWebView.h"
#include "views/TextEntryWindow.h"
#include "views/TorvalineMessageBox.h"
#include "views/TorvalineUploadProgressBar.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>
#include <QWebSettings>

namespace {

// A touch view's way of showing the entry window, so tests can type in it.
class TestView : public SimWebView
{
public:
    TestView()
        : SimWebView(0, 0, nullptr)
    {
    }

    // The view calls this when a click hits a field that takes text. The window gets the field's
    // kind and present text before it is shown, so it appears with that text already in place.
    bool openTextEntryWindow(QString *tagName, QString *text) override
    {
        ++opened;
        m_textEntryWindow->reparent(this, Qt::WindowFlags());
        m_textEntryWindow->setEnteredText(*tagName, *text);
        m_textEntryWindow->show();
        return true;
    }

    QString tagName() const { return m_tagName; }
    QString enteredText() const { return m_enteredText; }
    // Tells a click that opened nothing from one that opened the window once; each test starts at
    // zero with its new view.
    int opened = 0;
};

QString evaluate(QWebView *view, const QString &script)
{
    return view->page()->mainFrame()->evaluateJavaScript(script).toString();
}

} // namespace

class tst_SimWebView : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void fieldHitTest_data();
    void fieldHitTest();
    void okWritesTextBackAsTyping();
    void cancelLeavesTheField();
    void numberFieldTakesDigitsOnly();
    void maxLength_data();
    void maxLength();
    void contextMenuKeepsInspectAndGo();
    void downloadPrompt_data();
    void downloadPrompt();
    void uploadFileName_data();
    void uploadFileName();
    void closingUploadPopupCancelsOnce();
    void shortUploadNeverShowsPopup();

private:
    PageViewScreen *m_screen = nullptr;
    TestView *m_view = nullptr;
};

void tst_SimWebView::init()
{
    m_screen = new PageViewScreen(QStringLiteral("240x320"), QStringLiteral("Touch and Type"));
    m_view = new TestView;
    m_view->resize(240, 320);
    // Qt counts a child as visible only while its parents are shown, so isVisible() on the entry
    // window placed inside this view depends on this call.
    m_view->show();
    m_screen->setView(m_view);
}

void tst_SimWebView::cleanup()
{
    delete m_view;
    delete m_screen;
}

void tst_SimWebView::fieldHitTest_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("selector");
    QTest::addColumn<QString>("tagName");
    QTest::addColumn<QString>("text");

    // Gives every element a block of 200 by 30 pixels, so the click at its centre lands inside it
    // and not on a neighbour.
    const QString style = QStringLiteral("<style>*{display:block;margin:4px;width:200px;height:30px}</style>");
    QTest::newRow("text input") << style + "<input type=text id=a value=one>" << "#a" << "INPUT_TEXT" << "one";
    QTest::newRow("password input") << style + "<input type=password id=a value=pw>" << "#a" << "INPUT_PASSWORD"
                                    << "pw";
    QTest::newRow("text area") << style + "<textarea id=a>some text</textarea>" << "#a" << "TEXTAREA"
                               << "some text";
    // HTML treats an input without a type as text; this row and the next check that alone and
    // beside a typed field.
    QTest::newRow("untyped input alone") << style + "<input id=a value=u>" << "#a" << "INPUT_TEXT" << "u";
    QTest::newRow("untyped input beside a typed one")
        << style + "<input id=a value=u><input type=text id=b>" << "#a" << "INPUT_TEXT" << "u";
    QTest::newRow("email input") << style + "<input type=email id=a value=e>" << "#a" << "INPUT_TEXT" << "e";
    QTest::newRow("number input") << style + "<input type=number id=a value=12>" << "#a" << "INPUT_TEXT" << "12";
    QTest::newRow("editable area") << style + "<div contenteditable id=a>area</div>" << "#a" << "TEXTAREA"
                                   << "area";
    QTest::newRow("read-only input") << style + "<input readonly id=a value=r>" << "#a" << "" << "";
    QTest::newRow("check box") << style + "<input type=checkbox id=a>" << "#a" << "" << "";
    // The page has a text field, but the click lands on the paragraph, so what counts is the point
    // and not the page.
    QTest::newRow("outside every field") << style + "<p id=a>text</p><input type=text>" << "#a" << "" << "";
}

void tst_SimWebView::fieldHitTest()
{
    QFETCH(QString, html);
    QFETCH(QString, selector);
    QFETCH(QString, tagName);
    QFETCH(QString, text);

    QVERIFY(loadHtml(m_view, html));
    QTest::mouseClick(m_view, Qt::LeftButton, Qt::NoModifier, centreOf(m_view, selector));
    QCOMPARE(m_view->opened, tagName.isEmpty() ? 0 : 1);
    if (tagName.isEmpty())
        return;
    QCOMPARE(m_view->tagName(), tagName);
    QCOMPARE(m_view->enteredText(), text);
}

void tst_SimWebView::okWritesTextBackAsTyping()
{
    // heard collects event names in the order they arrive. Setting a value from script fires no
    // events by itself, so "input,change" shows that the view sends both, as typing would.
    QVERIFY(loadHtml(m_view, QStringLiteral("<input style='width:200px;height:30px'>"
                                            "<script>var heard = [];"
                                            "['input', 'change'].forEach(function(name) {"
                                            " document.querySelector('input').addEventListener(name, function() {"
                                            "  heard.push(name); }); });</script>")));
    QTest::mouseClick(m_view, Qt::LeftButton, Qt::NoModifier, centreOf(m_view, QStringLiteral("input")));

    // Quotes and line ends must reach the field as typed, not break the script.
    const QString typed = QStringLiteral("it's \"quoted\" \\ </script>");
    TextEntryWindow *window = m_view->textEntryWindow();
    auto *lineEdit = window->findChild<QLineEdit *>(QStringLiteral("lineEdit_entry"));
    QVERIFY(lineEdit);
    lineEdit->setText(typed);
    window->onOkClicked();

    QCOMPARE(evaluate(m_view, QStringLiteral("document.querySelector('input').value")), typed);
    QCOMPARE(evaluate(m_view, QStringLiteral("heard.join()")), QStringLiteral("input,change"));
    // The page's element is left as it was: no id is lent to it.
    QCOMPARE(evaluate(m_view, QStringLiteral("String(document.querySelector('input').hasAttribute('id'))")),
             QStringLiteral("false"));
    QVERIFY(!window->isVisible());
}

void tst_SimWebView::cancelLeavesTheField()
{
    QVERIFY(loadHtml(m_view, QStringLiteral("<input type=text value=kept style='width:200px;height:30px'>")));
    QTest::mouseClick(m_view, Qt::LeftButton, Qt::NoModifier, centreOf(m_view, QStringLiteral("input")));
    // "lost" exists only in the entry window; Cancel must drop it and leave the field's own
    // "kept".
    m_view->textEntryWindow()->findChild<QLineEdit *>(QStringLiteral("lineEdit_entry"))->setText("lost");
    m_view->textEntryWindow()->onCancelClicked();

    QCOMPARE(evaluate(m_view, QStringLiteral("document.querySelector('input').value")), QStringLiteral("kept"));
    QCOMPARE(evaluate(m_view, QStringLiteral("String(document.querySelector('input').hasAttribute('id'))")),
             QStringLiteral("false"));
}

void tst_SimWebView::numberFieldTakesDigitsOnly()
{
    QVERIFY(loadHtml(m_view, QStringLiteral("<input type=number style='width:200px;height:30px'>")));
    QTest::mouseClick(m_view, Qt::LeftButton, Qt::NoModifier, centreOf(m_view, QStringLiteral("input")));
    auto *lineEdit = m_view->textEntryWindow()->findChild<QLineEdit *>(QStringLiteral("lineEdit_entry"));
    QVERIFY(lineEdit);
    lineEdit->setFocus();
    // The keys go in one by one and each is judged alone: 4, 2 and 7 stay, while a, the minus sign
    // and the point are dropped, which leaves 427.
    QTest::keyClicks(lineEdit, QStringLiteral("4a-2.7"));
    QCOMPARE(lineEdit->text(), QStringLiteral("427"));
    m_view->textEntryWindow()->onOkClicked();
    QCOMPARE(evaluate(m_view, QStringLiteral("document.querySelector('input').value")), QStringLiteral("427"));

    // The next text field takes any text again.
    QVERIFY(loadHtml(m_view, QStringLiteral("<input type=text style='width:200px;height:30px'>")));
    QTest::mouseClick(m_view, Qt::LeftButton, Qt::NoModifier, centreOf(m_view, QStringLiteral("input")));
    lineEdit = m_view->textEntryWindow()->findChild<QLineEdit *>(QStringLiteral("lineEdit_entry"));
    lineEdit->setFocus();
    lineEdit->clear();
    QTest::keyClicks(lineEdit, QStringLiteral("4a"));
    QCOMPARE(lineEdit->text(), QStringLiteral("4a"));
}

// Of these rows only the positive number sets a limit. Zero, text and a missing attribute leave
// 32767, which is QLineEdit's own default.
void tst_SimWebView::maxLength_data()
{
    QTest::addColumn<QString>("attribute");
    QTest::addColumn<int>("expected");
    QTest::newRow("a number") << "maxlength=5" << 5;
    QTest::newRow("zero") << "maxlength=0" << 32767;
    QTest::newRow("not a number") << "maxlength=abc" << 32767;
    QTest::newRow("none") << "" << 32767;
}

void tst_SimWebView::maxLength()
{
    QFETCH(QString, attribute);
    QFETCH(int, expected);
    QVERIFY(loadHtml(m_view, QStringLiteral("<input type=text %1 style='width:200px;height:30px'>").arg(attribute)));
    QTest::mouseClick(m_view, Qt::LeftButton, Qt::NoModifier, centreOf(m_view, QStringLiteral("input")));
    QCOMPARE(m_view->textEntryWindow()->maxLength(), expected);
}

void tst_SimWebView::contextMenuKeepsInspectAndGo()
{
    // WebKit offers the Inspect entry only while developer extras are on.
    m_view->settings()->setAttribute(QWebSettings::DeveloperExtrasEnabled, true);
    QVERIFY(loadHtml(m_view, QStringLiteral("<p>first</p>")));
    QVERIFY(loadHtml(m_view, QStringLiteral("<p>second</p>"), QUrl(QStringLiteral("about:blank#2"))));

    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(100, 200), m_view->mapToGlobal(QPoint(100, 200)));
    QApplication::sendEvent(m_view, &event);
    QMenu *menu = nullptr;
    // The event does not hand the menu back, so it is looked for among the top-level windows;
    // hidden menus are passed over.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *candidate = qobject_cast<QMenu *>(widget); candidate && candidate->isVisible())
            menu = candidate;
    }
    QVERIFY(menu);
    QStringList texts;
    for (const QAction *action : menu->actions())
        texts << action->text();
    QVERIFY2(texts.contains(QStringLiteral("Inspect ")), qPrintable(texts.join('|')));
    // Each entry must be "Inspect ", with its trailing space, or contain Go. The loop accepts Go
    // entries but does not demand one.
    for (const QString &text : texts)
        QVERIFY2(text == QLatin1String("Inspect ") || text.contains(QLatin1String("Go")), qPrintable(text));
    menu->close();
}

void tst_SimWebView::downloadPrompt_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("shownName");
    QTest::newRow("name from the URL") << "http://127.0.0.1/files/report.pdf" << "" << "report.pdf";
    // A given name wins over the URL, whose path here would yield only "get".
    QTest::newRow("name given") << "http://127.0.0.1/get?id=1" << "data.zip" << "data.zip";
    QTest::newRow("URL ending in a slash") << "http://127.0.0.1/files/" << "" << "";
}

void tst_SimWebView::downloadPrompt()
{
    QFETCH(QString, url);
    QFETCH(QString, fileName);
    QFETCH(QString, shownName);

    QString shownText;
    // Queued before the call, because the prompt may wait in an event loop of its own until it is
    // closed; the timer then fires inside that loop, copies the text and closes the box. If no box
    // opens, the timer fires in processEvents() below and shownText stays empty.
    QTimer::singleShot(0, m_view, [&] {
        if (auto *box = m_view->findChild<TorvalineMessageBox *>()) {
            shownText = box->findChild<QLabel *>(QStringLiteral("m_messageString"))->text();
            // The views closing take the box down without an answer.
            QTorvalineEvent close(EventViewClose);
            QApplication::sendEvent(m_view, &close);
        }
    });
    m_view->promptDownload(QNetworkRequest(QUrl(url)), fileName);
    QCoreApplication::processEvents();
    if (shownName.isEmpty())
        QVERIFY(shownText.isEmpty());
    else
        QVERIFY2(shownText.contains(QStringLiteral("Download %1 ?").arg(shownName)), qPrintable(shownText));
}

void tst_SimWebView::uploadFileName_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("name");
    // The part before the file has dots in its content, v1.2 and a.b.c, so a search for anything
    // that looks like a file name would pick the wrong text.
    const QByteArray head = "------B\r\nContent-Disposition: form-data; name=\"note\"\r\n\r\nv1.2 a.b.c\r\n"
                            "------B\r\nContent-Disposition: form-data; name=\"up\"; filename=";
    QTest::newRow("plain name") << head + "\"photo.jpg\"\r\nContent-Type: image/jpeg\r\n\r\nx.y.z\r\n------B--"
                                << "photo.jpg";
    QTest::newRow("dots in the content") << head + "\"notes.txt\"\r\n\r\nline one. line two.\r\n------B--"
                                         << "notes.txt";
    // A form may send the full path; only the part after the last backslash is kept, so
    // C:\docs\cv.pdf gives cv.pdf.
    QTest::newRow("windows path") << head + "\"C:\\docs\\cv.pdf\"\r\n\r\n%PDF\r\n------B--" << "cv.pdf";
    QTest::newRow("no file") << QByteArray("------B\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\n1") << "";
}

void tst_SimWebView::uploadFileName()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, name);
    QCOMPARE(SimWebView::uploadFileName(body), name);
}

void tst_SimWebView::closingUploadPopupCancelsOnce()
{
    // Declared before the manager, so the manager and the replies it owns are destroyed while the
    // server still exists.
    HttpFixture server;
    QVERIFY(server.listen());
    QNetworkAccessManager manager;
    QSignalSpy cancelled(m_view, &SimWebView::cancelFileUpload);
    const QByteArray body = "------B\r\nContent-Disposition: form-data; name=\"up\"; filename=\"a.txt\"\r\n\r\nx";
    m_view->startFileUpload(manager.get(QNetworkRequest(server.url())), body);
    // A second upload on the same view must reuse the popup, and closing that popup must signal
    // one cancel, not one for each upload.
    m_view->startFileUpload(manager.get(QNetworkRequest(server.url())), body);

    const QList<TorvalineUploadProgressBar *> popups = m_view->findChildren<TorvalineUploadProgressBar *>();
    QCOMPARE(popups.size(), 1);
    popups.first()->closeDownloadProgressBar();
    QCOMPARE(cancelled.count(), 1);
    QVERIFY(!popups.first()->isVisible());
}

void tst_SimWebView::shortUploadNeverShowsPopup()
{
    HttpFixture server;
    QVERIFY(server.listen());
    QNetworkAccessManager manager;
    QNetworkReply *reply = manager.get(QNetworkRequest(server.url()));
    m_view->startFileUpload(reply, "------B\r\nContent-Disposition: form-data; filename=\"a.txt\"\r\n\r\nx");
    // The reply finishes from the event loop, which this test first runs in wait(), so a spy made
    // after the start still catches the signal.
    QSignalSpy finished(reply, &QNetworkReply::finished);
    QVERIFY(finished.wait(5000));

    // Past the popup's delay, it is still hidden.
    QTimer delay;
    delay.setSingleShot(true);
    QSignalSpy delayOver(&delay, &QTimer::timeout);
    // The time is spent in an event loop, not asleep, because a timer that would show the popup
    // can fire only there. The 2000 below is just the upper bound of the wait.
    delay.start(300);
    QVERIFY(delayOver.wait(2000));
    auto *popup = m_view->findChild<TorvalineUploadProgressBar *>();
    // The popup exists even for an upload too short to show it, so it must be found here before
    // its visibility is checked.
    QVERIFY(popup);
    QVERIFY(!popup->isVisible());
}

QTEST_MAIN(tst_SimWebView)
#include "tst_simwebview.moc"
