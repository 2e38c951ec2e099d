#include "tests/journey/JourneyFixture.h"
#include "tests/journey/PhoneJourney.h"

#include "tests/common/HttpFixture.h"
#include "core/FileHelpers.h"
#include "runtime/WebAppSettingsController.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QPushButton>
#include <QTemporaryDir>
#include <QWebView>
#include <QtTest>

#include <sys/stat.h>

using namespace PhoneJourney;

namespace {

const char *const kPowersScript = "typeof widget + ',' + typeof objWebAppPref + ',' + typeof gdialogobj";
const char *const kLoginScript = "document.getElementById('user').getAttribute('value') + '|' + "
                                 "document.getElementById('pass').getAttribute('value')";

// A platform app with a login form and a form that uploads a file to its server.
QString writeUploadApp(const QString &folder, const QUrl &server)
{
    return writePlatformApp(
        folder, "UploadApp", "1.0",
        pageOf("<input id=\"user\" type=\"text\" name=\"user\" style=\"display:block;width:120px;height:24px\">\n"
               "<input id=\"pass\" type=\"password\" name=\"pass\" style=\"display:block;width:120px;height:24px\">\n"
               "<form method=\"post\" enctype=\"multipart/form-data\" action=\""
                   + server.resolved(QUrl(QStringLiteral("/upload"))).toEncoded() + "\">\n"
               "<input id=\"file\" type=\"file\" name=\"picture\" style=\"display:block;width:200px;height:30px\">\n"
               "<button id=\"send\" type=\"submit\" style=\"display:block;height:28px\">Send</button>\n"
               "</form>\n"));
}


} // namespace

// A file uploaded from the app: the server's answer opens in the browser
// view, the user follows it there and comes back, and the app's page, which
// was loaded again behind the browser view, still has the platform's
// objects and the saved login. A file that cannot be uploaded (one without
// an end, or over the limit) is refused the moment it is chosen.
class tst_JourneyUpload : public QObject
{
    Q_OBJECT

private slots:
    void appPageStaysWholeAfterUpload();
    void fileThatCannotGoIsRefusedAtOnce_data();
    void fileThatCannotGoIsRefusedAtOnce();
    void acceptedFileGoesAsChosen_data();
    void acceptedFileGoesAsChosen();
};

void tst_JourneyUpload::appPageStaysWholeAfterUpload()
{
    HttpFixture server;
    QVERIFY(server.listen());
    server.setResponse("/upload", "<html><head><title>uploaded</title></head><body>"
                                  "<a id=\"more\" href=\"/more\" style=\"display:block;font-size:20px\">more</a>"
                                  "</body></html>");
    server.setResponse("/more", "<html><head><title>more</title></head><body>more</body></html>");
    QTemporaryDir folder;
    const QString picture = folder.filePath(QStringLiteral("picture.txt"));
    QFile file(picture);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("a picture of the phone\n");
    file.close();

    // A login the user saved for the app earlier.
    LoginInfo login;
    login.webappname = QStringLiteral("UploadApp");
    login.username = QStringLiteral("ann");
    login.password = QStringLiteral("secret");
    QVERIFY(WebAppSettingsController::instance()->saveLoginInfo(login));

    JourneyFixture program;
    QVERIFY(program.start());
    QVERIFY(program.waitForPage());
    QVERIFY(program.openApp(writeUploadApp(folder.filePath(QStringLiteral("app")), server.url())));
    QWebView *appView = program.pageView();
    QCOMPARE(program.evaluate(QLatin1String(kPowersScript)).toString(), QStringLiteral("object,object,object"));
    QCOMPARE(program.evaluate(QLatin1String(kLoginScript)).toString(), QStringLiteral("ann|secret"));

    // The user picks the file and sends it.
    program.dialogs().pushFiles({picture});
    QVERIFY(activateElement(program, QStringLiteral("file")));
    QTRY_VERIFY(program.evaluate(QStringLiteral("document.getElementById('file').value")).toString().endsWith(
        QLatin1String("picture.txt")));
    QVERIFY(activateElement(program, QStringLiteral("send")));
    QTRY_VERIFY(program.pageView() != appView);
    QTRY_COMPARE(pageTitle(program), QStringLiteral("uploaded"));
    QCOMPARE(server.requestsFor("/upload").size(), 1);
    QVERIFY(server.requestsFor("/upload").first().body.contains("a picture of the phone"));
    // The copy the upload was made from goes with it.
    QTRY_VERIFY(!QFileInfo::exists(QDir(fileUploadPath()).filePath(QStringLiteral("picture.txt"))));

    // The answer is followed in the browser view, then the user comes back.
    QVERIFY(followElement(program, QStringLiteral("more")));
    QCOMPARE(pageTitle(program), QStringLiteral("more"));
    QVERIFY(closeBrowser(program));
    QTRY_COMPARE(program.pageView(), appView);
    QCOMPARE(pageTitle(program), QStringLiteral("index"));
    QCOMPARE(program.evaluate(QLatin1String(kPowersScript)).toString(), QStringLiteral("object,object,object"));
    QCOMPARE(program.evaluate(QLatin1String(kLoginScript)).toString(), QStringLiteral("ann|secret"));
}

void tst_JourneyUpload::fileThatCannotGoIsRefusedAtOnce_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("a FIFO") << QStringLiteral("fifo");
    QTest::newRow("/dev/zero") << QStringLiteral("device");
    QTest::newRow("a sparse file of 2 GB") << QStringLiteral("sparse");
}

void tst_JourneyUpload::fileThatCannotGoIsRefusedAtOnce()
{
    QFETCH(QString, kind);
    HttpFixture server;
    QVERIFY(server.listen());
    QTemporaryDir folder;
    QString chosen = folder.filePath(QStringLiteral("chosen.bin"));
    if (kind == QLatin1String("fifo")) {
        QCOMPARE(::mkfifo(QFile::encodeName(chosen).constData(), 0600), 0);
    } else if (kind == QLatin1String("sparse")) {
        QFile sparse(chosen);
        QVERIFY(sparse.open(QIODevice::WriteOnly) && sparse.resize(2147483648LL));
    } else {
        chosen = QStringLiteral("/dev/zero");
    }

    JourneyFixture program;
    QVERIFY(program.start());
    QVERIFY(program.waitForPage());
    QVERIFY(program.openApp(writeUploadApp(folder.filePath(QStringLiteral("app")), server.url())));
    // The page's own timer shows that the program never stops.
    program.evaluate(QStringLiteral("window.ticks = 0; setInterval(function () { ++window.ticks; }, 20);"));

    // Refused before a byte is copied: the upload folder never holds a
    // copy, not even for a moment.
    QFileSystemWatcher uploads({fileUploadPath()});
    QCOMPARE(uploads.directories(), QStringList{fileUploadPath()});
    QSignalSpy copied(&uploads, &QFileSystemWatcher::directoryChanged);

    QString told;
    whenBoxShows(program, [&](TorvalineMessageBox *box) {
        told = boxText(box);
        clickBoxButton(box, "m_pushButtonCenter");
    });
    program.dialogs().pushFiles({chosen});
    QVERIFY(activateElement(program, QStringLiteral("file")));
    QTRY_VERIFY2(told.contains(QLatin1String("This file is too large to be uploaded.")), qPrintable(told));
    QCOMPARE(program.evaluate(QStringLiteral("document.getElementById('file').value")).toString(), QString());
    const int ticks = program.evaluate(QStringLiteral("window.ticks")).toInt();
    QTRY_VERIFY(program.evaluate(QStringLiteral("window.ticks")).toInt() > ticks);
    QCOMPARE(QDir(fileUploadPath()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    QCOMPARE(copied.count(), 0);
}

// A file taken when it was chosen goes out whole when the form is sent,
// whatever the form around it adds, and its copy goes once it went,
// whatever its name.
void tst_JourneyUpload::acceptedFileGoesAsChosen_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("size");
    QTest::newRow("exactly the limit of 5,242,880 bytes") << QStringLiteral("limit.bin") << 5242880;
    QTest::newRow("a name with a line break") << QStringLiteral("two\nlines.txt") << 64;
    QTest::newRow("a name with a quote") << QStringLiteral("say \"cheese\".txt") << 64;
}

void tst_JourneyUpload::acceptedFileGoesAsChosen()
{
    QFETCH(QString, name);
    QFETCH(int, size);
    HttpFixture server;
    QVERIFY(server.listen());
    server.setResponse("/upload", "<html><head><title>uploaded</title></head><body>thanks</body></html>");
    QTemporaryDir folder;
    const QString chosen = folder.filePath(name);
    QByteArray content(size, 'u');
    content.replace(size - 12, 12, "-end-of-file");
    QFile file(chosen);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(content), qint64(size));
    file.close();

    JourneyFixture program;
    QVERIFY(program.start());
    QVERIFY(program.waitForPage());
    QVERIFY(program.openApp(writeUploadApp(folder.filePath(QStringLiteral("app")), server.url())));

    // The user agrees to send a large file; no other box may show.
    QStringList told;
    std::function<void(TorvalineMessageBox *)> answer = [&](TorvalineMessageBox *box) {
        told.append(boxText(box));
        clickBoxButton(box, told.last().contains(QLatin1String("large file")) ? "m_pushButtonLeft"
                                                                              : "m_pushButtonCenter");
        whenBoxShows(program, answer);
    };
    whenBoxShows(program, answer);
    program.dialogs().pushFiles({chosen});
    QVERIFY(activateElement(program, QStringLiteral("file")));
    QTRY_VERIFY(!program.evaluate(QStringLiteral("document.getElementById('file').value")).toString().isEmpty());
    QVERIFY(activateElement(program, QStringLiteral("send")));

    QTRY_COMPARE_WITH_TIMEOUT(server.requestsFor("/upload").size(), 1, 30000);
    QVERIFY(server.requestsFor("/upload").first().body.contains(content));
    QTRY_COMPARE(pageTitle(program), QStringLiteral("uploaded"));
    for (const QString &text : qAsConst(told))
        QVERIFY2(!text.contains(QLatin1String("too large")), qPrintable(text));
    // The copy it was sent from is gone.
    QTRY_COMPARE(QDir(fileUploadPath()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList());
    QCOMPARE(server.requestsFor("/upload").size(), 1);
}

JOURNEY_MAIN(tst_JourneyUpload)
#include "tst_journey_upload.moc"
