/*
 * Checks how serial ports are turned into name and device-ID pairs, both from a sysfs tree and
 * from a plain list file. Each test builds its input in a temporary folder and passes that path to
 * the reader, so the machine's own ports play no part. The sysfs tests imitate the links from a
 * tty to its USB device, while the list tests cover parsing and inputs that must yield nothing.
 * One test also goes through listSerialPortDevices(), which is steered to the prepared list by an
 * environment variable.
 */
#include "installer/PnpEntitySource.h"
#include "installer/SerialPortDevices.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

class tst_PnpEntitySource : public QObject
{
    Q_OBJECT

private slots:
    void readsUsbSerialPortsFromSysfs();
    void readsListFile();
    // Qt Test calls the slot ending in _data first, then runs the slot of the same name once for
    // each row. The two names must stay in step, or the rows are not found.
    void unreadableListListsNothing_data();
    void unreadableListListsNothing();
    void unreadableSysfsAttributeIsSkipped();

private:
    static void writeFile(const QString &path, const QByteArray &content);
};

// Creates the missing parent folders, so a test can name a deep path at once. A failing QVERIFY
// here records the failure but returns only from this helper; the calling test runs on.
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
    // The serial number becomes the last part of the device ID. The adapter below gets no such
    // file, so its ID must end in the port name ttyUSB0 instead.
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
    // The device link is the way from a port to its USB data. From 1-1:1.0 the folder with
    // idVendor is one level up; from 1-2:1.0/ttyUSB0 it is two levels up, so the search must climb
    // more than one parent.
    QVERIFY(QFile::link(phone + "/1-1:1.0", ttyClass + "/ttyACM0/device"));
    QVERIFY(QFile::link(adapter + "/1-2:1.0/ttyUSB0", ttyClass + "/ttyUSB0/device"));
    QVERIFY(QFile::link(root.filePath("devices/platform/serial8250"), ttyClass + "/ttyS0/device"));

    const std::vector<Cobblet::PnpEntity> entities = Cobblet::PnpEntitySource::readSysfs(ttyClass.toStdString());
    // Three ports went in and two come out: no idVendor lies above the folder that ttyS0 links to.
    QCOMPARE(entities.size(), std::size_t(2));
    QCOMPARE(entities[0].name, std::string("Orvel USB Serial Port (ttyACM0)"));
    // The hexadecimal IDs are expected in upper case and without the line end of the sysfs files:
    // "1a2b\n" becomes 1A2B.
    QCOMPARE(entities[0].pnpDeviceId, std::string("USB\\VID_1A2B&PID_0C3D\\0042"));
    QCOMPARE(entities[1].name, std::string("USB Serial Port (ttyUSB0)"));
    QCOMPARE(entities[1].pnpDeviceId, std::string("USB\\VID_0403&PID_6001\\ttyUSB0"));
}

void tst_PnpEntitySource::readsListFile()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // One text covers several rules: a tab parts name from ID, the carriage return is not kept in
    // the ID, the blank line gives no entry, and a line without a tab is a name with an empty ID.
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

void tst_PnpEntitySource::unreadableListListsNothing_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("FIFO") << QStringLiteral("fifo");
    QTest::newRow("link to /dev/zero") << QStringLiteral("device");
    QTest::newRow("folder") << QStringLiteral("folder");
    // The row's file is 39 bytes repeated 30000 times, which is 1170000 bytes and so above 1 MiB
    // (1048576). Its lines are well formed, so only the size can explain an empty result.
    QTest::newRow("over 1 MiB") << QStringLiteral("large");
}

void tst_PnpEntitySource::unreadableListListsNothing()
{
    // A list that is no regular file, or too large to be one, must neither
    // block nor grow without bound: the listing then finds no devices.
    QFETCH(QString, kind);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath("entities");
    if (kind == QLatin1String("fifo"))
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    else if (kind == QLatin1String("device"))
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
    else if (kind == QLatin1String("folder"))
        QVERIFY(QDir().mkdir(path));
    else
        writeFile(path, QByteArray("Orvel USB Serial Port (COM3)\tUSB\\VID_1\n").repeated(30000));

    QVERIFY(Cobblet::PnpEntitySource::readListFile(path.toStdString()).empty());

    // The same path is tried again through the public listing, which must report zero devices
    // rather than fail.
    const QByteArray previous = qgetenv("COBBLET_PNP_ENTITIES");
    qputenv("COBBLET_PNP_ENTITIES", QFile::encodeName(path));
    char buffers[Cobblet::deviceSlotCount][Cobblet::deviceSlotSize] = {};
    // Starting at -1 shows that the call itself wrote the zero.
    int counter = -1;
    Cobblet::listSerialPortDevices(buffers, &counter);
    // This comes before the checks because a failing QCOMPARE leaves the function at once, and the
    // variable would then still name a path in a deleted folder.
    qputenv("COBBLET_PNP_ENTITIES", previous);
    QCOMPARE(counter, 0);
    for (const char *slot : buffers)
        QCOMPARE(slot[0], '\0');
}

void tst_PnpEntitySource::unreadableSysfsAttributeIsSkipped()
{
    // A FIFO where the maker's name should be: the port is still listed,
    // without a name, and nothing waits for a writer.
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString phone = root.filePath("devices/usb1/1-1");
    writeFile(phone + "/idVendor", "1a2b\n");
    writeFile(phone + "/idProduct", "0c3d\n");
    QCOMPARE(::mkfifo(QFile::encodeName(phone + "/manufacturer").constData(), 0600), 0);
    // Reading /dev/zero never reaches an end, so the serial number has to be given up. The ID then
    // ends in the port name, as it does when the file is absent.
    QVERIFY(QFile::link(QStringLiteral("/dev/zero"), phone + "/serial"));
    QVERIFY(QDir().mkpath(phone + "/1-1:1.0"));
    const QString ttyClass = root.filePath("class/tty");
    QVERIFY(QDir().mkpath(ttyClass + "/ttyACM0"));
    QVERIFY(QFile::link(phone + "/1-1:1.0", ttyClass + "/ttyACM0/device"));

    const std::vector<Cobblet::PnpEntity> entities = Cobblet::PnpEntitySource::readSysfs(ttyClass.toStdString());
    QCOMPARE(entities.size(), std::size_t(1));
    QCOMPARE(entities[0].name, std::string("USB Serial Port (ttyACM0)"));
    QCOMPARE(entities[0].pnpDeviceId, std::string("USB\\VID_1A2B&PID_0C3D\\ttyACM0"));
}

QTEST_APPLESS_MAIN(tst_PnpEntitySource)
#include "tst_pnpentitysource.moc"
