/*
 * Drives TorvalineWebPage against a local HTTP fixture and checks which navigations stay in the
 * page and which are handed to the browser view, what the script dialogs show and return, and
 * which chosen files reach an upload. initTestCase fills the fixture that the loading tests share,
 * while the pages are made anew inside the tests. Signal spies are connected before the step they
 * measure, because a spy misses what was emitted earlier. Modal dialogs would block a test, so
 * their answers are queued beforehand or given by a timer that fires while the dialog is open.
 */
#include "tests/runtime/TestViewController.h"
#include "runtime/TorvalineWebPage.h"

#include "tests/common/HttpFixture.h"

#include "core/Constants.h"
#include "core/FileHelpers.h"
#include "core/TextEscape.h"
#include "widgets/ScriptedDialogs.h"
#include "core/StorageManager.h"
#include "core/WebAppManager.h"

#include <QInputDialog>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTimer>
#include <QWebFrame>
#include <QtTest>

#include <sys/stat.h>

namespace {

// Opens the protected file chooser, which WebKit calls for a file input.
class ChooserPage : public TorvalineWebPage
{
public:
    ChooserPage() : TorvalineWebPage(0, 0) {}
    using TorvalineWebPage::chooseFile;
};

// A web app served from address, with the view controller showing its
// web-app view or not.
struct ServedApp
{
    // Neither object is passed to the page, so the page has to find both by itself. That is why a
    // ServedApp must stay alive for as long as the page under test navigates.
    ServedApp(const QUrl &address, bool webAppViewCurrent)
    {
        webApp.setLocalWebApp(false);
        // The manifest path doubles as the app's address here: a script that moves to this same
        // address counts as staying in the app.
        webApp.setManifestPath(address.toString());
        controller.webAppViewCurrent = webAppViewCurrent;
    }

    WebAppManager webApp;
    TestViewController controller;
};

// Writes content, then sets the file's length if size is not negative. Content "fresh" with size
// 100 gives those 5 bytes followed by 95 bytes of padding, so a large file needs no large buffer.
// Returns false if opening, writing or resizing fails.
bool writeFile(const QString &path, const QByteArray &content, qint64 size = -1)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return false;
    return size < 0 || file.resize(size);
}

// A file that can't be opened reads as empty, so a caller that expects content fails on a missing
// file as well.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// QTest runs the private slots in order of declaration, with initTestCase first, and takes the
// rows of a test from the slot of the same name ending in _data. load() is kept out of the slots,
// or it would be taken for a test.
class tst_TorvalineWebPage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void userAgent_data();
    void userAgent();
    void scriptNavigation_data();
    void scriptNavigation();
    void linkClickAndChildFrames();
    void frameNavigationAfterClick();
    void scriptDialogs_data();
    void scriptDialogs();
    void promptShowsThePagesTextAsItIs_data();
    void promptShowsThePagesTextAsItIs();
    void chooseFile_data();
    void chooseFile();

private:
    bool load(QWebPage &page, const QUrl &url);

    HttpFixture m_server;
    QNetworkAccessManager m_network;
};

void tst_TorvalineWebPage::initTestCase()
{
    // If this check fails, QTest runs none of the tests, which could only time out without a
    // server.
    QVERIFY(m_server.listen());
    // linkClickAndChildFrames finds the anchor by its id, so the id and the target /linked must
    // stay in step with that test.
    m_server.setResponse("/app", "<html><body><a id='link' href='/linked'>go</a>"
                                 "<input type='file' id='file'></body></html>");
    m_server.setResponse("/other", "<html><body>other</body></html>");
    m_server.setResponse("/linked", "<html><body>linked</body></html>");
    m_server.setResponse("/framed", "<html><body><iframe src='/child'></iframe></body></html>");
    m_server.setResponse("/child", "<html><body>child</body></html>");
}

// Returns true only if WebKit reports a successful load within 10 seconds; a timeout and a failed
// load both give false. The short-circuit matters, since first() on an empty spy is invalid. The
// spy is local, so spies that callers connect later start from zero.
bool tst_TorvalineWebPage::load(QWebPage &page, const QUrl &url)
{
    page.setNetworkAccessManager(&m_network);
    QSignalSpy finished(&page, &QWebPage::loadFinished);
    page.mainFrame()->load(url);
    return finished.wait(10000) && finished.first().first().toBool();
}

// The row names spell out the codes. Mode 0 is touch and type, 1 non touch and 2 full touch;
// resolution 0 is 240x320, 1 is 320x240 and 2 is 240x400. A pair that fits no rule, such as 0 with
// 2 or the unknown 7 with 9, falls back to the first row.
void tst_TorvalineWebPage::userAgent_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("resolution");
    QTest::addColumn<QString>("row");

    QTest::newRow("touch and type 240x320: R7-11") << 0 << 0 << QString(gUserAgentRow1);
    QTest::newRow("full touch 240x400: the fourth row") << 2 << 2 << QString(gUserAgentRow4);
    QTest::newRow("non touch 240x320: R5-20") << 1 << 0 << QString(gUserAgentRow2);
    QTest::newRow("full touch 240x320: R5-20") << 2 << 0 << QString(gUserAgentRow2);
    QTest::newRow("non touch 320x240: M2-40") << 1 << 1 << QString(gUserAgentRow3);
    QTest::newRow("touch and type 320x240: M2-40") << 0 << 1 << QString(gUserAgentRow3);
    QTest::newRow("touch and type 240x400 fits no rule: first row") << 0 << 2 << QString(gUserAgentRow1);
    QTest::newRow("unknown codes: first row") << 7 << 9 << QString(gUserAgentRow1);
}

void tst_TorvalineWebPage::userAgent()
{
    QFETCH(int, mode);
    QFETCH(int, resolution);
    QFETCH(QString, row);

    QCOMPARE(TorvalineWebPage::userAgentFor(mode, resolution), row + QStringLiteral("2.3.0.201301251139"));
    // The version is appended without a separator, so the row itself has to end in the slash.
    QVERIFY(row.endsWith(QLatin1String("Kordane/")));
}

// The first row meets the three conditions for leaving the app: its view is shown, a click came
// before, and the target is not the app's own address. Each later row breaks one of them, and the
// page then loads the target itself.
void tst_TorvalineWebPage::scriptNavigation_data()
{
    QTest::addColumn<bool>("webAppViewCurrent");
    QTest::addColumn<bool>("clicked");
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("toBrowserView");

    QTest::newRow("after a click: browser view") << true << true << "/other" << true;
    QTest::newRow("without a click: stays") << true << false << "/other" << false;
    QTest::newRow("to the app's own address: stays") << true << true << "/app" << false;
    QTest::newRow("browser view shown: stays") << false << true << "/other" << false;
}

void tst_TorvalineWebPage::scriptNavigation()
{
    QFETCH(bool, webAppViewCurrent);
    QFETCH(bool, clicked);
    QFETCH(QString, target);
    QFETCH(bool, toBrowserView);

    const ServedApp app(m_server.url(QStringLiteral("/app")), webAppViewCurrent);

    TorvalineWebPage page(0, 0);
    QVERIFY(load(page, m_server.url(QStringLiteral("/app"))));
    // Connected after the first load, so the load of /app is not counted and loading.size() can be
    // exactly 1 below.
    QSignalSpy switched(&page, &TorvalineWebPage::switchToBrowserView);
    QSignalSpy loading(&page, &TorvalineWebPage::loadingUrl);
    QSignalSpy finished(&page, &QWebPage::loadFinished);

    // The flag is set by hand because a navigation started by evaluateJavaScript has no user's
    // click behind it.
    page.setPageLinkClicked(clicked);
    page.mainFrame()->evaluateJavaScript(QStringLiteral("location.href = '%1';").arg(target));
    const QUrl targetUrl = m_server.url(target);
    if (toBrowserView) {
        // Setting location.href merely schedules the navigation, so the signal arrives from the
        // event loop and has to be polled for.
        QTRY_COMPARE(switched.size(), 1);
        QCOMPARE(switched.first().first().toUrl(), targetUrl);
        // The handover uses up the click, so a later script navigation without a new click would
        // stay in the page.
        QVERIFY(!page.pageLinkClicked());
        // A navigation that is handed over is not announced as loading here, and the main frame
        // keeps showing /app.
        QVERIFY(loading.isEmpty());
        QCOMPARE(page.mainFrame()->url(), m_server.url(QStringLiteral("/app")));
    } else {
        QVERIFY(finished.wait(10000));
        QVERIFY(switched.isEmpty());
        QCOMPARE(page.mainFrame()->url(), targetUrl);
        QCOMPARE(loading.size(), 1);
        QCOMPARE(loading.first().first().toUrl(), targetUrl);
    }
    // Holds in both branches: currentUrl() follows the requested address even when the page does
    // not go there. In the first row mainFrame()->url() is still /app while currentUrl() is
    // already /other.
    QCOMPARE(page.currentUrl(), targetUrl);
}

void tst_TorvalineWebPage::linkClickAndChildFrames()
{
    TorvalineWebPage page(1, 0);
    QSignalSpy loading(&page, &TorvalineWebPage::loadingUrl);
    QVERIFY(load(page, m_server.url(QStringLiteral("/framed"))));
    // Waiting until the iframe's request has reached the server gives the next check its meaning:
    // the child frame has navigated by then, and loadingUrl still came once, for the main frame.
    QTRY_COMPARE(m_server.requestsFor("/child").size(), 1);
    QCOMPARE(loading.size(), 1);
    QCOMPARE(loading.first().first().toUrl(), m_server.url(QStringLiteral("/framed")));

    QVERIFY(load(page, m_server.url(QStringLiteral("/app"))));
    QSignalSpy clicked(&page, &TorvalineWebPage::LinkClicked);
    QSignalSpy finished(&page, &QWebPage::loadFinished);
    // click() on the anchor goes through WebKit's link handling, unlike location.href, so
    // LinkClicked is expected. This test sets up no ServedApp, and the link is followed in the
    // page itself.
    page.mainFrame()->evaluateJavaScript(QStringLiteral("document.getElementById('link').click();"));
    QVERIFY(finished.wait(10000));
    QCOMPARE(clicked.size(), 1);
    QCOMPARE(clicked.first().first().toUrl(), m_server.url(QStringLiteral("/linked")));
    QCOMPARE(page.currentUrl(), m_server.url(QStringLiteral("/linked")));
}

// The main frame is set up so that its own script navigation after a click would go to the browser
// view. A child frame that navigates in the same state must neither cause that nor use up the
// click.
void tst_TorvalineWebPage::frameNavigationAfterClick()
{
    const ServedApp app(m_server.url(QStringLiteral("/framed")), true);

    TorvalineWebPage page(0, 0);
    QVERIFY(load(page, m_server.url(QStringLiteral("/framed"))));
    // value(0) gives a null pointer for an empty list, so a missing iframe fails the next check
    // instead of crashing.
    QWebFrame *child = page.mainFrame()->childFrames().value(0);
    QVERIFY(child);
    QSignalSpy switched(&page, &TorvalineWebPage::switchToBrowserView);

    // A frame of the page that changes its address after a click stays in its frame.
    page.setPageLinkClicked(true);
    child->evaluateJavaScript(QStringLiteral("location.href = '/other';"));
    // The frame's address is read through the parent's script, which is allowed because both come
    // from the same origin. Polling ends once the frame has really moved, so the checks after it
    // don't run too early.
    QTRY_COMPARE(page.mainFrame()->evaluateJavaScript(QStringLiteral("frames[0].location.href")).toString(),
                 m_server.url(QStringLiteral("/other")).toString());
    QVERIFY(switched.isEmpty());
    QCOMPARE(page.mainFrame()->url(), m_server.url(QStringLiteral("/framed")));

    // The click still counts for the page's own next move.
    QVERIFY(page.pageLinkClicked());
    page.mainFrame()->evaluateJavaScript(QStringLiteral("location.href = '/linked';"));
    QTRY_COMPARE(switched.size(), 1);
    QCOMPARE(switched.first().first().toUrl(), m_server.url(QStringLiteral("/linked")));
}

// The title column is the name of the script function that opened the dialog. The NoButton row
// stands for a dialog that closes without a choice, which the script must see as false, just like
// Cancel.
void tst_TorvalineWebPage::scriptDialogs_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("buttons");
    QTest::addColumn<QVariant>("result");

    const int okCancel = QMessageBox::Ok | QMessageBox::Cancel;
    // alert() returns nothing to the script, so this row holds an invalid QVariant and the test
    // skips the comparison of results.
    QTest::newRow("alert") << "alert('Saved')" << int(QMessageBox::Ok) << "alert" << int(QMessageBox::Ok)
                           << QVariant();
    QTest::newRow("confirm with OK") << "confirm('Saved')" << int(QMessageBox::Ok) << "confirm" << okCancel
                                     << QVariant(true);
    QTest::newRow("confirm with Cancel") << "confirm('Saved')" << int(QMessageBox::Cancel) << "confirm" << okCancel
                                         << QVariant(false);
    QTest::newRow("confirm taken down") << "confirm('Saved')" << int(QMessageBox::NoButton) << "confirm" << okCancel
                                        << QVariant(false);
}

void tst_TorvalineWebPage::scriptDialogs()
{
    QFETCH(QString, script);
    QFETCH(int, answer);
    QFETCH(QString, title);
    QFETCH(int, buttons);
    QFETCH(QVariant, result);

    ScriptedDialogs dialogs;
    // The answer has to be queued before the script runs: evaluateJavaScript returns only after
    // the dialog has been answered.
    dialogs.pushButton(QMessageBox::StandardButton(answer));
    TorvalineWebPage page(0, 0);
    const QVariant value = page.mainFrame()->evaluateJavaScript(script);

    QCOMPARE(dialogs.requests().size(), 1);
    QCOMPARE(dialogs.requests().first().title, title);
    QCOMPARE(dialogs.requests().first().text, QStringLiteral("Saved"));
    QCOMPARE(int(dialogs.requests().first().buttons), buttons);
    if (result.isValid())
        QCOMPARE(value.toBool(), result.toBool());
}

// Each text must reach the user character for character. Shown as rich text, the first row would
// lose its tags and the entity would turn into "<"; a lone "&" could vanish as a shortcut marker.
void tst_TorvalineWebPage::promptShowsThePagesTextAsItIs_data()
{
    QTest::addColumn<QString>("message");

    QTest::newRow("markup") << QStringLiteral("<b>bold</b> <a href=\"http://evil.example/\">link</a>");
    QTest::newRow("an entity") << QStringLiteral("x &lt; y & z");
    QTest::newRow("plain") << QStringLiteral("Your name?");
    QTest::newRow("an ampersand") << QStringLiteral("Tom & Jerry");
}

// prompt() blocks inside evaluateJavaScript, so the dialog can be inspected only from an event
// that fires meanwhile. The timer does this: it works out what the label displays, stores it in
// shown and closes the dialog. If no prompt dialog appears, shown stays empty and the final
// comparison fails.
void tst_TorvalineWebPage::promptShowsThePagesTextAsItIs()
{
    QFETCH(QString, message);
    TorvalineWebPage page(0, 0);
    QWidget view;
    page.setView(&view);
    QString shown;
    QTimer reader;
    reader.setInterval(20);
    connect(&reader, &QTimer::timeout, &reader, [&shown] {
        // Ticks may come before the dialog is up; the cast then gives null and the next tick tries
        // again.
        auto *dialog = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        for (const QLabel *label : dialog->findChildren<QLabel *>()) {
            // Follows QLabel's own rule: with AutoText the label decides by mightBeRichText
            // whether to render its text as HTML.
            const bool rich = label->textFormat() == Qt::RichText
                              || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
            // The document turns the label's source into the visible text. Rich "&lt;b&gt;"
            // becomes "<b>", and plain "Tom && Jerry" becomes "Tom & Jerry".
            QTextDocument document;
            // A plain label with a field to name shows "&&" as "&".
            if (rich)
                document.setHtml(label->text());
            else
                document.setPlainText(QString(label->text()).replace(QLatin1String("&&"), QLatin1String("&")));
            shown = document.toPlainText();
        }
        // Without this the modal dialog would stay open and evaluateJavaScript would not return.
        dialog->reject();
    });
    reader.start();
    // The message sits inside a single-quoted script literal, so it is escaped to arrive
    // unchanged.
    page.mainFrame()->evaluateJavaScript(QStringLiteral("prompt('%1', 'x')").arg(escapeJavaScriptString(message)));
    QCOMPARE(shown, message);
}

// The limit is 5242880 bytes, which is 5 * 1024 * 1024, and 5242881 is the first size refused. The
// sparse row uses 2^31, one more than a signed 32-bit integer can hold. Opening a FIFO that has no
// writer blocks and /dev/zero never ends, so both must be refused without reading them. Their size
// column is not used.
void tst_TorvalineWebPage::chooseFile_data()
{
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<bool>("uploadFolderWritable");
    QTest::addColumn<bool>("staleCopy");
    // "file", "sparse" (a hole of that size), "fifo" or "device" (/dev/zero).
    QTest::addColumn<QString>("kind");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QString>("result");

    QTest::newRow("copied into the upload folder") << false << true << false << "file" << qint64(100) << "copy";
    QTest::newRow("an older copy is replaced") << false << true << true << "file" << qint64(100) << "copy";
    QTest::newRow("cancelled") << true << true << false << "file" << qint64(100) << "";
    QTest::newRow("over the limit: refused") << false << true << false << "file" << qint64(6000000) << "";
    QTest::newRow("sparse 2 GB: refused before a copy") << false << true << false << "sparse"
                                                        << qint64(2147483648LL) << "";
    QTest::newRow("FIFO: refused at once") << false << true << false << "fifo" << qint64(0) << "";
    QTest::newRow("/dev/zero: refused at once") << false << true << false << "device" << qint64(0) << "";
    QTest::newRow("copy failed: original passed on") << false << false << false << "file" << qint64(100)
                                                     << "original";
    QTest::newRow("copy failed, original over the limit: refused") << false << false << false << "file"
                                                                   << qint64(5242881) << "";
}

void tst_TorvalineWebPage::chooseFile()
{
    QFETCH(bool, cancel);
    QFETCH(bool, uploadFolderWritable);
    QFETCH(bool, staleCopy);
    QFETCH(QString, kind);
    QFETCH(qint64, size);
    QFETCH(QString, result);

    QTemporaryDir dir;
    const QString uploadFolder = dir.filePath(QStringLiteral("upload"));
    // Where the folder is not made, the copy has no place to go, which produces the "copy failed"
    // rows.
    if (uploadFolderWritable)
        QVERIFY(QDir().mkpath(uploadFolder));
    setFileUploadPath(uploadFolder);
    QString original = dir.filePath(QStringLiteral("report.txt"));
    if (kind == QLatin1String("file")) {
        QVERIFY(writeFile(original, "fresh", size));
    } else if (kind == QLatin1String("sparse")) {
        QFile sparse(original);
        // Resizing an empty file sets its length without writing data, so the 2 GB row is quick to
        // set up.
        QVERIFY(sparse.open(QIODevice::WriteOnly) && sparse.resize(size));
    } else if (kind == QLatin1String("fifo")) {
        QCOMPARE(::mkfifo(QFile::encodeName(original).constData(), 0600), 0);
    } else {
        original = QStringLiteral("/dev/zero");
    }
    // Worked out after original has its final value: for the device row the name is "zero", not
    // "report.txt".
    const QString copy =
        QDir::toNativeSeparators(uploadFolder + QLatin1Char('/') + QFileInfo(original).fileName());
    // QFile::copy does not overwrite an existing target, so the old copy must really be replaced
    // for "fresh" to be found below.
    if (staleCopy)
        QVERIFY(writeFile(copy, "stale"));

    // The chooser starts in the stored folder; one row has one stored.
    StorageManager::instance()->set(QString(gSettingsGroup), QStringLiteral("downloadFilepath"),
                                    staleCopy ? dir.path() : QString());
    ScriptedDialogs dialogs;
    // With no files queued, the scripted chooser behaves as if the user had cancelled.
    if (!cancel)
        dialogs.pushFiles({original});
    ChooserPage page;
    const QString chosen = page.chooseFile(page.mainFrame(), QString());

    const QString expected = result == QLatin1String("copy") ? copy
            : result == QLatin1String("original") ? original : QString();
    QCOMPARE(chosen, expected);
    // The page must remember the same path it returned, including the empty one after a refusal or
    // a cancel.
    QCOMPARE(page.chosenUploadFile(), expected);
    // The chooser is the first request in each row; the message about a refused file, if there is
    // one, follows as the second.
    const DialogRequest fileDialog = dialogs.requests().first();
    QCOMPARE(fileDialog.title, QStringLiteral("Select file to upload"));
    QCOMPARE(fileDialog.filter, QStringLiteral("All files (*.*)"));
    QCOMPARE(fileDialog.directory, staleCopy ? dir.path() : QString());
    // Only the first five bytes are compared, since writeFile padded the file to 100.
    if (result == QLatin1String("copy"))
        QCOMPARE(readFile(copy).left(5), QByteArray("fresh"));
    // A refusal must be explained to the user, whether the size or the kind of file caused it. The
    // limit itself is still allowed, hence "greater than". Cancelled rows are left out because no
    // file was judged.
    if (!cancel && (size > 5242880 || kind == QLatin1String("fifo") || kind == QLatin1String("device"))) {
        QCOMPARE(dialogs.requests().size(), 2);
        QVERIFY(dialogs.requests().last().text.startsWith(QLatin1String("This file is too large to be uploaded.")));
    }
    // A refused file leaves no copy behind.
    if (expected.isEmpty())
        QVERIFY(!QFileInfo::exists(copy));
}

// Supplies main() with a QApplication. The class with Q_OBJECT is defined in this .cpp file, so
// the moc output has to be included after it.
QTEST_MAIN(tst_TorvalineWebPage)
#include "tst_torvalinewebpage.moc"
