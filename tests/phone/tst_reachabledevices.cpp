#include "core/DeviceProfile.h"
#include "core/ProfileHelpers.h"
#include "widgets/DeviceForms.h"
#include "widgets/ScriptedDialogs.h"
#include "core/StorageManager.h"
#include "core/TorvalineConfiguration.h"
#include "core/TorvalineDeviceEngine.h"
#include "core/WebAppManager.h"
#include "device/TorvalineDeviceUi.h"
#include "runtime/TorvalineWebPage.h"
#include "views/DownloadForms.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QRegularExpression>
#include <QWebFrame>
#include <QSet>
#include <QtTest>

#include <memory>

namespace {

// Every form the views, popups, text entry and download screen load.
const QStringList gForms = {"optionWindow.ui", "textAreaWindow.ui", "textFieldWindow.ui", "messageWindow.ui",
                            "downloads.ui", "downloaditem.ui", "torvalineUploadProgressBar.ui"};

// One device a web app can be given: the first one, or one the form offers.
struct Device
{
    QString platform;
    QString version;
    QString deviceType;
    QString resolution;
    // The model the device form names for it ("Matches e.g. ...").
    QString example;

    QString text() const { return QStringList{platform, version, deviceType, resolution}.join(QLatin1String(", ")); }
};

// The model in the form's device list: "Orvel R5-20" of "Matches e.g. Orvel R5-20&nbsp;<a ...".
QString formExample(const TorvalineDeviceUi &form)
{
    static const QRegularExpression example(QStringLiteral("^Matches e\\.g\\. (.*)&nbsp;"),
                                            QRegularExpression::InvertedGreedinessOption);
    return example.match(form.settings_deviceslist_label->text()).captured(1);
}

QStringList items(const QComboBox *combo)
{
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i)
        texts.append(combo->itemText(i));
    return texts;
}

} // namespace

// Walks every device that the shipped settings.xml lets an app reach, at its
// first start and through every choice of the device form, and checks that
// each has a skin of its kind, every per-device form, and a page that sends
// the user agent of the model the form names.
class tst_ReachableDevices : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void everyDeviceHasItsSkinFormsAndUserAgent_data();
    void everyDeviceHasItsSkinFormsAndUserAgent();

private:
    QList<Device> reachableDevices(WebAppManager &manager, TorvalineDeviceEngine &engine) const;
    void checkDevice(WebAppManager &manager, const Device &device) const;

    TorvalineConfiguration m_configuration;
};

void tst_ReachableDevices::initTestCase()
{
    QVERIFY(StorageManager::instance());
    initDownloadForms();
    m_configuration.setFileName(qEnvironmentVariable("KORDANE_SOURCE_DIR")
                                + QStringLiteral("/resources/files/settings.xml"));
    QVERIFY2(m_configuration.load(), qPrintable(m_configuration.errorText()));
}

void tst_ReachableDevices::everyDeviceHasItsSkinFormsAndUserAgent_data()
{
    QTest::addColumn<bool>("veskApp");
    QTest::addColumn<bool>("local");
    QTest::addColumn<QString>("runtimeVersion");

    QTest::newRow("local platform app") << true << true << "1.0";
    QTest::newRow("platform app from a URL") << true << false << "2.0";
    QTest::newRow("plain app") << false << false << "";
}

QList<Device> tst_ReachableDevices::reachableDevices(WebAppManager &manager, TorvalineDeviceEngine &engine) const
{
    QList<Device> devices;
    engine.prepareInitialSettings();
    TorvalineDeviceUi form;
    form.setDeviceProfiles(engine.deviceProfiles());
    devices.append(
        {manager.platform(), manager.brinVersion(), manager.touchType(), manager.resolution(), formExample(form)});

    for (const QString &platform : items(form.settings_platform_combo)) {
        form.settings_platform_combo->setCurrentText(platform);
        // The app may declare a version its platform does not list.
        const QStringList versions = m_configuration.versions(manager.widgetType(), platform) + QStringList{"9.9"};
        for (const QString &deviceType : items(form.m_deviceCombo)) {
            form.m_deviceCombo->setCurrentText(deviceType);
            form.loadSupportedVeskResolutions(QString());
            const QStringList resolutions = items(form.settings_resolution_combo);
            if (resolutions.isEmpty())
                qWarning() << "no resolution for" << platform << deviceType;
            for (const QString &resolution : resolutions) {
                form.settings_resolution_combo->setCurrentText(resolution);
                for (const QString &version : versions)
                    devices.append({platform, version, deviceType, resolution, formExample(form)});
            }
        }
    }
    return devices;
}

void tst_ReachableDevices::checkDevice(WebAppManager &manager, const Device &device) const
{
    const QByteArray what = device.text().toUtf8();
    const PhoneMode mode = phoneModeFromString(device.deviceType);
    QString skin = m_configuration.deviceSkinFile(manager.widgetType(), device.platform, device.version,
                                                  device.resolution, mode != NonTouch);
    skin.replace(QStringLiteral("$TORVALINEPATH"),
                 qEnvironmentVariable("KORDANE_SOURCE_DIR") + QStringLiteral("/resources/files"));
    QVERIFY2(QFileInfo::exists(skin), what);
    // The skin shows a phone of that resolution and kind: "vesk_240x320_tt".
    const QString name = QFileInfo(skin).completeBaseName();
    QVERIFY2(name.contains(device.resolution), what + " " + name.toUtf8());
    QVERIFY2(name.endsWith(QLatin1Char('_') + phoneModeFolder(mode).toLower()), what + " " + name.toUtf8());

    // The page sends the user agent of the model the form names.
    QVERIFY2(!device.example.isEmpty(), what);
    TorvalineWebPage page(mode, resolutionFromString(device.resolution));
    page.mainFrame()->setHtml(QStringLiteral("<html><body></body></html>"));
    const QString userAgent = page.mainFrame()->evaluateJavaScript(QStringLiteral("navigator.userAgent")).toString();
    QVERIFY2(userAgent.contains(QString(device.example).remove(QLatin1Char(' '))),
             what + " " + device.example.toUtf8() + " / " + userAgent.toUtf8());

    manager.setResolution(device.resolution);
    manager.setTouchType(device.deviceType);
    ScriptedDialogs dialogs;
    QWidget parent;
    for (const QString &form : gForms)
        QVERIFY2(loadDeviceForm(form, &parent), what + " " + form.toUtf8());
    QVERIFY2(dialogs.requests().isEmpty(), what);
}

void tst_ReachableDevices::everyDeviceHasItsSkinFormsAndUserAgent()
{
    QFETCH(bool, veskApp);
    QFETCH(bool, local);
    QFETCH(QString, runtimeVersion);
    StorageManager::instance()->clearDB();
    WebAppManager manager;
    manager.setWidgetType(QStringLiteral("Vesk Application"));
    manager.setManifestPath(QStringLiteral("/apps/reach/config.xml"));
    manager.setVeskApp(veskApp);
    manager.setLocalWebApp(local);
    manager.setRuntimeVersion(runtimeVersion);
    manager.setDefaultPageOpened(false);
    TorvalineDeviceEngine engine(&m_configuration);

    const QList<Device> devices = reachableDevices(manager, engine);
    QSet<QString> kinds;
    for (const Device &device : devices) {
        checkDevice(manager, device);
        if (QTest::currentTestFailed())
            return;
        kinds.insert(device.resolution + QLatin1Char(' ') + device.deviceType);
    }
    QStringList sorted = kinds.values();
    sorted.sort();
    qInfo().noquote() << QTest::currentDataTag() << "first device:" << devices.first().text() << "| reachable:"
                      << sorted.join(QLatin1String("; "));
}

QTEST_MAIN(tst_ReachableDevices)
#include "tst_reachabledevices.moc"
