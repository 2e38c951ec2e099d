#include "PnpEntitySource.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class tst_PnpEntitySource : public QObject
{
    Q_OBJECT

private slots:
    void readsUsbSerialPortsFromSysfs();
    void readsListFile();

private:
    static void writeFile(const QString &path, const QByteArray &content);
};

void tst_PnpEntitySource::writeFile(const QString &path, const QByteArray &content)
{
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

void tst_PnpEntitySource::readsUsbSerialPortsFromSysfs()
{
    // The shapes of sysfs: an ACM port hangs off its USB interface, a
    // usb-serial port one level further down; other ttys have no USB device.
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString phone = root.filePath("devices/usb1/1-1");
    writeFile(phone + "/idVendor", "1a2b\n");
    writeFile(phone + "/idProduct", "0c3d\n");
    writeFile(phone + "/manufacturer", "Orvel\n");
    writeFile(phone + "/serial", "0042\n");
    QVERIFY(QDir().mkpath(phone + "/1-1:1.0"));
    const QString adapter = root.filePath("devices/usb1/1-2");
    writeFile(adapter + "/idVendor", "0403\n");
    writeFile(adapter + "/idProduct", "6001\n");
    QVERIFY(QDir().mkpath(adapter + "/1-2:1.0/ttyUSB0"));
    QVERIFY(QDir().mkpath(root.filePath("devices/platform/serial8250")));

    const QString ttyClass = root.filePath("class/tty");
    for (const char *port : {"ttyACM0", "ttyUSB0", "ttyS0"})
        QVERIFY(QDir().mkpath(ttyClass + '/' + port));
    QVERIFY(QFile::link(phone + "/1-1:1.0", ttyClass + "/ttyACM0/device"));
    QVERIFY(QFile::link(adapter + "/1-2:1.0/ttyUSB0", ttyClass + "/ttyUSB0/device"));
    QVERIFY(QFile::link(root.filePath("devices/platform/serial8250"), ttyClass + "/ttyS0/device"));

    const std::vector<Cobblet::PnpEntity> entities = Cobblet::PnpEntitySource::readSysfs(ttyClass.toStdString());
    QCOMPARE(entities.size(), std::size_t(2));
    QCOMPARE(entities[0].name, std::string("Orvel USB Serial Port (ttyACM0)"));
    QCOMPARE(entities[0].pnpDeviceId, std::string("USB\\VID_1A2B&PID_0C3D\\0042"));
    QCOMPARE(entities[1].name, std::string("USB Serial Port (ttyUSB0)"));
    QCOMPARE(entities[1].pnpDeviceId, std::string("USB\\VID_0403&PID_6001\\ttyUSB0"));
}

void tst_PnpEntitySource::readsListFile()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    writeFile(folder.filePath("entities"), "Orvel USB Serial Port (COM3)\tUSB\\VID_1\r\n\nNo ID\n");

    const std::vector<Cobblet::PnpEntity> entities =
        Cobblet::PnpEntitySource::readListFile(folder.filePath("entities").toStdString());
    QCOMPARE(entities.size(), std::size_t(2));
    QCOMPARE(entities[0].name, std::string("Orvel USB Serial Port (COM3)"));
    QCOMPARE(entities[0].pnpDeviceId, std::string("USB\\VID_1"));
    QCOMPARE(entities[1].name, std::string("No ID"));
    QCOMPARE(entities[1].pnpDeviceId, std::string());
    QVERIFY(Cobblet::PnpEntitySource::readListFile(folder.filePath("missing").toStdString()).empty());
}

QTEST_APPLESS_MAIN(tst_PnpEntitySource)
#include "tst_pnpentitysource.moc"
