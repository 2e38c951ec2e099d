/*
 * Opens broken apps and unreachable addresses, and checks both what the user is told and what the
 * phone still shows. Each test writes its app into a temporary folder that init() makes anew,
 * starts a program of its own, and opens the app by the open dialog, a hand-over, the command line
 * or the control panel. Message boxes are mostly answered and recorded by the fixture's dialogs;
 * one test takes that answerer away to read the real box. markPage before an open, and
 * window.journeyMarked after it, tell whether the old page is still there. The last two tests lead
 * a working app to a local port that refuses or stalls.
 */
#include "tests/journey/JourneyFixture.h"
#include "tests/journey/PhoneJourney.h"

#include "core/DialogService.h"
#include "workbench/TorvalineControlPanel.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QLabel>
#include <QMessageBox>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTimer>
#include <QWebView>
#include <QtTest>

#include <sys/stat.h>

using namespace PhoneJourney;

namespace {

// The loading overlay, when one shows over the phone's page.
bool overlayShown(const JourneyFixture &program)
{
    const QWebView *view = program.pageView();
    if (!view)
        return false;
    // Searches the whole window and not just the view, since the overlay need not be a child of
    // the view. The class is matched by name, so its header is not needed here. A hidden
    // LoaderForm does not count.
    for (const QWidget *child : view->window()->findChildren<QWidget *>()) {
        if (child->inherits("LoaderForm") && child->isVisible())
            return true;
    }
    return false;
}

bool phoneShown(const JourneyFixture &program)
{
    const QWebView *view = program.pageView();
    return view && view->window()->isVisible();
}

} // namespace

// A developer's own mistakes, as the program tells them: every failed open
// says why, the phone keeps what it showed, and the next app opens.
class tst_JourneyFailedOpen : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and before each row of a table, so no row sees
    // the files of another.
    void init();
    void failedOpenSaysWhy_data();
    void failedOpenSaysWhy();
    void appsMarkupIsShownAsText();
    void refusedAddressOnTheCommandLine();
    void nextAppOpensAfterAFailedOpen_data();
    void nextAppOpensAfterAFailedOpen();
    void refusedConnectionShowsTheErrorPage();
    void slowLinkShowsTheLoadingOverlay();

private:
    QString path(const QString &name) const { return m_dir->filePath(name); }
    QString writeFile(const QString &name, const QByteArray &content) const;

    // Replaced by init(); the old QTemporaryDir removes its folder when it is destroyed. path()
    // and writeFile() need it to be set.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void tst_JourneyFailedOpen::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

// Makes the parent folders first, so a name such as "app/config.xml" works in an empty folder. A
// file already there is overwritten. The full path is returned, ready to be passed to an open.
QString tst_JourneyFailedOpen::writeFile(const QString &name, const QByteArray &content) const
{
    QDir().mkpath(QFileInfo(path(name)).absolutePath());
    QFile out(path(name));
    if (out.open(QIODevice::WriteOnly))
        out.write(content);
    return path(name);
}

void tst_JourneyFailedOpen::failedOpenSaysWhy_data()
{
    QTest::addColumn<QByteArray>("config");
    QTest::addColumn<bool>("fifo");
    // What the box says under "Invalid Web App", after the path of config.xml.
    QTest::addColumn<QString>("detail");

    QTest::newRow("config.xml not well-formed")
        << QByteArray("<?xml version='1.0'?>\n<widget xmlns='http://www.w3.org/ns/widgets'>\n"
                      "  <name>Broken</name>\n  <content src='index.html'>\n</widget>\n")
        << false << ", line 5: Opening and ending tag mismatch.";
    // The app folder holds main.html and index.php. Neither is start.html or one of the default
    // names, so there is nothing to fall back on.
    QTest::newRow("start file missing")
        << QByteArray("<widget xmlns='http://www.w3.org/ns/widgets'><content src='start.html'/></widget>") << false
        << "The start file \"start.html\" that config.xml names is not in the app. No default start file "
           "(index.htm, index.html, index.svg, index.xhtml, index.xht) is there to start with instead.";
    // Here the start file does exist, and config.xml calls it text/html. The expected text names
    // application/x-php, so the declared type does not make the file acceptable.
    QTest::newRow("start file the phone's browser cannot show")
        << QByteArray("<widget xmlns='http://www.w3.org/ns/widgets'>"
                      "<content src='index.php' type='text/html'/></widget>")
        << false
        << "The start file \"index.php\" that config.xml names is a file of type application/x-php, which the "
           "phone's browser cannot show. No default start file (index.htm, index.html, index.svg, index.xhtml, "
           "index.xht) is there to start with instead.";
    // Opening a FIFO to read normally blocks until someone writes to it, so the program has to
    // look at the kind of file first or it would hang here.
    QTest::newRow("config.xml that is a FIFO") << QByteArray() << true << " is not a regular file.";
}

void tst_JourneyFailedOpen::failedOpenSaysWhy()
{
    QFETCH(QByteArray, config);
    QFETCH(bool, fifo);
    QFETCH(QString, detail);

    // Pages, but none of the default start files.
    writeFile(QStringLiteral("app/main.html"), "<html><body>the app</body></html>");
    writeFile(QStringLiteral("app/index.php"), "<html><body>the app, as a server would make it</body></html>");
    QString manifest = path(QStringLiteral("app/config.xml"));
    // mkfifo fails if the name is taken, so the row with the FIFO must not write a config.xml as
    // well.
    if (fifo)
        QCOMPARE(::mkfifo(QFile::encodeName(manifest).constData(), 0600), 0);
    else
        writeFile(QStringLiteral("app/config.xml"), config);

    JourneyFixture program;
    QVERIFY(program.start());
    QVERIFY(program.waitForPage());
    program.markPage();
    // The answer for the file dialog is queued before the shortcut that opens the dialog.
    program.dialogs().pushFiles({manifest});
    program.pressShortcut(Qt::Key_F3, Qt::ControlModifier);

    // The box names what went wrong; the start page stays as it was, not a blank phone.
    QTRY_COMPARE(program.lastMessageBox().title, QStringLiteral("Error"));
    const DialogRequest box = program.lastMessageBox();
    QCOMPARE(box.text, QStringLiteral("Invalid Web App"));
    QVERIFY2(box.detail == detail || box.detail == manifest + detail, qPrintable(box.detail));
    // The mark lives in the page's window object, so it would be lost even if the same start page
    // were loaded again.
    QVERIFY(program.evaluate(QStringLiteral("window.journeyMarked")).toBool());
    QVERIFY(program.evaluate(QStringLiteral("typeof DefaultPage")).toString() == QStringLiteral("object"));
    QVERIFY(phoneShown(program));
}

// An app whose config.xml names its start file with markup: the box that
// says why it does not open shows that name as it is written, with no link
// to click and nothing drawn.
void tst_JourneyFailedOpen::appsMarkupIsShownAsText()
{
    const QString name = QStringLiteral("<a href='http://evil.example/'>Click <b>here</b></a>.html");
    // toHtmlEscaped turns <, >, & and double quotes into entities, which the XML parser turns
    // back, so the program gets the name exactly as written above. Single quotes are left as they
    // are; that is why this attribute stands in double quotes.
    const QString manifest = writeFile(QStringLiteral("markup/config.xml"),
                                       "<widget xmlns='http://www.w3.org/ns/widgets'><content src=\""
                                           + name.toHtmlEscaped().toUtf8() + "\"/></widget>");
    JourneyFixture program;
    QVERIFY(program.start());
    QVERIFY(program.waitForPage());

    // The user's own box, not a script's answer.
    DialogAnswerer *scripted = DialogService::setAnswerer(nullptr);
    // A failing QVERIFY returns from the function at once, so a guard puts the scripted answerer
    // back on every way out. It is declared after program and therefore runs before program is
    // destroyed.
    const auto restore = qScopeGuard([scripted] { DialogService::setAnswerer(scripted); });
    QStringList shown;
    QTimer reader;
    reader.setInterval(20);
    // A modal box runs an event loop of its own, and the timer still fires inside it. Each tick
    // looks for the box, notes its texts and closes it.
    connect(&reader, &QTimer::timeout, &reader, [&shown] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        // No message box is up yet, so the next tick looks again.
        if (!box)
            return;
        for (const QLabel *label : box->findChildren<QLabel *>()) {
            // Works out what the user sees. Plain text counts as it stands, and so does automatic
            // text that Qt does not take for rich text. Anything else is rendered first, which
            // drops the tags: the name above would become "Click here.html", and the search for
            // the full name below would fail.
            if (label->textFormat() == Qt::PlainText
                || (label->textFormat() == Qt::AutoText && !Qt::mightBeRichText(label->text()))) {
                shown.append(label->text());
            } else {
                QTextDocument document;
                document.setHtml(label->text());
                shown.append(document.toPlainText());
            }
        }
        // Ends the box's event loop, so that the code that opened the box can go on.
        box->done(QMessageBox::Ok);
    });
    reader.start();
    program.handOver({QStringLiteral("-f"), manifest});
    QTRY_VERIFY(!shown.isEmpty());
    QVERIFY2(shown.contains(QStringLiteral("Invalid Web App")), qPrintable(shown.join(QLatin1Char('|'))));
    // Exactly one label must hold the name, in quotes and with its tags intact.
    QVERIFY2(shown.filter(QStringLiteral("\"") + name + QStringLiteral("\"")).size() == 1,
             qPrintable(shown.join(QLatin1Char('|'))));
}

void tst_JourneyFailedOpen::refusedAddressOnTheCommandLine()
{
    // The app itself is valid, so the address is the only reason left for the refusal.
    const QString config = writeApp(path(QStringLiteral("app")), true);
    JourneyFixture program;
    // The command line takes "https://", the phone opens only "http://".
    QVERIFY(!program.start({QStringLiteral("-f"), config, QStringLiteral("-url"),
                            QStringLiteral("https://127.0.0.1:1/index.html")}));
    // Read without waiting: the box must already have been shown when start() returns.
    const DialogRequest box = program.lastMessageBox();
    QCOMPARE(box.title, QStringLiteral("Error"));
    QCOMPARE(box.text, QStringLiteral("Invalid Web App"));
    QCOMPARE(box.detail, QStringLiteral("The address https://127.0.0.1:1/index.html is refused: only addresses that "
                                        "begin with \"http://\", in lower case, are opened."));
}

void tst_JourneyFailedOpen::nextAppOpensAfterAFailedOpen_data()
{
    QTest::addColumn<QString>("road");

    QTest::newRow("open dialog") << QStringLiteral("dialog");
    QTest::newRow("later instance") << QStringLiteral("hand-over");
    // This name fits neither comparison in the test, so the row takes the last branch and calls
    // the control panel directly.
    QTest::newRow("IDE preview") << QStringLiteral("IDE");
}

void tst_JourneyFailedOpen::nextAppOpensAfterAFailedOpen()
{
    QFETCH(QString, road);

    const QString good = writeApp(path(QStringLiteral("good")), true);
    // The content element is not closed, so this config.xml is not well-formed.
    const QString invalid = writeFile(QStringLiteral("invalid/config.xml"), "<widget><content src='x.html'></widget>");
    JourneyFixture program;
    QVERIFY(program.start());
    QVERIFY(program.waitForPage());

    // A later instance hands over an invalid app; its box is answered with
    // Ok, and the phone keeps what it showed.
    program.markPage();
    program.handOver({QStringLiteral("-f"), invalid});
    QTRY_COMPARE(program.lastMessageBox().text, QStringLiteral("Invalid Web App"));
    QVERIFY(phoneShown(program));
    QVERIFY(program.evaluate(QStringLiteral("window.journeyMarked")).toBool());

    // Marks the old page once more before the good app is opened, so that it can be told from the
    // page the app brings.
    program.markPage();
    if (road == QLatin1String("dialog")) {
        program.dialogs().pushFiles({good});
        program.pressShortcut(Qt::Key_F3, Qt::ControlModifier);
    } else if (road == QLatin1String("hand-over")) {
        program.handOver({QStringLiteral("-f"), good});
    } else {
        // Only this road gives a result that is checked on the spot; the other two are judged by
        // the page that comes up.
        QVERIFY(program.panel()->openWebAppChecked(good));
    }
    QVERIFY(program.waitForPage());
    QTRY_VERIFY(phoneShown(program));
    QCOMPARE(pageTitle(program), QStringLiteral("index"));
}

void tst_JourneyFailedOpen::refusedConnectionShowsTheErrorPage()
{
    // Listening for a moment makes the system pick a free port. The number must be read before
    // close(), since a closed server reports port 0. After that nothing listens there, and a
    // connection is refused.
    QTcpServer gone;
    QVERIFY(gone.listen(QHostAddress::LocalHost));
    const QString away = QStringLiteral("http://127.0.0.1:%1/gone.html").arg(gone.serverPort());
    gone.close();

    JourneyFixture program;
    QVERIFY(program.start());
    QVERIFY(program.waitForPage());
    QVERIFY(program.openApp(writeApp(path(QStringLiteral("app")), true, away)));
    // The text of the page is then polled for up to two minutes. The script allows for a missing
    // body, which a document can have while it is loading.
    QVERIFY(activateElement(program, QStringLiteral("away")));
    // Not a blank view: the phone says that the page cannot be shown, and why.
    QTRY_VERIFY_WITH_TIMEOUT(program.evaluate(QStringLiteral("document.body ? document.body.textContent : ''"))
                                 .toString()
                                 .contains(QStringLiteral("Unable to display page")),
                             120000);
}

void tst_JourneyFailedOpen::slowLinkShowsTheLoadingOverlay()
{
    // A server that takes the connection and keeps the user waiting.
    QTcpServer slow;
    QVERIFY(slow.listen(QHostAddress::LocalHost));
    const QString away = QStringLiteral("http://127.0.0.1:%1/slow.html").arg(slow.serverPort());

    JourneyFixture program;
    QVERIFY(program.start());
    QVERIFY(program.waitForPage());
    QVERIFY(program.openApp(writeApp(path(QStringLiteral("app")), true, away)));
    // Makes sure that the overlay found later comes from the slow link and was not there all
    // along.
    QVERIFY(!overlayShown(program));
    QVERIFY(activateElement(program, QStringLiteral("away")));
    // The server notices a connection only when the event loop runs, which the waiting macro takes
    // care of. From here on no answer is sent, so the overlay has to appear while the request is
    // open.
    QTRY_VERIFY_WITH_TIMEOUT(slow.hasPendingConnections(), 120000);
    QTRY_VERIFY(overlayShown(program));

    // The server gives up: the waiting ends, and the phone says why.
    QTcpSocket *connection = slow.nextPendingConnection();
    // Waits until part of the request has arrived, so the connection is cut during a request and
    // not while it is still being set up.
    QTRY_VERIFY(connection->bytesAvailable() > 0);
    // Gone for good: a second try of the request finds nobody.
    slow.close();
    // Closing the server stopped only the listening; the accepted socket stayed open until this
    // call drops it. In the other order, a new try could still have reached the server.
    connection->abort();
    QTRY_VERIFY_WITH_TIMEOUT(program.evaluate(QStringLiteral("document.body ? document.body.textContent : ''"))
                                 .toString()
                                 .contains(QStringLiteral("Unable to display page")),
                             120000);
}

JOURNEY_MAIN(tst_JourneyFailedOpen)
#include "tst_journey_failedopen.moc"
