#include "tests/journey/JourneyFixture.h"
#include "tests/journey/PhoneJourney.h"

#include "tests/common/HttpFixture.h"
#include "views/TorvalineMessageBox.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace PhoneJourney;

// A download asks in the phone, and its requests carry the phone's user agent
// and headers like the page's own.
class tst_JourneyDownload : public QObject
{
    Q_OBJECT

private slots:
    void downloadsGoAsThePhone();
};

void tst_JourneyDownload::downloadsGoAsThePhone()
{
    HttpFixture server;
    QVERIFY(server.listen());
    HttpFixtureResponse file;
    file.contentType = "application/octet-stream";
    file.body = "0123456789";
    server.setResponse("/file.bin", file);
    QTemporaryDir folder;
    JourneyFixture program;
    QVERIFY(program.start());
    QVERIFY(program.waitForPage());
    QVERIFY(program.openApp(
        writeApp(folder.filePath(QStringLiteral("app")), true, server.url(QStringLiteral("/file.bin")).toString())));
    const QByteArray agent = program.evaluate(QStringLiteral("navigator.userAgent")).toString().toUtf8();

    QString title;
    whenBoxShows(program, [&](TorvalineMessageBox *box) {
        title = boxTitle(box);
        clickBoxButton(box, "m_pushButtonLeft");
    });
    QVERIFY(activateElement(program, QStringLiteral("away")));
    QTRY_COMPARE(server.requestsFor("/file.bin").size(), 2);
    QCOMPARE(title, QStringLiteral("Download"));

    const QList<HttpFixtureRequest> requests = server.requestsFor("/file.bin");
    QCOMPARE(requests.at(0).method, QByteArray("HEAD"));
    QCOMPARE(requests.at(1).method, QByteArray("GET"));
    for (const HttpFixtureRequest &request : requests) {
        QCOMPARE(request.header("User-Agent"), agent);
        QCOMPARE(request.header("Simulator-InnerWidth"), QByteArray("240"));
        QVERIFY(request.hasHeader("X-Qalo-MNC"));
    }
}

JOURNEY_MAIN(tst_JourneyDownload)
#include "tst_journey_download.moc"
