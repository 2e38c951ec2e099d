/*
 * Checks the opt-in for remote debugging from three sides: the settings widget, the stored choice
 * and the environment variable that overrides it. The tests work the widget as a user would, then
 * ask RemoteDebugAccess which address results, a null address meaning that remote debugging is
 * off. Stored choice and environment outlast a test, so init resets both first. The data-driven
 * test covers which address texts are accepted.
 */
#include "engine/debugger/RemoteDebugAccess.h"
#include "workbench/RemoteDebugSettings.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

// The settings window's switch for debugging from another machine: what it
// stores, what it says, and which address the program then listens at.
class tst_RemoteDebugSettings : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void offUnlessChosen();
    void choiceIsStoredAndSaysWhatItOpens();
    void environmentWins();
    void usableAddresses_data();
    void usableAddresses();
};

void tst_RemoteDebugSettings::init()
{
    // A test that fails halfway returns before its own clean-up, so the variable is dropped here
    // rather than trusting environmentWins to have done it.
    qunsetenv(RemoteDebugAccess::EnvironmentName);
    QVERIFY(RemoteDebugAccess::storeChoice({false, QString()}));
}

void tst_RemoteDebugSettings::offUnlessChosen()
{
    RemoteDebugSettings settings;
    QVERIFY(!settings.enableBox()->isChecked());
    QVERIFY(!settings.addressEdit()->isEnabled());
    QVERIFY(settings.noteLabel()->text().contains(QLatin1String("this computer only")));
    QVERIFY(RemoteDebugAccess::configuredAddress().isNull());
}

void tst_RemoteDebugSettings::choiceIsStoredAndSaysWhatItOpens()
{
    {
        // The inner scope destroys this window, so the second one can know the choice only from
        // the store.
        RemoteDebugSettings settings;
        settings.enableBox()->click();
        QVERIFY(settings.addressEdit()->isEnabled());
        QVERIFY(settings.noteLabel()->text().startsWith(QLatin1String("Enter an IP address")));
        QTest::keyClicks(settings.addressEdit(), QStringLiteral("192.0.2.7"));
        QTest::keyClick(settings.addressEdit(), Qt::Key_Return);
        QVERIFY2(settings.noteLabel()->text().contains(QLatin1String("can run script in your web app")),
                 qPrintable(settings.noteLabel()->text()));
    }
    QCOMPARE(RemoteDebugAccess::configuredAddress(), QHostAddress(QStringLiteral("192.0.2.7")));

    // The window shows the choice again, and takes it back.
    RemoteDebugSettings again;
    QVERIFY(again.enableBox()->isChecked());
    QCOMPARE(again.addressEdit()->text(), QStringLiteral("192.0.2.7"));
    again.enableBox()->click();
    QVERIFY(RemoteDebugAccess::configuredAddress().isNull());
    // Switching off clears the flag but keeps the address, so the user need not type it again.
    QCOMPARE(RemoteDebugAccess::storedChoice().address, QStringLiteral("192.0.2.7"));
}

void tst_RemoteDebugSettings::environmentWins()
{
    // The stored address is usable and differs from the environment's, so the results below show
    // which one won.
    QVERIFY(RemoteDebugAccess::storeChoice({true, QStringLiteral("192.0.2.7")}));
    qputenv(RemoteDebugAccess::EnvironmentName, "198.51.100.9");
    RemoteDebugSettings settings;
    QVERIFY(settings.enableBox()->isChecked());
    QVERIFY(!settings.enableBox()->isEnabled());
    QCOMPARE(settings.addressEdit()->text(), QStringLiteral("198.51.100.9"));
    QVERIFY(settings.noteLabel()->text().contains(QLatin1String(RemoteDebugAccess::EnvironmentName)));
    QCOMPARE(RemoteDebugAccess::configuredAddress(), QHostAddress(QStringLiteral("198.51.100.9")));

    // An address that cannot be used leaves the opt-in off.
    qputenv(RemoteDebugAccess::EnvironmentName, "0.0.0.0");
    QVERIFY(RemoteDebugAccess::configuredAddress().isNull());
    qunsetenv(RemoteDebugAccess::EnvironmentName);
}

void tst_RemoteDebugSettings::usableAddresses_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("usable");
    QTest::newRow("IPv4") << "192.0.2.7" << true;
    QTest::newRow("IPv4 with spaces") << " 192.0.2.7 " << true;
    QTest::newRow("IPv6") << "2001:db8::7" << true;
    QTest::newRow("another local host address") << "127.0.0.2" << true;
    QTest::newRow("the local host") << "127.0.0.1" << false;
    QTest::newRow("the local host over IPv6") << "::1" << false;
    QTest::newRow("every interface") << "0.0.0.0" << false;
    QTest::newRow("every IPv6 interface") << "::" << false;
    QTest::newRow("broadcast") << "255.255.255.255" << false;
    QTest::newRow("multicast") << "224.0.0.1" << false;
    QTest::newRow("host name") << "build-box.example" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("with port") << "192.0.2.7:6847" << false;
}

void tst_RemoteDebugSettings::usableAddresses()
{
    QFETCH(QString, text);
    QFETCH(bool, usable);
    // A null address is the refusal, so its negation is compared with the expected flag.
    QCOMPARE(!RemoteDebugAccess::usableAddress(text).isNull(), usable);
}

QTEST_MAIN(tst_RemoteDebugSettings)
#include "tst_remotedebugsettings.moc"
