/*
 * Sends the phone's page to a local HTTP server and checks how a link to a file or page is asked
 * for, downloaded, or reported when it ends early. Each test sets the server's answers, starts the
 * program, opens an app from writeApp that is given the server's address, sets a box handler with
 * whenBoxShows, and then activates the "away" element. The handlers answer the phone's boxes and
 * copy their texts into locals that the test reads after waiting. main mounts a small disk before
 * the application object exists and leaves its path in gSmallDisk; the disk-full row downloads
 * into it, and main unmounts it after the tests.
 */
#include "tests/journey/JourneyFixture.h"
#include "tests/journey/PhoneJourney.h"

#include "tests/common/HttpFixture.h"
#include "core/FileHelpers.h"
#include "core/SimSingleApp.h"
#include "views/DownloadItem.h"
#include "views/DownloadManager.h"
#include "views/TorvalineMessageBox.h"

#include <QDir>
#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

using namespace PhoneJourney;

namespace {

// A folder on a file system of 256 KiB, so a larger download fills it: a
// tmpfs in a mount namespace of this process's own. Empty when the system
// does not let a process make one.
QString gSmallDisk;

// Sends the text in a single write call, because the kernel takes a user or group ID map only as
// one whole write. A short write therefore counts as a failure, just like a file that does not
// open.
bool writeProcFile(const char *path, const QByteArray &text)
{
    const int file = ::open(path, O_WRONLY | O_CLOEXEC);
    if (file < 0)
        return false;
    const bool written = ::write(file, text.constData(), size_t(text.size())) == text.size();
    ::close(file);
    return written;
}

// Must run while the process has a single thread, before the application exists.
QString mountSmallDisk()
{
    // mkdtemp writes the chosen name over the X characters, so this has to be a writable array and
    // not a pointer to a literal.
    char folder[] = "/tmp/kordane-small-disk-XXXXXX";
    if (!::mkdtemp(folder))
        return QString();
    // Both IDs are read before unshare: in a new user namespace they read as the overflow ID until
    // the maps are written.
    const QByteArray user = QByteArray::number(::geteuid());
    const QByteArray group = QByteArray::number(::getegid());
    // The chain stops at the first step that fails, and its order matters. The new user namespace
    // gives an ordinary user the right to mount, and unshare refuses to make one for a process
    // with several threads. "deny" must reach setgroups before an unprivileged process may write
    // gid_map. Each map covers one ID and keeps its number: user 1000 writes "1000 1000 1".
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0 || !writeProcFile("/proc/self/setgroups", "deny")
        || !writeProcFile("/proc/self/uid_map", user + ' ' + user + " 1")
        || !writeProcFile("/proc/self/gid_map", group + ' ' + group + " 1")
        || ::mount("none", folder, "tmpfs", MS_NOSUID | MS_NODEV, "size=256k,mode=0700") != 0) {
        ::rmdir(folder);
        // The empty path makes the disk-full row skip itself and main leave out the unmounting.
        return QString();
    }
    return QString::fromLocal8Bit(folder);
}

// Looks in the last DownloadItem found under the manager. The result is null when there is no row,
// or no label of that name in it, so callers test it before use.
QLabel *rowLabel(const char *name)
{
    const QList<DownloadItem *> rows = DownloadManager::instance()->findChildren<DownloadItem *>();
    return rows.isEmpty() ? nullptr : rows.last()->findChild<QLabel *>(QLatin1String(name));
}

} // namespace

// A download asks in the phone, and its requests carry the phone's user agent
// and headers like the page's own.
class tst_JourneyDownload : public QObject
{
    Q_OBJECT

private slots:
    void downloadsGoAsThePhone();
    // Qt Test calls a slot ending in _data to fill the table for the slot of the same name without
    // that ending; it is not run as a test itself.
    void endedDownloadTellsWhatHappened_data();
    void endedDownloadTellsWhatHappened();
    void linkRefusingHeadIsCheckedWithGet_data();
    void linkRefusingHeadIsCheckedWithGet();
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
    // Taken from the app's page, so the requests are compared with what that page itself reports
    // and not with a fixed text.
    const QByteArray agent = program.evaluate(QStringLiteral("navigator.userAgent")).toString().toUtf8();

    QString title;
    whenBoxShows(program, [&](TorvalineMessageBox *box) {
        title = boxTitle(box);
        clickBoxButton(box, "m_pushButtonLeft");
    });
    QVERIFY(activateElement(program, QStringLiteral("away")));
    // Waits for both requests while the event loop runs. The indexes 0 and 1 below rely on this
    // count.
    QTRY_COMPARE(server.requestsFor("/file.bin").size(), 2);
    QCOMPARE(title, QStringLiteral("Download"));

    const QList<HttpFixtureRequest> requests = server.requestsFor("/file.bin");
    QCOMPARE(requests.at(0).method, QByteArray("HEAD"));
    QCOMPARE(requests.at(1).method, QByteArray("GET"));
    // Covers the HEAD as well as the GET, so a header missing from either one fails the test. For
    // X-Qalo-MNC only the presence counts, not the value.
    for (const HttpFixtureRequest &request : requests) {
        QCOMPARE(request.header("User-Agent"), agent);
        QCOMPARE(request.header("Simulator-InnerWidth"), QByteArray("240"));
        QVERIFY(request.hasHeader("X-Qalo-MNC"));
    }
}

// A download that ends early is told in a box, and its row names what
// arrived and why it ended.
void tst_JourneyDownload::endedDownloadTellsWhatHappened_data()
{
    QTest::addColumn<bool>("diskFull");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("arrived");
    QTest::addColumn<QString>("reason");
    // The amount is the 300,000 bytes that are served, divided by 1024: 292.97 KB.
    QTest::newRow("cut after 300,000 bytes")
        << false << QStringLiteral("Error downloading file. \nCode:2") << QStringLiteral("Downloaded: 292.97KB")
        << QStringLiteral("closed");
    // An empty "arrived" turns off the check of the amount for this row.
    QTest::newRow("disk full") << true << QStringLiteral("Unable to download file.") << QString()
                               << QStringLiteral("No space left on device");
}

void tst_JourneyDownload::endedDownloadTellsWhatHappened()
{
    QFETCH(bool, diskFull);
    QFETCH(QString, box);
    QFETCH(QString, arrived);
    QFETCH(QString, reason);
    // Leaves out only this row. It stands before the server and the program are started, so
    // nothing has to be undone.
    if (diskFull && gSmallDisk.isEmpty())
        QSKIP("This system lets no process mount a small file system of its own");

    HttpFixture server;
    QVERIFY(server.listen());
    HttpFixtureResponse file;
    file.contentType = "application/octet-stream";
    if (diskFull) {
        // About four times what the small disk holds: 1,000,000 bytes against 256 x 1024 =
        // 262,144.
        file.body = QByteArray(1000000, 'd');
    } else {
        file.body = QByteArray(300000, 'c');
        // The announced length is 700,000 bytes more than the body has, so the download can be
        // seen to be incomplete when the body ends.
        file.announcedLength = 1000000;
    }
    server.setResponse("/file.bin", file);
    QTemporaryDir folder;
    JourneyFixture program;
    QVERIFY(program.start());
    QVERIFY(program.waitForPage());
    if (diskFull) {
        // The download folder is moved to the small disk before the link is activated, so the file
        // is written where the space runs out.
        const QString downloads = QDir(gSmallDisk).filePath(QStringLiteral("downloads"));
        QVERIFY(QDir().mkpath(downloads));
        setDownloadDirectoryPath(downloads);
    }
    QVERIFY(program.openApp(
        writeApp(folder.filePath(QStringLiteral("app")), true, server.url(QStringLiteral("/file.bin")).toString())));
    const auto downloaded = [] {
        // Hidden entries are listed too, so a partial file with a leading dot in its name would
        // also show up as left behind.
        return QDir(downloadDirectoryPath()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    };
    const QStringList before = downloaded();

    QString told;
    QString rowInfo;
    QString rowReason;
    // Two boxes come one after the other: the question, then the failure. The second handler is
    // set only after the question has been answered, so it is meant for the failure box. It writes
    // to locals of the test function, not of the outer handler, and these are still there when the
    // outer handler has returned.
    whenBoxShows(program, [&](TorvalineMessageBox *box) {
        clickBoxButton(box, "m_pushButtonLeft");
        whenBoxShows(program, [&](TorvalineMessageBox *failure) {
            // The box and the row are read while the failure box is still open, before the click
            // that answers it.
            told = boxText(failure);
            if (QLabel *info = rowLabel("downloadInfoLabel"))
                rowInfo = info->text();
            if (QLabel *path = rowLabel("downloadPathLabel"))
                rowReason = path->text();
            clickBoxButton(failure, "m_pushButtonCenter");
        });
    });
    QVERIFY(activateElement(program, QStringLiteral("away")));
    // A text in told is also the sign that the failure box came. The wait ends on any text, and
    // the next check decides whether it is the right one.
    QTRY_VERIFY_WITH_TIMEOUT(!told.isEmpty(), 30000);
    QVERIFY2(told.contains(box), qPrintable(told));
    QVERIFY2(rowReason.contains(reason, Qt::CaseInsensitive), qPrintable(rowReason + QLatin1String(" / ") + rowInfo));
    if (!arrived.isEmpty())
        QCOMPARE(rowInfo, arrived);
    // Nothing half written is left behind.
    QTRY_COMPARE(downloaded(), before);
}

// A server that refuses HEAD still serves the link: a GET's answer decides
// whether it is a page or a file, as it does for the page itself.
void tst_JourneyDownload::linkRefusingHeadIsCheckedWithGet_data()
{
    QTest::addColumn<int>("headStatus");
    QTest::newRow("405 Method Not Allowed") << 405;
    QTest::newRow("501 Not Implemented") << 501;
}

void tst_JourneyDownload::linkRefusingHeadIsCheckedWithGet()
{
    QFETCH(int, headStatus);
    HttpFixture server;
    QVERIFY(server.listen());
    HttpFixtureResponse file;
    file.contentType = "application/pdf";
    file.body = "%PDF-1.4 a report";
    file.headStatus = headStatus;
    server.setResponse("/report.pdf", file);
    HttpFixtureResponse page;
    // No content type is set here, unlike for the report, so the page goes out with the fixture's
    // default.
    page.body = "<html><head><title>served</title></head><body>served</body></html>";
    page.headStatus = headStatus;
    server.setResponse("/page.html", page);
    QTemporaryDir folder;
    JourneyFixture program;
    QVERIFY(program.start());
    QVERIFY(program.waitForPage());
    QVERIFY(program.openApp(writeApp(folder.filePath(QStringLiteral("app")), true,
                                     server.url(QStringLiteral("/report.pdf")).toString())));

    // The file is offered for download, and downloads whole.
    QString asked;
    whenBoxShows(program, [&](TorvalineMessageBox *box) {
        asked = boxText(box);
        clickBoxButton(box, "m_pushButtonLeft");
    });
    QVERIFY(activateElement(program, QStringLiteral("away")));
    QTRY_VERIFY2(asked.contains(QLatin1String("Download report.pdf ?")), qPrintable(asked));
    const QString saved = QDir(downloadDirectoryPath()).filePath(QStringLiteral("report.pdf"));
    // A missing file has size 0, so the wait goes on until all 17 bytes of the body are there.
    // Each try makes a new QFileInfo, so no remembered size is used.
    QTRY_VERIFY(QFileInfo(saved).size() == file.body.size());
    // The page must not have gone to the file's address: a download leaves the view where it was.
    QVERIFY(!program.evaluate(QStringLiteral("location.href")).toString().endsWith(QLatin1String("report.pdf")));

    // A page opens in the browser view.
    DownloadManager::instance()->close();
    // Points the same link at the page by script, so the second half needs no second app.
    program.evaluate(QStringLiteral("document.getElementById('away').href = '%1'")
                         .arg(server.url(QStringLiteral("/page.html")).toString()));
    QVERIFY(activateElement(program, QStringLiteral("away")));
    QTRY_COMPARE(pageTitle(program), QStringLiteral("served"));
    const QList<HttpFixtureRequest> asks = server.requestsFor("/page.html");
    // The page has been shown although its HEAD was refused; this makes sure that a HEAD was
    // really tried first.
    QCOMPARE(asks.first().method, QByteArray("HEAD"));
}

// The mount comes before SimSingleApp because a process that already has several threads cannot
// enter a new user namespace. The inner block destroys the test and the application before the
// unmounting, as a file still open on the small disk would keep it busy.
int main(int argc, char *argv[])
{
    gSmallDisk = mountSmallDisk();
    int result = 0;
    {
        SimSingleApp app(QStringLiteral("Kordane"), argc, argv);
        tst_JourneyDownload test;
        QTEST_SET_MAIN_SOURCE_PATH
        result = QTest::qExec(&test, argc, argv);
    }
    if (!gSmallDisk.isEmpty()) {
        ::umount(QFile::encodeName(gSmallDisk).constData());
        ::rmdir(QFile::encodeName(gSmallDisk).constData());
    }
    return result;
}
#include "tst_journey_download.moc"
