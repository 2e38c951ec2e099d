/*
 * Runs LinkCheckJob against a local HTTP server with prepared answers and checks what it decides
 * to do with a link. init() and cleanup() give each test row its own server and network manager,
 * so request counts start at zero. A test first sets the server's answer, then lets check() start
 * the job and wait for its end, and only then reads the outcome, the final address and the
 * requests the server saw. The jobs live on the stack of the tests, so they are gone before
 * cleanup() deletes the manager they use.
 */
#include "views/LinkCheckJob.h"

#include "tests/common/HttpFixture.h"

#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTest>

// Lets the outcome be kept in a QVariant, which test data columns need.
Q_DECLARE_METATYPE(LinkCheckJob::Outcome)

class tst_LinkCheckJob : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void outcomeOfTheAnswer_data();
    void outcomeOfTheAnswer();
    void relativeRedirectIsFollowed();
    void redirectsEndAfterTheLimit();
    void failedRequest();
    void refusedHeadIsAskedWithGet_data();
    void refusedHeadIsAskedWithGet();
    void deletedWhileAsking();

private:
    // Runs a job for the path to its end.
    bool check(LinkCheckJob &job);

    HttpFixture *m_server = nullptr;
    QNetworkAccessManager *m_manager = nullptr;
};

void tst_LinkCheckJob::init()
{
    // Qt Test calls this before each data row, not only once for each test function.
    m_server = new HttpFixture;
    QVERIFY(m_server->listen());
    m_manager = new QNetworkAccessManager;
}

void tst_LinkCheckJob::cleanup()
{
    // The replies are children of the manager, so those still left go with it, before the server
    // does.
    delete m_manager;
    delete m_server;
}

// True only if the job ends within ten seconds and has reported it once.
bool tst_LinkCheckJob::check(LinkCheckJob &job)
{
    // The spy must listen before the job starts. As wait() counts only signals that arrive while
    // it waits, a job that finished inside start() would fail here too.
    QSignalSpy finished(&job, &LinkCheckJob::finished);
    job.start();
    return finished.wait(10000) && finished.size() == 1;
}

void tst_LinkCheckJob::outcomeOfTheAnswer_data()
{
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QByteArray>("disposition");
    QTest::addColumn<LinkCheckJob::Outcome>("outcome");
    QTest::addColumn<QString>("fileName");
    QTest::newRow("html page") << QByteArray("text/html; charset=utf-8") << QByteArray() << LinkCheckJob::ShowPage
                               << "";
    QTest::newRow("xhtml page") << QByteArray("application/xhtml+xml") << QByteArray() << LinkCheckJob::ShowPage
                                << "";
    // The file name stays empty although the address ends in file.pdf: it is taken from the
    // disposition header only.
    QTest::newRow("pdf content") << QByteArray("application/pdf") << QByteArray() << LinkCheckJob::Download << "";
    // A named attachment is downloaded even when its type is one the view could show.
    QTest::newRow("plain file name") << QByteArray("text/html") << QByteArray("attachment; filename=data.zip")
                                     << LinkCheckJob::Download << "data.zip";
    QTest::newRow("quoted file name") << QByteArray("application/zip")
                                      << QByteArray("attachment; filename=\"data.zip\"") << LinkCheckJob::Download
                                      << "data.zip";
    // Only the last part of the name is kept, so "../../evil.zip" becomes "evil.zip" and can't
    // point to another folder.
    QTest::newRow("name with folders") << QByteArray("application/zip")
                                       << QByteArray("attachment; filename=\"../../evil.zip\"")
                                       << LinkCheckJob::Download << "evil.zip";
    // An unquoted name ends at the semicolon; "size=3" must not become part of it.
    QTest::newRow("name before other parameters") << QByteArray("application/zip")
                                                  << QByteArray("attachment; filename=data.zip; size=3")
                                                  << LinkCheckJob::Download << "data.zip";
    // Without a file name the type still counts, but differently: a page that would be shown
    // without the header now leads to no action, while a file is downloaded all the same.
    QTest::newRow("disposition without name, page") << QByteArray("text/html") << QByteArray("inline")
                                                    << LinkCheckJob::NoAction << "";
    QTest::newRow("disposition without name, file") << QByteArray("application/pdf") << QByteArray("inline")
                                                    << LinkCheckJob::Download << "";
}

void tst_LinkCheckJob::outcomeOfTheAnswer()
{
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, disposition);
    QFETCH(LinkCheckJob::Outcome, outcome);
    QFETCH(QString, fileName);
    HttpFixtureResponse response;
    response.contentType = contentType;
    // An empty column means no header at all, which the job treats differently from a header
    // without a name.
    if (!disposition.isEmpty())
        response.headers.append(qMakePair(QByteArray("Content-Disposition"), disposition));
    m_server->setResponse("/files/file.pdf", response);

    const QUrl link = m_server->url(QStringLiteral("/files/file.pdf"));
    LinkCheckJob job(m_manager, link);
    QVERIFY(check(job));
    QCOMPARE(job.outcome(), outcome);
    QCOMPARE(job.fileName(), fileName);
    QCOMPARE(job.url(), link);
    QCOMPARE(job.error(), QNetworkReply::NoError);
    // One HEAD request is enough for the decision; the job does not fetch the content.
    QCOMPARE(m_server->requestsFor("/files/file.pdf").size(), 1);
    QCOMPARE(m_server->requestsFor("/files/file.pdf").first().method, QByteArray("HEAD"));
}

void tst_LinkCheckJob::relativeRedirectIsFollowed()
{
    HttpFixtureResponse moved;
    moved.status = 302;
    moved.headers.append(qMakePair(QByteArray("Location"), QByteArray("next")));
    m_server->setResponse("/a/moved", moved);
    m_server->setResponse("/a/next", "<p>next</p>");

    // The relative target "next" replaces the last part of the path, and the query is dropped:
    // /a/moved?x=1 leads to /a/next.
    LinkCheckJob job(m_manager, m_server->url(QStringLiteral("/a/moved?x=1")));
    QVERIFY(check(job));
    QCOMPARE(job.outcome(), LinkCheckJob::ShowPage);
    QCOMPARE(job.url(), m_server->url(QStringLiteral("/a/next")));
    // The method is kept over the redirect.
    QCOMPARE(m_server->requestsFor("/a/next").first().method, QByteArray("HEAD"));
}

void tst_LinkCheckJob::redirectsEndAfterTheLimit()
{
    HttpFixtureResponse loop;
    loop.status = 302;
    // The address redirects to itself, so only the job's own limit can end the chain.
    loop.headers.append(qMakePair(QByteArray("Location"), QByteArray("/loop")));
    m_server->setResponse("/loop", loop);

    LinkCheckJob job(m_manager, m_server->url(QStringLiteral("/loop")));
    QVERIFY(check(job));
    QCOMPARE(job.outcome(), LinkCheckJob::NoAction);
    // The first request is not a redirect, hence the one on top: a limit of 5 would give 6
    // requests. Running into the limit counts as no action, not as a failure.
    QCOMPARE(m_server->requestsFor("/loop").size(), LinkCheckJob::MaxRedirects + 1);
}

void tst_LinkCheckJob::failedRequest()
{
    // No answer is set for this path, and the server reports it as not found.
    LinkCheckJob job(m_manager, m_server->url(QStringLiteral("/missing")));
    QVERIFY(check(job));
    QCOMPARE(job.outcome(), LinkCheckJob::Failed);
    QCOMPARE(job.error(), QNetworkReply::ContentNotFoundError);
    // The reply must still be there after the job has finished, so that its error can be read.
    QVERIFY(job.reply());
    QCOMPARE(job.reply()->error(), QNetworkReply::ContentNotFoundError);
}

void tst_LinkCheckJob::refusedHeadIsAskedWithGet_data()
{
    QTest::addColumn<int>("headStatus");
    QTest::addColumn<int>("getStatus");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<LinkCheckJob::Outcome>("outcome");
    QTest::newRow("405, a file") << 405 << 200 << QByteArray("application/pdf") << LinkCheckJob::Download;
    QTest::newRow("501, a page") << 501 << 200 << QByteArray("text/html") << LinkCheckJob::ShowPage;
    // The second answer decides: once GET is refused as well, the job fails and asks no third
    // time.
    QTest::newRow("405, GET refused too") << 405 << 403 << QByteArray("text/html") << LinkCheckJob::Failed;
    // Only a refusal of the method asks again: any other answer stands.
    QTest::newRow("403 to HEAD") << 403 << 200 << QByteArray("application/pdf") << LinkCheckJob::Failed;
}

void tst_LinkCheckJob::refusedHeadIsAskedWithGet()
{
    QFETCH(int, headStatus);
    QFETCH(int, getStatus);
    QFETCH(QByteArray, contentType);
    QFETCH(LinkCheckJob::Outcome, outcome);
    HttpFixtureResponse response;
    response.status = getStatus;
    response.contentType = contentType;
    response.body = "body";
    // The same path answers HEAD with this status and other requests with the general one.
    response.headStatus = headStatus;
    m_server->setResponse("/thing", response);

    LinkCheckJob job(m_manager, m_server->url(QStringLiteral("/thing")));
    QVERIFY(check(job));
    QCOMPARE(job.outcome(), outcome);
    const QList<HttpFixtureRequest> asked = m_server->requestsFor("/thing");
    // In HTTP, 405 says that the method is not allowed and 501 that the server doesn't implement
    // it. For these two the server must see HEAD and then GET, otherwise a single HEAD.
    const bool refused = headStatus == 405 || headStatus == 501;
    QCOMPARE(asked.size(), refused ? 2 : 1);
    QCOMPARE(job.askedWithGet(), refused);
    if (refused)
        QCOMPARE(asked.last().method, QByteArray("GET"));
}

void tst_LinkCheckJob::deletedWhileAsking()
{
    // The guarded pointer turns null when the reply is destroyed. The reply may be deleted later
    // from the event loop, so the check at the end keeps trying instead of looking once.
    QPointer<QNetworkReply> reply;
    {
        // The inner block destroys the job right after start(), before the event loop could
        // deliver an answer.
        LinkCheckJob job(m_manager, m_server->url(QStringLiteral("/page")));
        job.start();
        reply = job.reply();
        QVERIFY(reply);
    }
    // The question dies with the job instead of answering nobody.
    QTRY_VERIFY_WITH_TIMEOUT(!reply, 10000);
}

QTEST_MAIN(tst_LinkCheckJob)
#include "tst_linkcheckjob.moc"
