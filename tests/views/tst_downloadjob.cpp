/*
 * Runs a DownloadJob against local HTTP servers and checks what ends up in the folder, in the
 * job's state and in its error code. Before each test, init creates an empty temporary folder and
 * stores its path in QSettings, where the job finds it. startJob then hands the job a live reply,
 * and the test waits for the finished signal or polls the state while the event loop moves the
 * data. RawHttpServer takes over from the shared fixture where a reply must stay half sent. The
 * file name and restored state tests need no server at all.
 */
#include "tests/common/HttpFixture.h"
#include "tests/views/RawHttpServer.h"
#include "views/DownloadJob.h"
#include "views/DownloadPath.h"

#include <QCoreApplication>
#include <QFile>
#include <QNetworkAccessManager>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A file that can't be opened reads as empty, the same as an empty file. The tests therefore
// compare against non-empty content, so that a missing file shows up as a mismatch.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(data);
}

} // namespace

class tst_DownloadJob : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void fileNameFromUrl_data();
    void fileNameFromUrl();
    void downloadsToTheUrlNameInTheFolder();
    void existingFile_data();
    void existingFile();
    void twoDownloadsOfOneName();
    void chosenPathOutsideTheFolderStaysInside();
    void redirects_data();
    void redirects();
    void stopThenRetryStartsOver();
    void unknownTotalIsTheSizeWritten();
    void missingFolderFailsWithAFileError();
    void restoredStates_data();
    void restoredStates();

private:
    DownloadJob *startJob(const QUrl &url, const QString &fullPath = QString());

    HttpFixture m_http;
    QNetworkAccessManager m_manager;
    // Replaced for each test and each data row, which deletes the previous folder along with its
    // files, so numbered names start afresh.
    QScopedPointer<QTemporaryDir> m_folder;
};

void tst_DownloadJob::initTestCase()
{
    // QSettings objects built without arguments take their storage location from these two names,
    // so they must be set before init first writes the download folder.
    QCoreApplication::setOrganizationName(QStringLiteral("Orvel"));
    QCoreApplication::setApplicationName(QStringLiteral("Kordane"));
    QVERIFY(m_http.listen());
}

void tst_DownloadJob::init()
{
    m_folder.reset(new QTemporaryDir);
    QVERIFY(m_folder->isValid());
    // This setting is how the folder reaches the job: startJob passes none, yet the finished file
    // is expected under m_folder.
    QSettings().setValue(QStringLiteral("downloadmanager/downloadDirectory"), m_folder->path());
}

// An empty fullPath leaves the job to name the file after the URL. The test object is the parent,
// so a job lives on after the test function that started it. Callers attach their signal spies
// after this returns and so depend on finished coming later, from the event loop.
DownloadJob *tst_DownloadJob::startJob(const QUrl &url, const QString &fullPath)
{
    auto *job = new DownloadJob(fullPath, &m_manager, this);
    job->start(m_manager.get(DownloadJob::request(url)));
    return job;
}

void tst_DownloadJob::fileNameFromUrl_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("name");
    QTest::newRow("name and suffix") << "http://h/a/report.pdf" << "report.pdf";
    QTest::newRow("two suffixes keep the first in the base") << "http://h/a.tar.gz" << "a.tar.gz";
    QTest::newRow("no suffix ends in a dot") << "http://h/readme" << "readme.";
    QTest::newRow("folder URL is unnamed") << "http://h/files/" << "unnamed_download.";
    QTest::newRow("host only names the file") << "http://h" << "h.";
    QTest::newRow("dot-dot is unnamed") << "http://h/a/.." << "unnamed_download.";
    QTest::newRow("dot is unnamed") << "http://h/a/." << "unnamed_download.";
    QTest::newRow("hidden name has no base") << "http://h/.profile" << "unnamed_download.profile";
}

void tst_DownloadJob::fileNameFromUrl()
{
    QFETCH(QString, url);
    QFETCH(QString, name);
    QCOMPARE(downloadFileNameFromUrl(QUrl(url)), name);
}

void tst_DownloadJob::downloadsToTheUrlNameInTheFolder()
{
    m_http.setResponse("/files/data.bin", QByteArray(100000, 'x'), "application/octet-stream");
    DownloadJob *job = startJob(m_http.url(QStringLiteral("/files/data.bin")));
    QSignalSpy finished(job, &DownloadJob::finished);
    QVERIFY(finished.wait());
    QCOMPARE(job->state(), DownloadJob::Finished);
    QCOMPARE(job->error(), QNetworkReply::NoError);
    QCOMPARE(job->destinationPath(), m_folder->path() + QStringLiteral("/data.bin"));
    QCOMPARE(readFile(job->destinationPath()), QByteArray(100000, 'x'));
    QCOMPARE(job->bytesTotal(), qint64(100000));
}

// An empty written column means that no new file may appear. In the second row both "kept.txt" and
// "kept (1).txt" are taken, so the count goes on to "kept (2).txt".
void tst_DownloadJob::existingFile_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QString>("written");
    QTest::newRow("success takes the next free name") << 200 << QStringList{"kept.txt"} << "kept (1).txt";
    QTest::newRow("numbered names are passed over")
        << 200 << QStringList{"kept.txt", "kept (1).txt"} << "kept (2).txt";
    QTest::newRow("failure writes nothing") << 404 << QStringList{"kept.txt"} << QString();
}

// A file already there is never replaced: the download gets a numbered
// name, and a failed one leaves the folder as it was.
void tst_DownloadJob::existingFile()
{
    QFETCH(int, status);
    QFETCH(QStringList, existing);
    QFETCH(QString, written);
    for (const QString &name : qAsConst(existing))
        writeFile(m_folder->filePath(name), "old content");
    HttpFixtureResponse response;
    response.status = status;
    response.body = "new content";
    m_http.setResponse("/other.txt", response);
    // The URL ends in other.txt but the chosen path ends in kept.txt, so the expected names also
    // show that a chosen path inside the folder wins over the URL name.
    DownloadJob *job = startJob(m_http.url(QStringLiteral("/other.txt")), m_folder->filePath(QStringLiteral("kept.txt")));
    QSignalSpy finished(job, &DownloadJob::finished);
    QVERIFY(finished.wait());
    for (const QString &name : qAsConst(existing))
        QCOMPARE(readFile(m_folder->filePath(name)), QByteArray("old content"));
    QStringList files = existing;
    if (!written.isEmpty()) {
        QCOMPARE(job->destinationPath(), m_folder->filePath(written));
        QCOMPARE(readFile(m_folder->filePath(written)), QByteArray("new content"));
        files << written;
    }
    // The new name was appended last, while the folder listing is sorted by name. A space sorts
    // before a dot, so "kept (1).txt" has to move ahead of "kept.txt" before the lists can match.
    files.sort();
    QCOMPARE(QDir(m_folder->path()).entryList(QDir::Files, QDir::Name), files);
}

// Two downloads of one name running at once keep both files, although
// neither file is there until its download ends.
void tst_DownloadJob::twoDownloadsOfOneName()
{
    m_http.setResponse("/a/same.txt", QByteArray("first"), "text/plain");
    m_http.setResponse("/b/same.txt", QByteArray("second"), "text/plain");
    DownloadJob *first = startJob(m_http.url(QStringLiteral("/a/same.txt")));
    DownloadJob *second = startJob(m_http.url(QStringLiteral("/b/same.txt")));
    // Both paths are compared before the event loop has run, so each name must be settled when the
    // job starts. The second job has to see the name the first one holds, since the disk has no
    // same.txt yet.
    QCOMPARE(first->destinationPath(), m_folder->filePath(QStringLiteral("same.txt")));
    QCOMPARE(second->destinationPath(), m_folder->filePath(QStringLiteral("same (1).txt")));
    // The two replies may end in either order, so each state is polled instead of waiting for one
    // signal after the other.
    QTRY_COMPARE(first->state(), DownloadJob::Finished);
    QTRY_COMPARE(second->state(), DownloadJob::Finished);
    QCOMPARE(readFile(first->destinationPath()), QByteArray("first"));
    QCOMPARE(readFile(second->destinationPath()), QByteArray("second"));
}

void tst_DownloadJob::chosenPathOutsideTheFolderStaysInside()
{
    m_http.setResponse("/evil.txt", QByteArray("payload"), "text/plain");
    // The text begins with the folder's path, but the ".." leads to its parent, so comparing
    // prefixes would not be enough to spot it. The job is expected to drop the whole chosen path,
    // including the name escaped.txt, and use evil.txt from the URL.
    const QString escape = m_folder->path() + QStringLiteral("/../escaped.txt");
    DownloadJob *job = startJob(m_http.url(QStringLiteral("/evil.txt")), escape);
    QSignalSpy finished(job, &DownloadJob::finished);
    QVERIFY(finished.wait());
    QVERIFY(!QFile::exists(escape));
    QCOMPARE(job->destinationPath(), m_folder->path() + QStringLiteral("/evil.txt"));
    QCOMPARE(readFile(job->destinationPath()), QByteArray("payload"));
}

void tst_DownloadJob::redirects_data()
{
    QTest::addColumn<QByteArray>("start");
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("error");
    QTest::newRow("one redirect is followed") << QByteArray("/moved") << int(DownloadJob::Finished)
                                              << int(QNetworkReply::NoError);
    QTest::newRow("a loop fails") << QByteArray("/loop") << int(DownloadJob::Failed)
                                  << int(QNetworkReply::TooManyRedirectsError);
}

void tst_DownloadJob::redirects()
{
    QFETCH(QByteArray, start);
    QFETCH(int, state);
    QFETCH(int, error);
    HttpFixtureResponse moved;
    moved.status = 302;
    moved.headers = {{"Location", "/target.txt"}};
    m_http.setResponse("/moved", moved);
    HttpFixtureResponse loop;
    // The target is its own address, so following it can end only at the redirect limit, which is
    // the error the second row expects.
    loop.status = 302;
    loop.headers = {{"Location", "/loop"}};
    m_http.setResponse("/loop", loop);
    m_http.setResponse("/target.txt", QByteArray("arrived"), "text/plain");

    DownloadJob *job = startJob(m_http.url(QString::fromLatin1(start)));
    QSignalSpy finished(job, &DownloadJob::finished);
    QVERIFY(finished.wait());
    QCOMPARE(int(job->state()), state);
    QCOMPARE(int(job->error()), error);
    // One line covers both rows: the file exists exactly when the job finished, so a failed chain
    // of redirects must leave nothing at the destination.
    QCOMPARE(QFile::exists(job->destinationPath()), state == DownloadJob::Finished);
}

void tst_DownloadJob::stopThenRetryStartsOver()
{
    RawHttpServer server;
    QVERIFY(server.listen());
    // Ten of the 1000 announced bytes are sent, so the job is still downloading when stop is
    // called.
    server.setAnswer("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n" + QByteArray(10, 'a'), false);
    DownloadJob *job = startJob(server.url(QStringLiteral("/big.bin")));
    QTRY_COMPARE(job->bytesReceived(), qint64(10));

    QSignalSpy finished(job, &DownloadJob::finished);
    // The checks that follow run without the event loop, so stop must change the state, set the
    // error and emit finished once before it returns.
    job->stop();
    QCOMPARE(job->state(), DownloadJob::Stopped);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(job->error(), QNetworkReply::OperationCanceledError);
    // Hidden files are listed too, so a partial file kept under a dot name would also be noticed.
    QVERIFY(QDir(m_folder->path()).entryList(QDir::Files | QDir::Hidden).isEmpty());

    // The new answer must be in place before retry sends its request. It is shorter than the ten
    // bytes already received, so appending to or resuming the old data could not give exactly
    // "whole".
    server.setAnswer("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nwhole", true);
    QVERIFY(job->retry());
    QCOMPARE(job->state(), DownloadJob::Downloading);
    QTRY_COMPARE(job->state(), DownloadJob::Finished);
    QCOMPARE(server.requestCount(), 2);
    QCOMPARE(readFile(job->destinationPath()), QByteArray("whole"));
    // A finished job refuses another retry and returns false.
    QVERIFY(!job->retry());
}

void tst_DownloadJob::unknownTotalIsTheSizeWritten()
{
    RawHttpServer server;
    QVERIFY(server.listen());
    // There is no Content-Length, so the size is unknown until the body ends and the total stays
    // at -1. The first part, "some ", is five bytes with its trailing space. finishAll adds the
    // five of "bytes", and the total becomes the ten received.
    server.setAnswer("HTTP/1.0 200 OK\r\nContent-Type: application/zip\r\n\r\nsome ", false);
    DownloadJob *job = startJob(server.url(QStringLiteral("/stream.zip")));
    QTRY_COMPARE(job->bytesReceived(), qint64(5));
    QCOMPARE(job->bytesTotal(), qint64(-1));
    QSignalSpy finished(job, &DownloadJob::finished);
    server.finishAll("bytes");
    QVERIFY(finished.wait());
    QCOMPARE(job->state(), DownloadJob::Finished);
    QCOMPARE(job->bytesTotal(), qint64(10));
}

void tst_DownloadJob::missingFolderFailsWithAFileError()
{
    // Overrides the folder from init with one that is not created. The next init puts a real
    // folder back in the setting.
    QSettings().setValue(QStringLiteral("downloadmanager/downloadDirectory"),
                         m_folder->filePath(QStringLiteral("missing")));
    m_http.setResponse("/a.txt", QByteArray("text"), "text/plain");
    DownloadJob *job = startJob(m_http.url(QStringLiteral("/a.txt")));
    QSignalSpy fileError(job, &DownloadJob::fileError);
    QSignalSpy finished(job, &DownloadJob::finished);
    QVERIFY(finished.wait());
    QCOMPARE(fileError.count(), 1);
    QCOMPARE(fileError.first().at(0).toBool(), true);
    QCOMPARE(job->state(), DownloadJob::Failed);
    // The transfer itself had no network error, so error() stays at NoError although the state is
    // Failed. Code that needs to know whether a job failed must look at the state, and errorString
    // carries the reason.
    QCOMPARE(job->error(), QNetworkReply::NoError);
    QVERIFY(!job->errorString().isEmpty());
}

// The stored number is a QNetworkReply error code. The rows expect 5 to be Stopped, while 1, 99
// and 203 are Failed. Numbers outside the known ranges, such as 150, 301 and -1, count as
// Finished.
void tst_DownloadJob::restoredStates_data()
{
    QTest::addColumn<int>("storedError");
    QTest::addColumn<int>("state");
    QTest::newRow("none") << 0 << int(DownloadJob::Finished);
    QTest::newRow("cancelled") << 5 << int(DownloadJob::Stopped);
    QTest::newRow("refused") << 1 << int(DownloadJob::Failed);
    QTest::newRow("last of the low range") << 99 << int(DownloadJob::Failed);
    QTest::newRow("between the ranges") << 150 << int(DownloadJob::Finished);
    QTest::newRow("content not found") << 203 << int(DownloadJob::Failed);
    QTest::newRow("above the ranges") << 301 << int(DownloadJob::Finished);
    QTest::newRow("negative") << -1 << int(DownloadJob::Finished);
}

void tst_DownloadJob::restoredStates()
{
    QFETCH(int, storedError);
    QFETCH(int, state);
    DownloadJob job(QString(), &m_manager);
    job.restore(QUrl(QStringLiteral("http://h/a.txt")), QStringLiteral("/d/a.txt"), storedError);
    QCOMPARE(int(job.state()), state);
    // The stored number comes back unchanged even where it did not decide the state: 150 gives
    // Finished, yet error() still returns 150.
    QCOMPARE(int(job.error()), storedError);
}

// The waits need an event loop, which a QCoreApplication provides, and nothing here creates a
// widget.
QTEST_GUILESS_MAIN(tst_DownloadJob)
#include "tst_downloadjob.moc"
