/*
 * Runs BoundedDownload against servers in the test's own process: StreamingServer for bodies
 * without end, HttpFixture for complete ones and RawAnswerServer for compressed ones. Each test
 * starts a download, waits for finished, then reads its outcome and looks at what is left on disk.
 * Where memory matters, the resident size of the whole process is compared with a figure taken
 * just before the download, so the server's share counts as well. The limits leave room for that.
 */
#include "core/BoundedDownload.h"

#include "tests/common/CompressedAnswer.h"
#include "tests/common/HttpFixture.h"
#include "tests/common/StreamingServer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// The program's own downloads against servers that never stop sending: each
// ends within its bounds, says why, keeps memory near where it started and
// leaves no file behind.
class tst_BoundedDownload : public QObject
{
    Q_OBJECT

private slots:
    void stopsWhateverTheServerSends_data();
    void stopsWhateverTheServerSends();
    void completeBodyReplacesTheTarget();
    void scratchFileGoesAfterACompleteBody();
    void compressedAnswerIsNotInflated_data();
    void compressedAnswerIsNotInflated();
};

void tst_BoundedDownload::stopsWhateverTheServerSends_data()
{
    // The enums travel as int, which QFETCH can carry without registering them as metatypes.
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("reason");

    // The figures in the reasons come from the bounds passed to the download: 1024 * 1024 bytes
    // and 1500 ms. Changing those means changing these texts.
    QTest::newRow("endless chunked body") << int(StreamingServer::Mode::Chunked)
                                          << int(BoundedDownload::Outcome::TooLarge)
                                          << QStringLiteral("The answer is larger than 1.00MB.");
    QTest::newRow("huge Content-Length") << int(StreamingServer::Mode::DeclaredLength)
                                         << int(BoundedDownload::Outcome::TooLarge)
                                         << QStringLiteral("The answer is larger than 1.00MB.");
    // One byte every 100 ms makes about 15 bytes in 1.5 seconds, far below the size bound, so only
    // the time bound can end this row.
    QTest::newRow("a byte now and then") << int(StreamingServer::Mode::Trickle)
                                         << int(BoundedDownload::Outcome::TimedOut)
                                         << QStringLiteral("No complete answer within 1.5 seconds.");
}

void tst_BoundedDownload::stopsWhateverTheServerSends()
{
    QFETCH(int, mode);
    QFETCH(int, outcome);
    QFETCH(QString, reason);

    StreamingServer server{StreamingServer::Mode(mode)};
    QVERIFY(server.listen());
    QTemporaryDir folder;
    const QString target = folder.filePath(QStringLiteral("data/config.xml"));
    QVERIFY(QDir().mkpath(folder.filePath(QStringLiteral("data"))));
    QFile earlier(target);
    QVERIFY(earlier.open(QIODevice::WriteOnly));
    earlier.write("<widget/>");
    earlier.close();

    QNetworkAccessManager manager;
    const qint64 before = residentBytes();
    QElapsedTimer clock;
    clock.start();
    auto *download = new BoundedDownload(&manager, QNetworkRequest(server.url(QStringLiteral("/config.xml"))), target,
                                         1024 * 1024, 1500);
    // Nothing here deletes the download. The test expects it to delete itself, so its getters are
    // read before the event loop runs again, and this pointer shows later that it has gone.
    QPointer<BoundedDownload> alive(download);
    QSignalSpy finished(download, &BoundedDownload::finished);
    qint64 peak = before;
    // Waiting in slices of 50 ms samples the memory while the transfer runs. After 20 seconds the
    // loop gives up and the count below fails.
    while (finished.isEmpty() && clock.elapsed() < 20000) {
        finished.wait(50);
        peak = qMax(peak, residentBytes());
    }
    const qint64 elapsed = clock.elapsed();
    qInfo("memory grew %.1f MB (peak), stopped after %lld ms, server sent %lld bytes",
          (peak - before) / 1048576.0, elapsed, server.bytesSent());
    QCOMPARE(finished.count(), 1);
    QCOMPARE(int(download->outcome()), outcome);
    QCOMPARE(download->reasonText(), reason);
    // 24 MB lies well above the 1 MB bound and well below the 96 MB the server is willing to send.
    QVERIFY2(peak - before < 24 * 1024 * 1024, "the body was held in memory");
    QVERIFY(download->received() <= 1024 * 1024);
    // The file of before is untouched and nothing else was left.
    QVERIFY(earlier.open(QIODevice::ReadOnly));
    QCOMPARE(earlier.readAll(), QByteArray("<widget/>"));
    // Hidden files are listed too, so a partial file with a leading dot would show.
    QCOMPARE(QDir(folder.filePath(QStringLiteral("data"))).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("config.xml")});
    QTRY_VERIFY(!alive);
    // Retried, because the server learns of the closed connection only through the event loop.
    QTRY_VERIFY(server.allClosed());
}

void tst_BoundedDownload::completeBodyReplacesTheTarget()
{
    HttpFixture server;
    QVERIFY(server.listen());
    const QByteArray body(300000, 'b');
    server.setResponse("/config.xml", body, "text/xml");
    QTemporaryDir folder;
    // The folder "new" is not created here, so the download has to make it.
    const QString target = folder.filePath(QStringLiteral("new/config.xml"));
    QNetworkAccessManager manager;
    auto *download = new BoundedDownload(&manager, QNetworkRequest(server.url(QStringLiteral("/config.xml"))), target,
                                         1024 * 1024, 10000);
    QSignalSpy finished(download, &BoundedDownload::finished);
    // wait() gives up after 5 seconds by default, before the download's own bound of 10.
    QVERIFY(finished.wait());
    QCOMPARE(int(download->outcome()), int(BoundedDownload::Outcome::Complete));
    QVERIFY(download->reasonText().isEmpty());
    QFile file(target);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), body);
    QCOMPARE(QDir(folder.filePath(QStringLiteral("new"))).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

void tst_BoundedDownload::scratchFileGoesAfterACompleteBody()
{
    HttpFixture server;
    QVERIFY(server.listen());
    server.setResponse("/", "<html>search</html>");
    // Scratch files from elsewhere may already be there, so the lists before and after are
    // compared instead of expecting none.
    const QStringList before = QDir::temp().entryList({QStringLiteral("kordane-download-*")}, QDir::Files);
    QNetworkAccessManager manager;
    // An empty target means that no file is to be kept.
    auto *download = new BoundedDownload(&manager, QNetworkRequest(server.url()), QString(), 1024, 10000);
    QSignalSpy finished(download, &BoundedDownload::finished);
    QVERIFY(finished.wait());
    QCOMPARE(int(download->outcome()), int(BoundedDownload::Outcome::Complete));
    // <html>search</html> is 6 + 6 + 7 = 19 bytes.
    QCOMPARE(download->received(), qint64(19));
    QCOMPARE(QDir::temp().entryList({QStringLiteral("kordane-download-*")}, QDir::Files), before);
}

void tst_BoundedDownload::compressedAnswerIsNotInflated_data()
{
    QTest::addColumn<QByteArray>("encoding");
    QTest::addColumn<bool>("target");
    QTest::newRow("gzip, scratch file") << QByteArray("gzip") << false;
    QTest::newRow("deflate, target") << QByteArray("deflate") << true;
    // The body is ordinary gzip data. Only the name in the header differs, and the reason must
    // repeat it as sent.
    QTest::newRow("x-gzip, scratch file") << QByteArray("x-gzip") << false;
}

void tst_BoundedDownload::compressedAnswerIsNotInflated()
{
    QFETCH(QByteArray, encoding);
    QFETCH(bool, target);

    // The connectivity tests' bound: 2 MB of answer, here 1 GiB once inflated.
    const QByteArray body = compressedZeros(encoding == "deflate" ? "deflate" : "gzip", 1024);
    // Content-Length counts the compressed bytes, so the size alone gives no ground for refusal.
    RawAnswerServer server("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Encoding: " + encoding
                           + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
    QVERIFY(server.listen());
    QTemporaryDir folder;
    const QString file = target ? folder.filePath(QStringLiteral("page.html")) : QString();
    const QStringList before = QDir::temp().entryList({QStringLiteral("kordane-download-*")}, QDir::Files);
    QNetworkAccessManager manager;

    // Taken after the body is built, so that the peak read later belongs to the download and not
    // to the compression.
    const qint64 resident = residentAfterPeakReset();
    auto *download =
        new BoundedDownload(&manager, QNetworkRequest(server.url(QStringLiteral("/"))), file, 2 * 1024 * 1024, 60000);
    QSignalSpy finished(download, &BoundedDownload::finished);
    QVERIFY(finished.wait(60000));
    const qint64 peak = peakResidentBytes();
    qInfo("resident before %.1f MB, peak %.1f MB", resident / 1048576.0, peak / 1048576.0);
    QVERIFY2(peak - resident < 64 * 1024 * 1024, "the answer was inflated in memory");
    QCOMPARE(int(download->outcome()), int(BoundedDownload::Outcome::Refused));
    QCOMPARE(download->reasonText(),
             QStringLiteral("The answer is compressed (%1), which is not accepted.").arg(QString::fromLatin1(encoding)));
    // The server compresses regardless of this header. Setting Accept-Encoding explicitly also
    // keeps QNetworkAccessManager from inflating the answer by itself.
    QVERIFY2(server.request().contains("Accept-Encoding: identity\r\n"), server.request().constData());
    QVERIFY(!target || !QFile::exists(file));
    QCOMPARE(QDir::temp().entryList({QStringLiteral("kordane-download-*")}, QDir::Files), before);
}

// No GUI is needed, only the event loop of a core application.
QTEST_GUILESS_MAIN(tst_BoundedDownload)
#include "tst_boundeddownload.moc"
