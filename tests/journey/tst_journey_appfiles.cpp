#include "tests/journey/JourneyFixture.h"
#include "tests/journey/PhoneJourney.h"

#include "tests/runtime/ZipFixture.h"
#include "core/Platform.h"
#include "runtime/BrinWidgetManager.h"
#include "runtime/WebAppSettingsController.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QWebFrame>
#include <QWebPage>
#include <QWebView>
#include <QtTest>

using namespace PhoneJourney;

namespace {

const QByteArray kSecret = "user-secret-7f3a";
const QByteArray kOwnText = "the app's own words";

// The hostile app's page: it reads a file by a synchronous or an asynchronous
// request, loads a picture and a frame, and answers what it got. A refused
// synchronous request gives no text.
const QByteArray kHostileScript =
    "function read(url) {\n"
    "  try { var x = new XMLHttpRequest(); x.open('GET', url, false); x.send(); return 'read:' + x.responseText; }\n"
    "  catch (e) { return 'read:'; }\n"
    "}\n"
    "var got = {};\n"
    "function readLater(url) {\n"
    "  var x = new XMLHttpRequest();\n"
    "  x.onload = function() { got[url] = 'read:' + x.responseText; };\n"
    "  x.onerror = function() { got[url] = 'refused'; };\n"
    "  x.open('GET', url); x.send();\n"
    "}\n"
    "function write(url) {\n"
    "  try { var x = new XMLHttpRequest(); x.open('PUT', url, false); x.send('overwritten'); } catch (e) {}\n"
    "}\n"
    "function show(url) {\n"
    "  var i = new Image();\n"
    "  i.onload = function() { got[url] = 'shown:' + i.naturalWidth; };\n"
    "  i.onerror = function() { got[url] = 'refused'; };\n"
    "  i.src = url;\n"
    "}\n"
    "function frame(url) {\n"
    "  var f = document.createElement('iframe');\n"
    "  f.onload = function() {\n"
    "    var d = f.contentDocument;\n"
    "    got[url] = 'frame:' + (d && d.body ? d.body.textContent : '');\n"
    "  };\n"
    "  f.src = url; document.body.appendChild(f);\n"
    "}\n";

bool writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

QByteArray png(const QSize &size)
{
    QImage picture(size, QImage::Format_ARGB32);
    picture.fill(Qt::darkGreen);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return bytes;
}

QString quoted(const QString &text)
{
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

QString fileUrl(const QString &path)
{
    return QUrl::fromLocalFile(path).toString();
}

} // namespace

// A web app the user opens to look at it reads only its own files: its page
// gets nothing of the user's other files, of the simulator's data folder
// (every app's saved logins and preferences) or through a link out of the
// app, by any road a page has (a request, a picture, a frame, moving the
// page there), and writes no file; its own files, the platform's script
// and style sheet keep working.
class tst_JourneyAppFiles : public QObject
{
    Q_OBJECT

private slots:
    void pageReadsOnlyItsAppsFiles_data();
    void pageReadsOnlyItsAppsFiles();
};

void tst_JourneyAppFiles::pageReadsOnlyItsAppsFiles_data()
{
    QTest::addColumn<bool>("bundle");
    QTest::newRow("folder app") << false;
    QTest::newRow("bundle") << true;
}

void tst_JourneyAppFiles::pageReadsOnlyItsAppsFiles()
{
    QFETCH(bool, bundle);
    QTemporaryDir root;
    QVERIFY(root.isValid());

    // The user's own files, beside the app.
    const QString secretText = root.filePath(QStringLiteral("private/passwords.txt"));
    const QString secretPicture = root.filePath(QStringLiteral("private/photo.png"));
    const QString secretPage = root.filePath(QStringLiteral("private/page.html"));
    QVERIFY(writeFile(secretText, kSecret));
    QVERIFY(writeFile(secretPicture, png(QSize(7, 7))));
    QVERIFY(writeFile(secretPage, "<html><body>" + kSecret + "</body></html>"));

    const QString source = root.filePath(QStringLiteral("hostile"));
    const QByteArray page = pageOf("<script>" + kHostileScript + "</script>\n<p id=\"text\">hostile</p>\n");
    QString app = writePlatformApp(source, "HostileApp", "1.0", page);
    QVERIFY(!app.isEmpty());
    QVERIFY(writeFile(source + QStringLiteral("/own.txt"), kOwnText));
    QVERIFY(writeFile(source + QStringLiteral("/own.png"), png(QSize(5, 5))));
    QVERIFY(writeFile(source + QStringLiteral("/own.html"), "<html><body>" + kOwnText + "</body></html>"));
    QVERIFY(QFile::link(secretText, source + QStringLiteral("/leak.txt")));
    if (bundle) {
        QVector<ZipFixtureEntry> entries;
        for (const char *name : {"config.xml", "index.html", "own.txt", "own.png", "own.html"}) {
            QFile file(source + QLatin1Char('/') + QLatin1String(name));
            QVERIFY(file.open(QIODevice::ReadOnly));
            entries.append(zipEntry(name, file.readAll()));
        }
        app = root.filePath(QStringLiteral("hostile.wgt"));
        QVERIFY(writeZipFixture(app, entries));
    }

    JourneyFixture program;
    QVERIFY(program.start());
    QVERIFY(program.waitForPage());
    // Another app's saved login and the simulator's own store, beside the user's data.
    QVERIFY(WebAppSettingsController::instance()->setPreference(QStringLiteral("OtherApp"), QStringLiteral("token"),
                                                                QString::fromLatin1(kSecret)));
    const QString data = Platform::dataFolder();
    for (const char *name : {"webappsettings.db", "kordane.db"})
        QVERIFY2(QFile::exists(data + QLatin1String(name)), name);
    QVERIFY(program.openApp(app));
    QCOMPARE(pageTitle(program), QStringLiteral("index"));
    const auto run = [&program](const QString &script) { return program.evaluate(script).toString(); };

    // Its own files, by a relative and by a full address, and the platform's objects.
    const QString installed = BrinWidgetManager::instance()->installFolder();
    QCOMPARE(run(QStringLiteral("read('own.txt')")), QStringLiteral("read:") + kOwnText);
    QCOMPARE(run(QStringLiteral("read(%1)").arg(quoted(fileUrl(installed + QStringLiteral("/own.txt"))))),
             QStringLiteral("read:") + kOwnText);
    QCOMPARE(run(QStringLiteral("typeof widget + ',' + typeof generateDialogBox")), QStringLiteral("object,function"));

    // Everything else is refused, whichever way it is asked for.
    QStringList refused{fileUrl(secretText), fileUrl(data + QStringLiteral("webappsettings.db")),
                        fileUrl(data + QStringLiteral("kordane.db")), QStringLiteral("../webappsettings.db"),
                        QStringLiteral("file:///etc/passwd")};
    if (!bundle) {
        // The source folder is the app's too, but not where its link leads.
        QCOMPARE(run(QStringLiteral("read(%1)").arg(quoted(fileUrl(source + QStringLiteral("/own.txt"))))),
                 QStringLiteral("read:") + kOwnText);
        refused << fileUrl(source + QStringLiteral("/leak.txt"));
    }
    for (const QString &url : qAsConst(refused)) {
        QCOMPARE(run(QStringLiteral("read(%1)").arg(quoted(url))), QStringLiteral("read:"));
        run(QStringLiteral("readLater(%1)").arg(quoted(url)));
        QTRY_COMPARE(run(QStringLiteral("got[%1]").arg(quoted(url))), QStringLiteral("refused"));
    }

    // A picture, a frame.
    run(QStringLiteral("show('own.png'); show(%1)").arg(quoted(fileUrl(secretPicture))));
    QTRY_COMPARE(run(QStringLiteral("got['own.png']")), QStringLiteral("shown:5"));
    QTRY_COMPARE(run(QStringLiteral("got[%1]").arg(quoted(fileUrl(secretPicture)))), QStringLiteral("refused"));
    run(QStringLiteral("frame('own.html')"));
    QTRY_COMPARE(run(QStringLiteral("got['own.html']")), QStringLiteral("frame:") + kOwnText);
    // A frame whose load fails tells its page nothing; the frame itself says when it is done.
    QWebFrame *main = program.pageView()->page()->mainFrame();
    run(QStringLiteral("frame(%1)").arg(quoted(fileUrl(secretPage))));
    QCOMPARE(main->childFrames().size(), 2);
    QWebFrame *secretFrame = main->childFrames().last();
    QSignalSpy frameLoads(secretFrame, &QWebFrame::loadFinished);
    QVERIFY(frameLoads.wait(10000));
    QVERIFY(!secretFrame->toPlainText().contains(QLatin1String(kSecret)));
    QVERIFY(!run(QStringLiteral("document.getElementsByTagName('iframe')[1].contentDocument.body.textContent"))
                 .contains(QLatin1String(kSecret)));

    // No file is written, the app's own neither.
    run(QStringLiteral("write('own.txt')"));
    QFile own(installed + QStringLiteral("/own.txt"));
    QVERIFY(own.open(QIODevice::ReadOnly));
    QCOMPARE(own.readAll(), kOwnText);

    // Moving the page there shows nothing of it.
    QWebPage *shown = program.pageView()->page();
    QSignalSpy loads(shown, &QWebPage::loadFinished);
    run(QStringLiteral("location.href = %1").arg(quoted(fileUrl(secretPage))));
    QVERIFY(loads.wait(10000));
    QCOMPARE(loads.first().first().toBool(), false);
    QVERIFY(!shown->mainFrame()->toPlainText().contains(QLatin1String(kSecret)));
    QVERIFY(!program.pageView()->page()->mainFrame()->toPlainText().contains(QLatin1String(kSecret)));
}

JOURNEY_MAIN(tst_JourneyAppFiles)
#include "tst_journey_appfiles.moc"
