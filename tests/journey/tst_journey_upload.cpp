#include "tests/journey/JourneyFixture.h"
#include "tests/journey/PhoneJourney.h"

#include "tests/common/HttpFixture.h"
#include "runtime/WebAppSettingsController.h"

#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QWebView>
#include <QtTest>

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
// objects and the saved login.
class tst_JourneyUpload : public QObject
{
    Q_OBJECT

private slots:
    void appPageStaysWholeAfterUpload();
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

    // The answer is followed in the browser view, then the user comes back.
    QVERIFY(followElement(program, QStringLiteral("more")));
    QCOMPARE(pageTitle(program), QStringLiteral("more"));
    QVERIFY(closeBrowser(program));
    QTRY_COMPARE(program.pageView(), appView);
    QCOMPARE(pageTitle(program), QStringLiteral("index"));
    QCOMPARE(program.evaluate(QLatin1String(kPowersScript)).toString(), QStringLiteral("object,object,object"));
    QCOMPARE(program.evaluate(QLatin1String(kLoginScript)).toString(), QStringLiteral("ann|secret"));
}

JOURNEY_MAIN(tst_JourneyUpload)
#include "tst_journey_upload.moc"
