/*
 * Tests the download screen from its saved list to its keys, with a simulated phone screen and
 * local servers. init wipes the stored settings and builds a new screen and folder, createManager
 * puts a DownloadManager on the screen's view, and cleanup destroys the screen together with that
 * manager. Downloads add a row to the model at once, and the event loop later completes or removes
 * it. The DownloadList tests work on QSettings alone and fix the stored format that the manager
 * reads back. Questions and messages are answered by ScriptedDialogs or a replaced PhonePrompt
 * asker, so no test waits for a user.
 */
#include "tests/common/HttpFixture.h"
#include "tests/views/PhoneScreenFixture.h"
#include "tests/views/RawHttpServer.h"
#include "core/PhonePrompt.h"
#include "widgets/ScriptedDialogs.h"
#include "device/PhoneKeys.h"
#include "views/DownloadItem.h"
#include "views/DownloadList.h"
#include "views/DownloadManager.h"
#include "views/DownloadModel.h"

#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

QList<DownloadRecord> records(int count)
{
    QList<DownloadRecord> list;
    for (int row = 0; row < count; ++row) {
        DownloadRecord record;
        record.url = QUrl(QStringLiteral("http://127.0.0.1/file%1.bin").arg(row));
        record.location = QStringLiteral("/tmp/file%1.bin").arg(row);
        list.append(record);
    }
    return list;
}

// Builds the stored key of one field of one row: key(2, "url") is
// "downloadmanager/download_2_url". Tests use it to read or alter single values behind
// DownloadList's back.
QString key(int row, const char *field)
{
    return QStringLiteral("downloadmanager/download_%1_").arg(row) + QLatin1String(field);
}

} // namespace

class tst_DownloadManager : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void savingFewerRowsRemovesTheRest();
    void exitPolicyKeepsEarlierRows();
    void loadSkipsIncompleteRowsAndStopsAtAGap();
    void formsForEveryDevice_data();
    void formsForEveryDevice();
    void managerRestoresTheSavedList();
    void downloadShowsTheScreenAndSavesTheRow();
    void failures_data();
    void failures();
    void successPolicyRemovesTheRowButKeepsTheFile();
    void clearingKeepsTheRunningDownload();
    void rightSoftKeyClosesTheMenuThenTheScreen_data();
    void rightSoftKeyClosesTheMenuThenTheScreen();
    void instanceIsRecreatedAfterItsViewDies();

private:
    DownloadManager *createManager();

    HttpFixture m_http;
    QScopedPointer<PhoneScreenFixture> m_screen;
    QScopedPointer<QTemporaryDir> m_folder;
};

void tst_DownloadManager::initTestCase()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Orvel"));
    QCoreApplication::setApplicationName(QStringLiteral("Kordane"));
    QVERIFY(m_http.listen());
}

void tst_DownloadManager::init()
{
    // Removing the group also removes the folder setting inside it, so this has to come before the
    // new folder is stored below. Without it, rows saved by one test would be restored by the next
    // manager.
    QSettings().remove(QStringLiteral("downloadmanager"));
    m_screen.reset(new PhoneScreenFixture(QStringLiteral("240x320"), QStringLiteral("Touch and Type")));
    m_folder.reset(new QTemporaryDir);
    QVERIFY(m_folder->isValid());
    QSettings().setValue(QStringLiteral("downloadmanager/downloadDirectory"), m_folder->path());
}

// Runs after each test function and data row. Deleting the screen deletes its view and any manager
// placed on it, while the temporary folder still exists.
void tst_DownloadManager::cleanup()
{
    m_screen.reset();
}

// Belongs after any change of m_screen, because the manager is tied to the view that is current at
// the time of the call. It comes back hidden, and the view owns it, so tests don't delete it.
DownloadManager *tst_DownloadManager::createManager()
{
    auto *manager = new DownloadManager(nullptr);
    // Shown on the screen's view, the manager dies with it, as with a real view.
    manager->reparent(m_screen->view(), Qt::WindowFlags());
    return manager;
}

void tst_DownloadManager::savingFewerRowsRemovesTheRest()
{
    QSettings settings;
    DownloadList::save(settings, QStringLiteral("Never"), QSize(240, 320), records(5), true);
    // Five rows come down to three: rows 0 to 2 stay and rows 3 and 4 must lose all four of their
    // keys. A leftover row 3 would follow straight on from row 2 and be loaded again.
    DownloadList::save(settings, QStringLiteral("Never"), QSize(240, 320), records(3), true);
    for (const char *field : {"url", "location", "done", "error"}) {
        QVERIFY(settings.contains(key(2, field)));
        QVERIFY(!settings.contains(key(3, field)));
        QVERIFY(!settings.contains(key(4, field)));
    }
    QCOMPARE(DownloadList::load(settings).records.size(), 3);
}

void tst_DownloadManager::exitPolicyKeepsEarlierRows()
{
    QSettings settings;
    DownloadList::save(settings, QStringLiteral("Never"), QSize(240, 320), records(2), true);
    // With the last argument false the policy and the size are replaced but the stored rows are
    // left alone, so the empty list passed here does not erase the two saved before.
    DownloadList::save(settings, QStringLiteral("Exit"), QSize(100, 200), records(0), false);
    const DownloadList list = DownloadList::load(settings);
    QCOMPARE(list.policy, QStringLiteral("Exit"));
    QCOMPARE(list.size, QSize(100, 200));
    QCOMPARE(list.records.size(), 2);
    QCOMPARE(list.records.at(1).url, QUrl(QStringLiteral("http://127.0.0.1/file1.bin")));
}

// Row 0 has no done value and loads as done. Row 1 has no location and is skipped, but reading
// goes on. Row 2 therefore becomes the second record. Row 3 has no keys at all, which ends the
// list, so the complete row 4 is not reached. With no policy stored, the result is Never.
void tst_DownloadManager::loadSkipsIncompleteRowsAndStopsAtAGap()
{
    QSettings settings;
    settings.setValue(key(0, "url"), QUrl(QStringLiteral("http://127.0.0.1/a")));
    settings.setValue(key(0, "location"), QStringLiteral("/tmp/a"));
    settings.setValue(key(0, "error"), 5);
    settings.setValue(key(1, "url"), QUrl(QStringLiteral("http://127.0.0.1/b")));
    settings.setValue(key(2, "url"), QUrl(QStringLiteral("http://127.0.0.1/c")));
    settings.setValue(key(2, "location"), QStringLiteral("/tmp/c"));
    settings.setValue(key(2, "done"), false);
    settings.setValue(key(4, "url"), QUrl(QStringLiteral("http://127.0.0.1/e")));
    settings.setValue(key(4, "location"), QStringLiteral("/tmp/e"));
    const DownloadList list = DownloadList::load(settings);
    QCOMPARE(list.policy, QStringLiteral("Never"));
    QCOMPARE(list.records.size(), 2);
    QCOMPARE(list.records.at(0).error, 5);
    QCOMPARE(list.records.at(0).done, true);
    QCOMPARE(list.records.at(1).location, QStringLiteral("/tmp/c"));
    QCOMPARE(list.records.at(1).done, false);
}

void tst_DownloadManager::formsForEveryDevice_data()
{
    QTest::addColumn<QString>("resolution");
    QTest::addColumn<QString>("touchType");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("touchControls");
    QTest::newRow("240x320 non-touch") << "240x320" << "Non touch" << QSize(240, 320) << false;
    QTest::newRow("240x320 touch and type") << "240x320" << "Touch and Type" << QSize(240, 320) << true;
    QTest::newRow("240x400 full touch") << "240x400" << "Full Touch" << QSize(240, 400) << true;
    QTest::newRow("320x240 non-touch") << "320x240" << "Non touch" << QSize(320, 240) << false;
}

void tst_DownloadManager::formsForEveryDevice()
{
    QFETCH(QString, resolution);
    QFETCH(QString, touchType);
    QFETCH(QSize, size);
    QFETCH(bool, touchControls);
    ScriptedDialogs dialogs;
    // Replaces the screen from init with the one for this row. It must happen before
    // createManager, since the form is chosen for the screen present at that time.
    m_screen.reset(new PhoneScreenFixture(resolution, touchType));
    DownloadManager *manager = createManager();
    QVERIFY(dialogs.requests().isEmpty());
    // Equal minimum and maximum sizes pin the form to the screen, so a layout can't stretch or
    // shrink it.
    QCOMPARE(manager->minimumSize(), size);
    QCOMPARE(manager->maximumSize(), size);
    QCOMPARE(manager->findChild<QPushButton *>(QStringLiteral("backButton")) != nullptr, touchControls);
    QCOMPARE(manager->findChild<QPushButton *>(QStringLiteral("optionButton")) != nullptr, touchControls);
    // Both kinds of form use the object name optionButton, for a push button on touch phones and
    // for a label on the others. The type given to findChild is what tells them apart.
    QCOMPARE(manager->findChild<QLabel *>(QStringLiteral("optionButton")) != nullptr, !touchControls);

    auto *item = new DownloadItem(QString(), nullptr, manager);
    QCOMPARE(item->size(), QSize(size.width(), DownloadItem::RowHeight));
    // Building the form or a row must not raise a message box, on any of the devices listed.
    QVERIFY(dialogs.requests().isEmpty());
}

void tst_DownloadManager::managerRestoresTheSavedList()
{
    QSettings settings;
    // "Sometimes" is not a known policy, and the manager is expected to fall back to Never instead
    // of rejecting the saved list.
    DownloadList::save(settings, QStringLiteral("Sometimes"), QSize(240, 320), records(2), true);
    // Stores the code of a cancelled download over the saved one, so the restored list holds one
    // successful row and one unsuccessful row. It has to be written before the manager is created,
    // because the rows are in the model once createManager returns.
    settings.setValue(key(1, "error"), 5);
    settings.sync();

    DownloadManager *manager = createManager();
    QCOMPARE(manager->objectName(), QStringLiteral("DownloadWindow"));
    QCOMPARE(manager->removePolicy(), DownloadManager::Never);
    QVERIFY(manager->isHidden());
    QCOMPARE(manager->model()->rowCount(), 2);
    QVERIFY(manager->model()->item(0)->isFinishedSuccessfully());
    QVERIFY(!manager->model()->item(1)->isFinishedSuccessfully());
    QCOMPARE(manager->model()->item(1)->error(), 5);
    // isHidden reports the label's own state. isVisible would be false here in either case,
    // because the manager around it is not shown.
    QVERIFY(manager->findChild<QLabel *>(QStringLiteral("emptyDownloadView_label_text"))->isHidden());
}

void tst_DownloadManager::downloadShowsTheScreenAndSavesTheRow()
{
    DownloadManager *manager = createManager();
    QLabel *note = manager->findChild<QLabel *>(QStringLiteral("emptyDownloadView_label_text"));
    QVERIFY(!note->isHidden());
    QVERIFY(!manager->findChild<QFrame *>(QStringLiteral("overlayFrame"))->isEnabled());

    m_http.setResponse("/report.pdf", QByteArray(3000, 'r'), "application/pdf");
    // The empty path leaves the file name to the URL. The checks straight after this call run
    // before any reply can be handled, so download itself must show the screen, add the row, hide
    // the note and enable the menu.
    manager->download(QNetworkRequest(m_http.url(QStringLiteral("/report.pdf"))), QString());
    QVERIFY(manager->isVisible());
    QCOMPARE(manager->model()->rowCount(), 1);
    QVERIFY(note->isHidden());
    QVERIFY(manager->findChild<QFrame *>(QStringLiteral("overlayFrame"))->isEnabled());
    DownloadItem *item = manager->model()->item(0);
    QTRY_VERIFY(item->isFinishedSuccessfully());
    // Under the default policy, Never, a finished row stays in the list.
    QCOMPARE(manager->model()->rowCount(), 1);

    // Closing hides the screen but keeps the manager, and by then the row must be stored. The
    // values are read back through a separate QSettings object, not through the manager.
    manager->close();
    QVERIFY(manager->isHidden());
    QSettings settings;
    QCOMPARE(settings.value(QStringLiteral("downloadmanager/removeDownloadsPolicy")).toString(),
             QStringLiteral("Never"));
    QCOMPARE(settings.value(key(0, "url")).toUrl(), m_http.url(QStringLiteral("/report.pdf")));
    QCOMPARE(settings.value(key(0, "location")).toString(), m_folder->filePath(QStringLiteral("report.pdf")));
    QCOMPARE(settings.value(key(0, "done")).toBool(), true);
    QCOMPARE(settings.value(key(0, "error")).toInt(), 0);
}

// The number in the first text is Qt's error code for missing content, 203, not the HTTP status
// 404. The second answer is a successful reply with an empty body, which also counts as a failure
// but has no code to show.
void tst_DownloadManager::failures_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("text");
    QTest::newRow("server error names its code")
        << QByteArray("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n")
        << QStringLiteral("Error downloading file. \nCode:203");
    QTest::newRow("nothing arrived")
        << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n") << QStringLiteral("Unable to download file.");
}

void tst_DownloadManager::failures()
{
    QFETCH(QByteArray, answer);
    QFETCH(QString, text);
    ScriptedDialogs dialogs;
    // The message goes to the phone's message box.
    QStringList asked;
    // Records the title, text and buttons of each message as three strings and answers Ok at once,
    // so one message leaves exactly three entries in the list.
    PhonePrompt::setAsker([&asked](const QString &title, const QString &message, QMessageBox::StandardButtons buttons) {
        asked << title << message << QString::number(buttons);
        return QMessageBox::Ok;
    });
    RawHttpServer server;
    QVERIFY(server.listen());
    server.setAnswer(answer, true);
    DownloadManager *manager = createManager();
    manager->download(QNetworkRequest(server.url(QStringLiteral("/thing.bin"))), QString());
    QCOMPARE(manager->model()->rowCount(), 1);
    // The row is there right after download and goes away when the failure is handled. The message
    // must have been asked by then, because the asker is taken out on the next line.
    QTRY_COMPARE(manager->model()->rowCount(), 0);
    // The asker refers to the local list, so it is removed before the comparisons below, which
    // return from the function when they fail.
    PhonePrompt::setAsker(PhonePrompt::Asker());
    QCOMPARE(asked, (QStringList{QStringLiteral("Error"), text, QString::number(QMessageBox::Ok)}));
    // The failure must go through PhonePrompt alone; a request recorded here would mean that a
    // second box was opened.
    QVERIFY(dialogs.requests().isEmpty());
    QVERIFY(!manager->findChild<QLabel *>(QStringLiteral("emptyDownloadView_label_text"))->isHidden());
    QVERIFY(!QFile::exists(m_folder->filePath(QStringLiteral("thing.bin"))));
}

void tst_DownloadManager::successPolicyRemovesTheRowButKeepsTheFile()
{
    DownloadManager *manager = createManager();
    // Sets the policy by property name and as a plain int, then reads it through the getter, which
    // checks that the two are connected. It must be set before the download starts, so that it
    // holds when the file is finished.
    manager->setProperty("removePolicy", int(DownloadManager::SuccessFullDownload));
    QCOMPARE(manager->removePolicy(), DownloadManager::SuccessFullDownload);
    m_http.setResponse("/photo.jpg", QByteArray("jpeg"), "image/jpeg");
    manager->download(QUrl(m_http.url(QStringLiteral("/photo.jpg"))));
    QCOMPARE(manager->model()->rowCount(), 1);
    QTRY_COMPARE(manager->model()->rowCount(), 0);
    QVERIFY(QFile::exists(m_folder->filePath(QStringLiteral("photo.jpg"))));
}

void tst_DownloadManager::clearingKeepsTheRunningDownload()
{
    ScriptedDialogs dialogs;
    RawHttpServer server;
    QVERIFY(server.listen());
    // Only the seven bytes of "partial" come out of the 100 announced, so this download is still
    // running while the list is cleared.
    server.setAnswer("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\npartial", false);
    m_http.setResponse("/done.txt", QByteArray("done"), "text/plain");
    DownloadManager *manager = createManager();
    manager->download(QUrl(m_http.url(QStringLiteral("/done.txt"))));
    // The first download has to finish before the second starts, which gives a finished row 0 and
    // a running row 1.
    QTRY_VERIFY(manager->model()->item(0)->isFinishedSuccessfully());
    manager->download(QUrl(server.url(QStringLiteral("/running.bin"))));
    DownloadItem *running = manager->model()->item(1);
    QTRY_COMPARE(server.requestCount(), 1);

    // The answer is queued before the call because the manager's cleanup asks its question and
    // acts on it before returning. No must leave both rows in place.
    dialogs.pushButton(QMessageBox::No);
    manager->cleanup();
    QCOMPARE(manager->model()->rowCount(), 2);

    dialogs.pushButton(QMessageBox::Yes);
    manager->cleanup();
    QCOMPARE(dialogs.requests().last().title, QStringLiteral("Clear downloads"));
    QCOMPARE(dialogs.requests().last().text, QStringLiteral("Clear download history?"));
    QCOMPARE(manager->model()->rowCount(), 1);
    // Comparing pointers shows that the running item itself moved from row 1 to row 0, and was not
    // replaced by a new one.
    QCOMPARE(manager->model()->item(0), running);
    QVERIFY(QFile::exists(m_folder->filePath(QStringLiteral("done.txt"))));
    QVERIFY(manager->findChild<QFrame *>(QStringLiteral("overlayFrame"))->isHidden());
}

void tst_DownloadManager::rightSoftKeyClosesTheMenuThenTheScreen_data()
{
    QTest::addColumn<QString>("touchType");
    QTest::newRow("non touch") << "Non touch";
    // Back on a touch phone closes the screen, never the app under it.
    QTest::newRow("touch and type") << "Touch and Type";
}

// The same right soft key does two things: with the menu open it closes the menu, and with the
// menu closed it closes the screen. releaseKey is expected to return true for as long as the
// manager handles the keys.
void tst_DownloadManager::rightSoftKeyClosesTheMenuThenTheScreen()
{
    QFETCH(QString, touchType);
    m_screen.reset(new PhoneScreenFixture(QStringLiteral("240x320"), touchType));
    DownloadManager *manager = createManager();
    manager->showDownloadManager();
    QVERIFY(manager->isVisible());
    QFrame *overlay = manager->findChild<QFrame *>(QStringLiteral("overlayFrame"));

    QVERIFY(m_screen->releaseKey(PhoneKeyLeftSoft));
    QVERIFY(overlay->isVisible());
    QVERIFY(m_screen->releaseKey(PhoneKeyRightSoft));
    QVERIFY(!overlay->isVisible());
    QVERIFY(manager->isVisible());
    // With the menu closed and no rows in the list, the select key is still taken by the screen
    // and must not close it, as the right soft key after it has to do that.
    QVERIFY(m_screen->releaseKey(PhoneKeySelect));
    QVERIFY(m_screen->releaseKey(PhoneKeyRightSoft));
    QVERIFY(manager->isHidden());
    // init removed the whole group, so finding the policy here shows that it is saved even when
    // nothing was downloaded.
    QVERIFY(QSettings().contains(QStringLiteral("downloadmanager/removeDownloadsPolicy")));
    // Hidden, it lets the phone keys pass to the page again.
    QVERIFY(!m_screen->releaseKey(PhoneKeyRightSoft));
}

// Showing the shared instance makes the current view its parent, so deleting the view deletes it
// too. instance must notice this and build a new one instead of returning the dead pointer.
void tst_DownloadManager::instanceIsRecreatedAfterItsViewDies()
{
    DownloadManager *first = DownloadManager::instance();
    QCOMPARE(DownloadManager::instance(), first);
    first->showDownloadManager();
    QCOMPARE(first->parentWidget(), m_screen->view());
    m_screen->deleteView();
    DownloadManager *second = DownloadManager::instance();
    // The new object may get the address of the old one, so the two pointers are not compared.
    QVERIFY(second);
    QVERIFY(second->isHidden());
    // This one was not shown on a view, so no view will delete it and the test does so itself.
    delete second;
}

// The tests build real widgets, so they need the full GUI application object that this macro
// creates.
QTEST_MAIN(tst_DownloadManager)
#include "tst_downloadmanager.moc"
