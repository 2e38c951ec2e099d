#include "tests/journey/JourneyFixture.h"
#include "tests/journey/PhoneJourney.h"

#include "device/TorvalineDeviceUi.h"
#include "runtime/BrinWidgetManager.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QWebView>
#include <QtTest>

using namespace PhoneJourney;

// The device form shows the phone's device after the first start and after
// each Apply; every device a platform app can have gets its skin and views,
// and its text window takes what is typed into a field.
class tst_JourneyDeviceForm : public QObject
{
    Q_OBJECT

private slots:
    void deviceFormTellsThePhonesDevice();
};

void tst_JourneyDeviceForm::deviceFormTellsThePhonesDevice()
{
    QTemporaryDir folder;
    JourneyFixture program;
    QVERIFY(program.start());
    QVERIFY(program.waitForPage());
    QVERIFY(program.openApp(writeApp(folder.filePath(QStringLiteral("app")), true)));
    const BrinWidgetManager *app = BrinWidgetManager::instance();

    const auto formShowsThePhone = [&](TorvalineDeviceUi *form) {
        return form && form->label_DeviceOSType->text() == app->platform()
            && form->settings_brinversion_combox->currentText() == app->brinVersion()
            && form->m_deviceCombo->currentText() == app->touchType()
            && form->settings_resolution_combo->currentText() == app->resolution();
    };
    QVERIFY(formShowsThePhone(openDeviceForm(program)));
    openDeviceForm(program)->close();
    QCOMPARE(app->touchType(), QStringLiteral("Touch and Type"));
    QCOMPARE(app->resolution(), QStringLiteral("240x320"));

    struct Device
    {
        QString type;
        QString resolution;
        QString skin;
        bool nonTouch;
        QString example;
    };
    const QList<Device> devices = {
        {QStringLiteral("Non touch"), QStringLiteral("240x320"), QStringLiteral("vesk_240x320_nt.skin"), true,
         QStringLiteral("Orvel R5-20")},
        {QStringLiteral("Full Touch"), QStringLiteral("240x400"), QStringLiteral("vesk_240x400_ft.skin"), false,
         QStringLiteral("Orvel R7-11")},
        {QStringLiteral("Non touch"), QStringLiteral("320x240"), QStringLiteral("vesk_320x240_nt.skin"), true,
         QStringLiteral("Orvel M2-40")},
        {QStringLiteral("Touch and Type"), QStringLiteral("240x320"), QStringLiteral("vesk_240x320_tt.skin"), false,
         QStringLiteral("Orvel R7-11")},
    };
    for (const Device &device : devices) {
        const QByteArray step = (device.type + QLatin1Char(' ') + device.resolution).toUtf8();
        TorvalineDeviceUi *form = openDeviceForm(program);
        QVERIFY2(form, step);
        form->m_deviceCombo->setCurrentText(device.type);
        form->settings_resolution_combo->setCurrentText(device.resolution);
        QCOMPARE(form->settings_resolution_combo->currentText(), device.resolution);
        program.dialogs().pushButton(QMessageBox::Ok);
        program.markPage();
        form->settings_apply_btn->click();
        QVERIFY2(program.waitForPage(), step);

        QCOMPARE(skinName(program), device.skin);
        QCOMPARE(QByteArray(program.pageView()->metaObject()->className()).contains("NonTouch"), device.nonTouch);
        QVERIFY2(formShowsThePhone(openDeviceForm(program)), step);
        // The form names the model whose user agent the page sends.
        QVERIFY2(openDeviceForm(program)->settings_deviceslist_label->text().contains(device.example), step);
        QVERIFY2(program.evaluate(QStringLiteral("navigator.userAgent"))
                     .toString()
                     .contains(QString(device.example).remove(QLatin1Char(' '))),
                 step);
        // The form goes out of the way of the phone, as the user moves or closes it.
        openDeviceForm(program)->close();

        // A text field opens the text window, and what is typed there reaches the field.
        QVERIFY2(activateElement(program, QStringLiteral("field")), step);
        QTRY_VERIFY2(shownTextLine(program), step);
        QLineEdit *line = shownTextLine(program);
        QTest::keyClicks(line, QStringLiteral("typed"));
        if (device.nonTouch) {
            QVERIFY(program.clickKey(QStringLiteral("Ok")));
        } else {
            auto *ok = line->parentWidget()->findChild<QPushButton *>(QStringLiteral("pushButton_Ok"));
            QVERIFY2(ok, step);
            QTest::mouseClick(ok, Qt::LeftButton);
        }
        QTRY_COMPARE(program.evaluate(QStringLiteral("document.getElementById('field').value")).toString(),
                     QStringLiteral("typed"));

        // A tap, or OK on the cursor, on a link to another page of the app
        // opens it; back comes back.
        QVERIFY2(followElement(program, QStringLiteral("link")), step);
        QCOMPARE(pageTitle(program), QStringLiteral("page2"));
        QVERIFY2(goBack(program), step);
        QCOMPARE(pageTitle(program), QStringLiteral("index"));
    }
    // Only the open dialog and the question to reopen the app were desktop windows.
    for (const DialogRequest &request : program.dialogs().requests())
        QVERIFY2(request.title == QLatin1String("Open Web App") || request.title == QLatin1String("Confirmation"),
                 qPrintable(request.title));
}

JOURNEY_MAIN(tst_JourneyDeviceForm)
#include "tst_journey_deviceform.moc"
