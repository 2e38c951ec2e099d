/*
 * Runs download rows against local servers and checks their labels, indicators, stored error and
 * file on disk. A row starts either from a live network reply, through startItem(), or from a
 * saved state with no reply, through setRestoredState(). HttpFixture serves the complete answers,
 * while RawHttpServer holds a connection open so a row can be caught while still running. init()
 * points the download directory setting at a new temporary folder for each test, and file URLs go
 * to a recorder instead of the desktop.
 */
#include "tests/common/HttpFixture.h"
#include "tests/views/PhoneScreenFixture.h"
#include "tests/views/RawHttpServer.h"
#include "core/FileHelpers.h"
#include "widgets/ScriptedDialogs.h"
#include "views/DownloadItem.h"
#include "views/DownloadJob.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// Stands in for the desktop's file browser.
class FolderOpener : public QObject
{
    Q_OBJECT

public:
    // The URLs in the order they were opened; init() empties the list, so counts start at zero in
    // each test.
    QList<QUrl> opened;

public slots:
    // Has to stay a slot, because QDesktopServices calls it by the name given in initTestCase().
    void open(const QUrl &url) { opened.append(url); }
};

class tst_DownloadItem : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void finishedDownloadShowsDone();
    void failedDownloadShowsFailed();
    void stopThenTryAgain();
    void clickOpensTheFolderLater();
    void doubleClickStopsThePendingOpen();
    void missingFileAsksToRemoveTheRow();
    void restoredRows_data();
    void restoredRows();

private:
    // Starts a GET and hands its reply to a new, shown row. With an empty fullPath the file is
    // named after the URL and goes to the download directory, as /notes.txt becomes notes.txt
    // there.
    DownloadItem *startItem(const QUrl &url, const QString &fullPath = QString());
    // Finds a part of the row by object name and type; the result is null if either does not
    // match, so T must fit the real widget, such as QFrame for doneButton.
    template <typename T>
    T *child(DownloadItem *item, const char *name) const
    {
        return item->findChild<T *>(QLatin1String(name));
    }

    HttpFixture m_http;
    QNetworkAccessManager m_manager;
    FolderOpener m_opener;
    QScopedPointer<PhoneScreenFixture> m_screen;
    QScopedPointer<QTemporaryDir> m_folder;
};

void tst_DownloadItem::initTestCase()
{
    // Both names must be set before init() uses a default QSettings, which takes its storage place
    // from them.
    QCoreApplication::setOrganizationName(QStringLiteral("Orvel"));
    QCoreApplication::setApplicationName(QStringLiteral("Kordane"));
    QVERIFY(m_http.listen());
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &m_opener, "open");
}

void tst_DownloadItem::init()
{
    m_screen.reset(new PhoneScreenFixture(QStringLiteral("240x320"), QStringLiteral("Touch and Type")));
    // Replacing the old QTemporaryDir also removes its folder from disk. The rows of the previous
    // test are finished with by then, since cleanup() has already dropped the screen.
    m_folder.reset(new QTemporaryDir);
    QVERIFY(m_folder->isValid());
    QSettings().setValue(QStringLiteral("downloadmanager/downloadDirectory"), m_folder->path());
    m_opener.opened.clear();
}

void tst_DownloadItem::cleanup()
{
    m_screen.reset();
}

DownloadItem *tst_DownloadItem::startItem(const QUrl &url, const QString &fullPath)
{
    auto *item = new DownloadItem(fullPath, m_manager.get(DownloadJob::request(url)), m_screen->view());
    item->show();
    return item;
}

void tst_DownloadItem::finishedDownloadShowsDone()
{
    m_http.setResponse("/notes.txt", QByteArray("hello"), "text/plain");
    DownloadItem *item = startItem(m_http.url(QStringLiteral("/notes.txt")));
    QCOMPARE(item->objectName(), QStringLiteral("DownloadItem"));
    QCOMPARE(item->size(), QSize(240, DownloadItem::RowHeight));
    // No event loop has run since the request was made, so the row must still be downloading here.
    QVERIFY(item->isDownloading());
    QCOMPARE(child<QLabel>(item, "fileNameLabel")->text(), QStringLiteral("notes.txt"));

    QSignalSpy status(item, &DownloadItem::statusChanged);
    QTRY_VERIFY(!item->isProgressVisible());
    QVERIFY(item->isFinishedSuccessfully());
    QVERIFY(!item->isDownloading());
    QVERIFY(!child<QFrame>(item, "doneButton")->isHidden());
    QCOMPARE(item->error(), 0);
    QCOMPARE(item->totalBytes(), qint64(5));
    // The body "hello" is 5 bytes, shown with two decimals and the unit directly after the number.
    QCOMPARE(child<QLabel>(item, "downloadInfoLabel")->text(), QStringLiteral("Downloaded: 5.00bytes"));
    QCOMPARE(child<QLabel>(item, "downloadPathLabel")->text(), QStringLiteral("files > ") + downloadDirectoryPath());
    QVERIFY(!child<QLabel>(item, "downloadPathLabel")->isHidden());
    QVERIFY(!status.isEmpty());
    // The last statusChanged of a good download carries false; missingFileAsksToRemoveTheRow()
    // sees true when a row's file is gone.
    QCOMPARE(status.last().at(0).toBool(), false);
    QCOMPARE(item->filePath(), m_folder->filePath(QStringLiteral("notes.txt")));
}

void tst_DownloadItem::failedDownloadShowsFailed()
{
    // No response is set for this path, so the server's not-found answer reaches the row as
    // ContentNotFoundError.
    DownloadItem *item = startItem(m_http.url(QStringLiteral("/missing.txt")));
    QTRY_VERIFY(!item->isProgressVisible());
    QVERIFY(item->isFailed());
    QVERIFY(child<QPushButton>(item, "failedButton")->isEnabled());
    QVERIFY(!item->isFinishedSuccessfully());
    QVERIFY(child<QFrame>(item, "doneButton")->isHidden());
    QCOMPARE(item->error(), int(QNetworkReply::ContentNotFoundError));
    QVERIFY(!QFile::exists(item->filePath()));
}

void tst_DownloadItem::stopThenTryAgain()
{
    RawHttpServer server;
    QVERIFY(server.listen());
    // Promises 100 bytes but sends the 7 of "partial" and keeps the connection open, so the
    // download cannot end before the test stops it.
    server.setAnswer("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\npartial", false);
    DownloadItem *item = startItem(server.url(QStringLiteral("/big.bin")));
    QTRY_COMPARE(server.requestCount(), 1);

    QTest::mouseClick(child<QPushButton>(item, "pauseButton"), Qt::LeftButton);
    auto *tryAgain = child<QPushButton>(item, "tryAgainButton");
    // Checked without waiting: the click on pauseButton has to swap the buttons, set the error and
    // remove the partial file before it returns.
    QVERIFY(!tryAgain->isHidden() && tryAgain->isEnabled());
    QVERIFY(child<QPushButton>(item, "pauseButton")->isHidden());
    QVERIFY(!item->isProgressVisible());
    QVERIFY(!child<QLabel>(item, "downloadPathLabel")->isHidden());
    QCOMPARE(item->error(), int(QNetworkReply::OperationCanceledError));
    QVERIFY(!QFile::exists(item->filePath()));

    // Must be set before the second click, because the server sends whatever answer is current
    // when a request arrives. The full 5 bytes then let the retry finish.
    server.setAnswer("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nwhole", true);
    QSignalSpy status(item, &DownloadItem::statusChanged);
    QTest::mouseClick(tryAgain, Qt::LeftButton);
    QVERIFY(tryAgain->isHidden());
    QVERIFY(item->isDownloading());
    QVERIFY(item->isProgressVisible());
    QVERIFY(!status.isEmpty());
    QTRY_VERIFY(item->isFinishedSuccessfully());
    // One request for the stopped download and one for the retry, so trying again really asks the
    // server anew.
    QCOMPARE(server.requestCount(), 2);
    QFile file(item->filePath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("whole"));
}

void tst_DownloadItem::clickOpensTheFolderLater()
{
    RawHttpServer server;
    QVERIFY(server.listen());
    server.setAnswer("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\npartial", false);
    // The running row gets a folder of its own, so an open caused by it would show up as a
    // different URL in the final comparison.
    QVERIFY(QDir(m_folder->path()).mkdir(QStringLiteral("running")));
    DownloadItem *running = startItem(server.url(QStringLiteral("/big.bin")),
                                      m_folder->filePath(QStringLiteral("running/big.bin")));
    QTRY_COMPARE(server.requestCount(), 1);

    m_http.setResponse("/a.txt", QByteArray("a"), "text/plain");
    DownloadItem *item = startItem(m_http.url(QStringLiteral("/a.txt")));
    QTRY_VERIFY(item->isFinishedSuccessfully());
    // A click on the running row, made first, would open its folder first.
    QTest::mouseClick(running, Qt::LeftButton);
    // Right after a click the count is still one short, 0 after the first and 1 after the second,
    // which proves that the open comes later from the event loop. Waiting for it before the next
    // click keeps the two opens apart.
    for (int click = 1; click <= 2; ++click) {
        QTest::mouseClick(item, Qt::LeftButton);
        QCOMPARE(m_opener.opened.size(), click - 1);
        QTRY_COMPARE(m_opener.opened.size(), click);
    }
    QCOMPARE(m_opener.opened, QList<QUrl>({QUrl::fromLocalFile(m_folder->path()),
                                            QUrl::fromLocalFile(m_folder->path())}));
}

void tst_DownloadItem::doubleClickStopsThePendingOpen()
{
    m_http.setResponse("/b.txt", QByteArray("b"), "text/plain");
    DownloadItem *item = startItem(m_http.url(QStringLiteral("/b.txt")));
    // The row has to be finished before it is clicked, since a click on a running row opens
    // nothing.
    QTRY_VERIFY(item->isFinishedSuccessfully());
    QTest::mouseClick(item, Qt::LeftButton);
    QTest::mouseDClick(item, Qt::LeftButton);
    // The release that ends the double click starts the timer again.
    QTest::mouseRelease(item, Qt::LeftButton);
    QTRY_COMPARE(m_opener.opened.size(), 1);
}

void tst_DownloadItem::missingFileAsksToRemoveTheRow()
{
    ScriptedDialogs dialogs;
    auto *item = new DownloadItem(QString(), nullptr, m_screen->view());
    // The path lies in the test's folder but the file is never created, which is the case under
    // test. Error 0 restores the row as a finished download.
    item->setRestoredState(QUrl(QStringLiteral("http://127.0.0.1/gone.zip")),
                           m_folder->filePath(QStringLiteral("gone.zip")), 0);
    QSignalSpy status(item, &DownloadItem::statusChanged);
    item->openDownloadItemInExplorer();
    // Nothing is waited for: the dialog request and the signal must both have happened by the time
    // openDownloadItemInExplorer() returns.
    QCOMPARE(dialogs.requests().size(), 1);
    QCOMPARE(dialogs.requests().first().title, QStringLiteral("error"));
    QCOMPARE(dialogs.requests().first().text, QStringLiteral("gone.zip not found"));
    QCOMPARE(status.count(), 1);
    QCOMPARE(status.first().at(0).toBool(), true);
    QVERIFY(m_opener.opened.isEmpty());
}

void tst_DownloadItem::restoredRows_data()
{
    QTest::addColumn<int>("storedError");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("pathLabel");
    QTest::newRow("finished") << 0 << "doneButton" << true;
    // 5 is QNetworkReply::OperationCanceledError, the error a stopped row holds in
    // stopThenTryAgain().
    QTest::newRow("cancelled offers try again") << 5 << "tryAgainButton" << true;
    // 203 is QNetworkReply::ContentNotFoundError; of the three rows this is the one that hides the
    // path label.
    QTest::newRow("failed") << 203 << "failedButton" << false;
}

void tst_DownloadItem::restoredRows()
{
    QFETCH(int, storedError);
    QFETCH(QString, shown);
    QFETCH(bool, pathLabel);
    const QString location = m_folder->filePath(QStringLiteral("kept.bin"));
    QFile file(location);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // setRestoredState() is given no size, so the row has to take it from the file: 2048 bytes are
    // 2 * 1024, shown as 2.00KB. Closing the file first makes sure all bytes are on disk.
    file.write(QByteArray(2048, 'k'));
    file.close();

    auto *item = new DownloadItem(QString(), nullptr, m_screen->view());
    item->setRestoredState(QUrl(QStringLiteral("http://127.0.0.1/kept.bin")), location, storedError);
    QCOMPARE(item->error(), storedError);
    QCOMPARE(item->filePath(), location);
    QVERIFY(!item->isDownloading());
    QVERIFY(!item->isProgressVisible());
    QCOMPARE(child<QLabel>(item, "downloadInfoLabel")->text(), QStringLiteral("Downloaded: 2.00KB"));
    // Exactly one of the four indicators may be shown and enabled. They are fetched as QWidget
    // because doneButton is a QFrame and the others are push buttons.
    for (const char *indicator : {"pauseButton", "tryAgainButton", "failedButton", "doneButton"}) {
        QWidget *widget = child<QWidget>(item, indicator);
        const bool expected = shown == QLatin1String(indicator);
        // isHidden() reads the indicator's own state; isVisible() would be false for all four, as
        // this row itself is never shown by the test.
        QCOMPARE(!widget->isHidden(), expected);
        QCOMPARE(widget->isEnabled(), expected);
    }
    QCOMPARE(!child<QLabel>(item, "downloadPathLabel")->isHidden(), pathLabel);
}

QTEST_MAIN(tst_DownloadItem)
#include "tst_downloaditem.moc"
