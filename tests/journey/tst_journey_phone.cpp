/*
 * Plays the user of the simulated phone: opens a test app, presses elements of its page and keys
 * of the phone, and compares what follows. Most results are read from the page's title, which
 * changes with the answer or the page ("confirm:true", "alerted", "page2"), so an answer is
 * checked as the page receives it. A box in the phone is answered by a function given to
 * whenBoxShows() before the click that raises it. Dialogs outside the phone go into a separate
 * list, which shows whether a question appeared on the desktop instead.
 */
#include "HttpFixture.h"
#include "JourneyFixture.h"
#include "PhoneJourney.h"

#include "device/DeviceSkin.h"
#include "device/PhoneChrome.h"
#include "device/PhoneUi.h"
#include "device/TorvalineDeviceUi.h"
#include "runtime/BrinWidgetManager.h"
#include "views/TorvalineMessageBox.h"
#include "workbench/TorvalineControlPanel.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QWebView>
#include <QtTest>

using namespace PhoneJourney;

// One phone, as a web developer meets it: the first device of every kind of
// app and every device the settings form offers has its skin and forms,
// questions and the text window live inside the phone and answer its keys,
// links between the app's pages work, and downloads go as the phone.
class tst_JourneyPhone : public QObject
{
    Q_OBJECT

private slots:
    void questionsShowInThePhone_data();
    void questionsShowInThePhone();
    void backDuringAQuestionCancelsIt();
    void linksBetweenPagesAndBack();
    void deviceFormTellsThePhonesDevice();
    void downloadsGoAsThePhone();

private:
    QString skinName(const JourneyFixture &program) const;
    QString pageTitle(const JourneyFixture &program) const;
};

// Only the file name counts, so the tests do not depend on the folder the skins lie in.
QString tst_JourneyPhone::skinName(const JourneyFixture &program) const
{
    return QFileInfo(program.panel()->phoneChrome()->skinFile()).fileName();
}

// Inside the class this member is found before a free function of the same name.
QString tst_JourneyPhone::pageTitle(const JourneyFixture &program) const
{
    return program.evaluate(QStringLiteral("document.title")).toString();
}

void tst_JourneyPhone::questionsShowInThePhone_data()
{
    // False opens the app by its config.xml in the running program; true passes config.xml and the
    // page's address at the start.
    QTest::addColumn<bool>("fromUrl");
    QTest::addColumn<QString>("skin");

    QTest::newRow("local platform app") << false << "vesk_240x320_tt.skin";
    QTest::newRow("platform app from a URL") << true << "vesk_240x320_tt.skin";
}

void tst_JourneyPhone::questionsShowInThePhone()
{
    QFETCH(bool, fromUrl);
    QTemporaryDir folder;
    const QString config = writeApp(folder.filePath(QStringLiteral("app")), true);
    HttpFixture server;
    QVERIFY(server.listen());
    QFile index(folder.filePath(QStringLiteral("app/index.html")));
    // The server answers with the very bytes of the app's own index.html, so both rows ask the
    // same questions of the same page.
    QVERIFY(index.open(QIODevice::ReadOnly));
    server.setResponse("/index.html", index.readAll());

    JourneyFixture program;
    if (fromUrl) {
        // Both arguments go in at the start, so this row needs no openApp(); the first page waited
        // for is already the app's.
        QVERIFY(program.start({QStringLiteral("-f"), config, QStringLiteral("-url"),
                               server.url(QStringLiteral("/index.html")).toString()}));
        QVERIFY(program.waitForPage());
    } else {
        QVERIFY(program.start());
        QVERIFY(program.waitForPage());
        QVERIFY(program.openApp(config));
    }
    // The first device is a touch-and-type phone with its own skin.
    QTEST(skinName(program), "skin");

    QString title;
    QString text;
    // Set up before the click: confirm() holds the page's script until it is answered, so an
    // answer prepared after the click could come too late. The function copies title and text
    // while the box is still there, and the checks follow once it is closed.
    whenBoxShows(program, [&](TorvalineMessageBox *box) {
        title = boxTitle(box);
        text = boxText(box);
        clickBoxButton(box, "m_pushButtonLeft");
    });
    QVERIFY(program.clickPage(elementCentre(program, QStringLiteral("confirm"))));
    // The left button has to reach the script as true.
    QTRY_COMPARE(pageTitle(program), QStringLiteral("confirm:true"));
    QCOMPARE(title, QStringLiteral("confirm"));
    QVERIFY2(text.contains(QStringLiteral("Sure?")), qPrintable(text));

    // An alert has a single answer, given by the centre button. The title is overwritten here, so
    // the comparison below sees the second box.
    whenBoxShows(program, [&](TorvalineMessageBox *box) {
        title = boxTitle(box);
        clickBoxButton(box, "m_pushButtonCenter");
    });
    QVERIFY(program.clickPage(elementCentre(program, QStringLiteral("alert"))));
    QTRY_COMPARE(pageTitle(program), QStringLiteral("alerted"));
    QCOMPARE(title, QStringLiteral("alert"));
    // Nothing was asked on the desktop.
    for (const DialogRequest &request : program.dialogs().requests())
        qWarning() << "desktop dialog" << request.title << request.text;
    QVERIFY(program.dialogs().requests().isEmpty());
}

// Presses the phone's key while the box is up and leaves the box's own buttons alone. The page
// must get false, the box must go, and the same key press must not also close the app or leave its
// page.
void tst_JourneyPhone::backDuringAQuestionCancelsIt()
{
    QTemporaryDir folder;
    JourneyFixture program;
    QVERIFY(program.start());
    QVERIFY(program.waitForPage());
    QVERIFY(program.openApp(writeApp(folder.filePath(QStringLiteral("app")), true)));

    whenBoxShows(program, [&](TorvalineMessageBox *) { program.clickKey(QStringLiteral("RightSoft")); });
    QVERIFY(program.clickPage(elementCentre(program, QStringLiteral("confirm"))));
    QTRY_COMPARE(pageTitle(program), QStringLiteral("confirm:false"));
    QVERIFY(!shownBox(program));
    // The app stays: back answered the question, not the phone.
    QVERIFY(!BrinWidgetManager::instance()->isDefaultPageOpened());
    QVERIFY(program.evaluate(QStringLiteral("location.href")).toString().endsWith(QStringLiteral("index.html")));
}

void tst_JourneyPhone::linksBetweenPagesAndBack()
{
    QTemporaryDir folder;
    JourneyFixture program;
    QVERIFY(program.start());
    QVERIFY(program.waitForPage());
    QVERIFY(program.openApp(writeApp(folder.filePath(QStringLiteral("app")), true)));
    // Kept to show that following the link does not swap the view.
    QWebView *appView = program.pageView();

    program.markPage();
    QVERIFY(activateElement(program, QStringLiteral("link")));
    QVERIFY(program.waitForPage());
    QCOMPARE(pageTitle(program), QStringLiteral("page2"));
    // The app's own page opens in the app's view, not in the browser view.
    QCOMPARE(program.pageView(), appView);

    // A new mark for the way back; the one above was used up by page2.
    program.markPage();
    QVERIFY(program.clickKey(QStringLiteral("RightSoft")));
    QVERIFY(program.waitForPage());
    QCOMPARE(pageTitle(program), QStringLiteral("index"));
    QVERIFY(!BrinWidgetManager::instance()->isDefaultPageOpened());

    // On the first page back closes the app, as before.
    QVERIFY(program.clickKey(QStringLiteral("RightSoft")));
    QTRY_VERIFY(BrinWidgetManager::instance()->isDefaultPageOpened());
}

void tst_JourneyPhone::deviceFormTellsThePhonesDevice()
{
    QTemporaryDir folder;
    JourneyFixture program;
    QVERIFY(program.start());
    QVERIFY(program.waitForPage());
    QVERIFY(program.openApp(writeApp(folder.filePath(QStringLiteral("app")), true)));
    // The values are read through this pointer at each comparison, so they follow every change of
    // device.
    const BrinWidgetManager *app = BrinWidgetManager::instance();

    // A missing form gives false before a field of it is touched, so the test fails instead of
    // crashing. The form is compared with what the manager says of the running phone, not with the
    // values the test has chosen.
    const auto formShowsThePhone = [&](TorvalineDeviceUi *form) {
        return form && form->label_DeviceOSType->text() == app->platform()
            && form->settings_brinversion_combox->currentText() == app->brinVersion()
            && form->m_deviceCombo->currentText() == app->touchType()
            && form->settings_resolution_combo->currentText() == app->resolution();
    };
    // Before a change is made, the form has to match the device the phone started with.
    QVERIFY(formShowsThePhone(openDeviceForm(program)));
    QCOMPARE(app->touchType(), QStringLiteral("Touch and Type"));
    QCOMPARE(app->resolution(), QStringLiteral("240x320"));

    struct Device
    {
        QString type;
        QString resolution;
        QString skin;
        // Decides two things: whether the view's class name must contain "NonTouch", and whether
        // typing ends with a key or a button.
        bool nonTouch;
    };
    // Each device differs from the one before in type, resolution or both, so each apply is a real
    // change; the last returns to the first device. 240x320 occurs with two types and two skins,
    // so the resolution alone does not settle the skin.
    const QList<Device> devices = {
        {QStringLiteral("Non touch"), QStringLiteral("240x320"), QStringLiteral("vesk_240x320_nt.skin"), true},
        {QStringLiteral("Full Touch"), QStringLiteral("240x400"), QStringLiteral("vesk_240x400_ft.skin"), false},
        {QStringLiteral("Non touch"), QStringLiteral("320x240"), QStringLiteral("vesk_320x240_nt.skin"), true},
        {QStringLiteral("Touch and Type"), QStringLiteral("240x320"), QStringLiteral("vesk_240x320_tt.skin"), false},
    };
    for (const Device &device : devices) {
        // Names the device in failure messages, as the loop has no data rows to do it.
        const QByteArray step = (device.type + QLatin1Char(' ') + device.resolution).toUtf8();
        TorvalineDeviceUi *form = openDeviceForm(program);
        QVERIFY2(form, step);
        form->m_deviceCombo->setCurrentText(device.type);
        form->settings_resolution_combo->setCurrentText(device.resolution);
        // Setting a text that a fixed list does not offer leaves the choice as it was. This check
        // catches that before the form is applied.
        QCOMPARE(form->settings_resolution_combo->currentText(), device.resolution);
        // The answer to the reopen question and the mark both have to be in place before the click
        // on apply, which sets off the question and the new page.
        program.dialogs().pushButton(QMessageBox::Ok);
        program.markPage();
        form->settings_apply_btn->click();
        QVERIFY2(program.waitForPage(), step);

        QCOMPARE(skinName(program), device.skin);
        QCOMPARE(QByteArray(program.pageView()->metaObject()->className()).contains("NonTouch"), device.nonTouch);
        // The form is opened anew, to see that it tells the new device and not just what was
        // entered before.
        QVERIFY2(formShowsThePhone(openDeviceForm(program)), step);

        // A text field opens the text window, and what is typed there reaches the field.
        QVERIFY2(activateElement(program, QStringLiteral("field")), step);
        QTRY_VERIFY2(shownTextLine(program), step);
        // Fetched only after the wait, as the text line exists for the user once the window is
        // shown.
        QLineEdit *line = shownTextLine(program);
        QTest::keyClicks(line, QStringLiteral("typed"));
        // Without a touch screen the phone's Ok key confirms the text; the other types have a
        // button in the text window, looked up beside the line.
        if (device.nonTouch) {
            QVERIFY(program.clickKey(QStringLiteral("Ok")));
        } else {
            auto *ok = line->parentWidget()->findChild<QPushButton *>(QStringLiteral("pushButton_Ok"));
            QVERIFY2(ok, step);
            QTest::mouseClick(ok, Qt::LeftButton);
        }
        // The text has to reach the page's own field, which can happen some time after the window
        // is confirmed.
        QTRY_COMPARE(program.evaluate(QStringLiteral("document.getElementById('field').value")).toString(),
                     QStringLiteral("typed"));
    }
    // Only the question to reopen the app was asked on the desktop.
    for (const DialogRequest &request : program.dialogs().requests())
        QCOMPARE(request.title, QStringLiteral("Confirmation"));
}

void tst_JourneyPhone::downloadsGoAsThePhone()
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
    // Asked of the page before the download, as the value both requests are compared with.
    const QByteArray agent = program.evaluate(QStringLiteral("navigator.userAgent")).toString().toUtf8();

    QString title;
    // The left button accepts the download. Its title is checked after the requests, and would
    // still be empty if no box had come up.
    whenBoxShows(program, [&](TorvalineMessageBox *box) {
        title = boxTitle(box);
        clickBoxButton(box, "m_pushButtonLeft");
    });
    QVERIFY(activateElement(program, QStringLiteral("download")));
    // One accepted download makes two requests: a HEAD, then the GET that fetches the file.
    QTRY_COMPARE(server.requestsFor("/file.bin").size(), 2);
    QCOMPARE(title, QStringLiteral("Download"));

    const QList<HttpFixtureRequest> requests = server.requestsFor("/file.bin");
    QCOMPARE(requests.at(0).method, QByteArray("HEAD"));
    QCOMPARE(requests.at(1).method, QByteArray("GET"));
    // Both requests have to look like the phone's: the page's own user agent, and the width 240 of
    // the first device's 240x320. For the last header only its presence is checked, not its value.
    for (const HttpFixtureRequest &request : requests) {
        QCOMPARE(request.header("User-Agent"), agent);
        QCOMPARE(request.header("Simulator-InnerWidth"), QByteArray("240"));
        QVERIFY(request.hasHeader("X-Qalo-MNC"));
    }
}

JOURNEY_MAIN(tst_JourneyPhone)
#include "tst_journey_phone.moc"
