/*
 * Runs download jobs against local HTTP servers and checks which of three signals ends a job and
 * what then lies on disk. The replies of the shared server are set up once in initTestCase, and
 * the tests keep apart by writing to folders of their own inside one temporary folder. Jobs are
 * made with new and not deleted here; outcomes checks that a job goes away by itself after
 * reporting.
 */
#include "tests/common/HttpFixture.h"
#include "tests/common/StreamingServer.h"
#include "workbench/ConfigFileDownload.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

class tst_ConfigFileDownload : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void outcomes_data();
    void outcomes();
    void otherRepliesAreNotTakenForIt();
    void serverThatTricklesIsCutOff();

private:
    HttpFixture m_server;
    QTemporaryDir m_dir;
};

void tst_ConfigFileDownload::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(m_server.listen());
    m_server.setResponse("/config.xml", "<widget/>", "text/xml");
    m_server.setResponse("/other.xml", "<other/>", "text/xml");
}

void tst_ConfigFileDownload::outcomes_data()
{
    QTest::addColumn<QString>("path");
    // A folder stands where the file goes.
    QTest::addColumn<bool>("blocked");
    // "saved", "fetch" or "write".
    QTest::addColumn<QString>("outcome");

    QTest::newRow("saved, folder made first") << "/config.xml" << false << "saved";
    QTest::newRow("not on the server") << "/missing.xml" << false << "fetch";
    QTest::newRow("file cannot be written") << "/config.xml" << true << "write";
}

void tst_ConfigFileDownload::outcomes()
{
    QFETCH(QString, path);
    QFETCH(bool, blocked);
    QFETCH(QString, outcome);

    // The row's name becomes a folder, as in "not on the server/data/config.xml", so no row finds
    // the file or the blocking folder of another. In the row that saves, neither that folder nor
    // data exists yet, and the job has to make both.
    const QString fileName = m_dir.filePath(QStringLiteral("%1/data/config.xml").arg(QTest::currentDataTag()));
    if (blocked)
        QVERIFY(QDir().mkpath(fileName));
    QNetworkAccessManager manager;
    auto *download = new ConfigFileDownload(&manager, m_server.url(path), fileName);
    // Turns null once the job is deleted, which the plain pointer would not show.
    QPointer<ConfigFileDownload> alive(download);
    QSignalSpy saved(download, &ConfigFileDownload::saved);
    QSignalSpy fetchFailed(download, &ConfigFileDownload::fetchFailed);
    QSignalSpy writeFailed(download, &ConfigFileDownload::writeFailed);

    // A second report made together with the first would bring the sum to 2 and fail the row.
    QTRY_COMPARE(saved.count() + fetchFailed.count() + writeFailed.count(), 1);
    if (outcome == QLatin1String("saved")) {
        QCOMPARE(saved.at(0).at(0).toString(), fileName);
        QFile file(fileName);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("<widget/>"));
    } else if (outcome == QLatin1String("fetch")) {
        QVERIFY(fetchFailed.at(0).at(0).toString().contains(QStringLiteral("Not Found")));
    } else {
        QCOMPARE(writeFailed.count(), 1);
    }
    // Once it has reported, the job is done with.
    QTRY_VERIFY(!alive);
}

void tst_ConfigFileDownload::otherRepliesAreNotTakenForIt()
{
    // Another request through the same manager finishes first: the job still
    // waits for its own reply, and writes only its body.
    QNetworkAccessManager manager;
    // This reply ends before the job exists, and the one below starts while the job is under way.
    // A job that took any reply of the manager for its own could save "<other/>".
    QNetworkReply *other = manager.get(QNetworkRequest(m_server.url(QStringLiteral("/other.xml"))));
    QTRY_VERIFY(other->isFinished());
    const QString fileName = m_dir.filePath(QStringLiteral("own/config.xml"));
    auto *download = new ConfigFileDownload(&manager, m_server.url(QStringLiteral("/config.xml")), fileName);
    QSignalSpy saved(download, &ConfigFileDownload::saved);
    QNetworkReply *another = manager.get(QNetworkRequest(m_server.url(QStringLiteral("/other.xml"))));
    QVERIFY(saved.wait());
    QTRY_VERIFY(another->isFinished());
    QFile file(fileName);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("<widget/>"));
    // Counted after the foreign reply has ended too, which must not bring a second report.
    QCOMPARE(saved.count(), 1);
}

void tst_ConfigFileDownload::serverThatTricklesIsCutOff()
{
    // A byte now and then keeps no request open past the time-out, and the
    // configuration of before stays.
    StreamingServer server(StreamingServer::Mode::Trickle);
    QVERIFY(server.listen());
    const QString fileName = m_dir.filePath(QStringLiteral("trickle/config.xml"));
    QVERIFY(QDir().mkpath(QFileInfo(fileName).absolutePath()));
    QFile earlier(fileName);
    QVERIFY(earlier.open(QIODevice::WriteOnly));
    earlier.write("<widget/>");
    // Puts the buffered bytes on disk and lets the same object be opened again for reading below.
    earlier.close();
    QNetworkAccessManager manager;
    // The limit is in milliseconds: 1500 gives the "1.5 seconds" of the message, well inside the
    // 10 seconds waited for it.
    auto *download = new ConfigFileDownload(&manager, server.url(QStringLiteral("/config.xml")), fileName, 1500);
    QSignalSpy fetchFailed(download, &ConfigFileDownload::fetchFailed);
    QVERIFY(fetchFailed.wait(10000));
    QCOMPARE(fetchFailed.at(0).at(0).toString(), QStringLiteral("No complete answer within 1.5 seconds."));
    QVERIFY(earlier.open(QIODevice::ReadOnly));
    QCOMPARE(earlier.readAll(), QByteArray("<widget/>"));
    // Hidden files are listed too, so a partly written file left beside the old one is found even
    // if its name begins with a dot.
    QCOMPARE(QDir(QFileInfo(fileName).absolutePath()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("config.xml")});
}

QTEST_GUILESS_MAIN(tst_ConfigFileDownload)
#include "tst_configfiledownload.moc"
