/*
 * Checks how the configuration is read from XML and how its lookups answer. initTestCase() runs
 * first: it loads the fixture into m_configuration, which the lookup tests then only read, and
 * keeps the raw bytes in m_fixture, from which the tests of loading build copied, truncated and
 * oversized files in a temporary folder. Those tests load into an object of their own, so a failed
 * load cannot disturb the shared one. The last test runs the same kind of lookups over the
 * settings file in the resources folder and checks that its skins agree with its resolutions.
 */
#include "core/TorvalineConfiguration.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

#include <sys/stat.h>

namespace {

const QString gType = QStringLiteral("Vesk Application");

// Translates the platform name "First", as a loaded interface translation would.
class PlatformNameTranslator : public QTranslator
{
public:
    // A translator with no loaded data reports itself empty by default, and installTranslator()
    // returns false for an empty one, so without this the test would stop at its first check.
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        if (qstrcmp(context, "TorvalineConfiguration") == 0 && qstrcmp(sourceText, "First") == 0)
            return QStringLiteral("Erste");
        // A null string means no translation, so Qt goes on to the next translator and at last to
        // the source text; other texts stay as they are.
        return QString();
    }
};

} // namespace

class tst_TorvalineConfiguration : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void lookups();
    void userAgentOfTranslatedPlatform();
    void recordsHoldTheAttributes();
    void apiSupport_data();
    void apiSupport();
    void controlTabs_data();
    void controlTabs();
    void weblinks();
    void loadFailures_data();
    void loadFailures();
    void filesThatAreNotRead_data();
    void filesThatAreNotRead();
    void namelessPlatformFailsWithText();
    void shippedSettings();

private:
    QString writeFile(const QString &name, const QByteArray &content);

    QTemporaryDir m_dir;
    QByteArray m_fixture;
    TorvalineConfiguration m_configuration;
};

QString tst_TorvalineConfiguration::writeFile(const QString &name, const QByteArray &content)
{
    const QString path = m_dir.filePath(name);
    QFile file(path);
    // A short write counts as a failure too. QVERIFY returns without a value and so does not fit a
    // function that returns a path; qFatal ends the whole run instead.
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        qFatal("cannot write the fixture %s", qPrintable(path));
    // Leaving the function closes the file, so the content is written out before the caller loads
    // it.
    return path;
}

void tst_TorvalineConfiguration::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // The variable has to name the source tree; when it is unset the path starts at /tests, and
    // the open below is what tells.
    QFile fixture(qEnvironmentVariable("KORDANE_SOURCE_DIR") + QStringLiteral("/tests/core/data/configuration.xml"));
    QVERIFY(fixture.open(QIODevice::ReadOnly));
    m_fixture = fixture.readAll();
    m_configuration.setFileName(fixture.fileName());
    QVERIFY2(m_configuration.load(), qPrintable(m_configuration.errorText()));
    QVERIFY(m_configuration.errorText().isEmpty());
}

void tst_TorvalineConfiguration::lookups()
{
    // Repeated names are kept, in order. The record that widgetType() returns for this type holds
    // one platform, as recordsHoldTheAttributes() checks, so these three names are gathered from
    // beyond that record.
    QCOMPARE(m_configuration.platforms(gType), (QStringList{"First", "First", "Second"}));
    QCOMPARE(m_configuration.platforms(QStringLiteral("Other")), QStringList{"Lonely"});
    QVERIFY(m_configuration.platforms(QStringLiteral("vesk application")).isEmpty());

    // Same-named platforms answer from the first one.
    QCOMPARE(m_configuration.versions(gType, QStringLiteral("First")), (QStringList{"1.0", "2.0"}));
    // Lonely exists, but under the type Other: a platform is looked up within its type only.
    QVERIFY(m_configuration.versions(gType, QStringLiteral("Lonely")).isEmpty());
    QCOMPARE(m_configuration.resolutions(gType, QStringLiteral("First"), QStringLiteral("1.0")),
             (QStringList{"240x320", "320x240"}));
    // An unlisted version has no resolutions here, whereas deviceSkinFile() below falls back to
    // another version.
    QVERIFY(m_configuration.resolutions(gType, QStringLiteral("First"), QStringLiteral("3.0")).isEmpty());
    QCOMPARE(m_configuration.skinFile(gType, QStringLiteral("First"), QStringLiteral("1.0"), QStringLiteral("240x320")),
             QStringLiteral("$TORVALINEPATH/skins/s1/s1.skin"));
    QCOMPARE(m_configuration.skinFile(gType, QStringLiteral("First"), QStringLiteral("1.0"), QStringLiteral("320x240")),
             QStringLiteral("s2"));
    QCOMPARE(m_configuration.skinFile(gType, QStringLiteral("First"), QStringLiteral("1.0"), QStringLiteral("240x400")),
             QString());
    // A version the platform does not list answers for its first version.
    QCOMPARE(m_configuration.deviceSkinFile(gType, QStringLiteral("First"), QStringLiteral("3.0"),
                                            QStringLiteral("320x240"), false),
             QStringLiteral("s2"));
    QCOMPARE(m_configuration.userAgent(gType, QStringLiteral("First")), QStringLiteral("agent-first"));
    QCOMPARE(m_configuration.userAgent(gType, QStringLiteral("Second")), QStringLiteral("agent-second"));
    QCOMPARE(m_configuration.userAgent(gType, QStringLiteral("Lonely")), QString());
    QCOMPARE(m_configuration.userAgent(gType, QStringLiteral("first")), QString());
    QCOMPARE(m_configuration.displayName(QStringLiteral("First")), QStringLiteral("First"));
}

void tst_TorvalineConfiguration::userAgentOfTranslatedPlatform()
{
    PlatformNameTranslator translator;
    QVERIFY(QCoreApplication::installTranslator(&translator));
    TorvalineConfiguration configuration;
    configuration.setFileName(m_dir.filePath(QStringLiteral("translated.xml")));
    writeFile(QStringLiteral("translated.xml"), m_fixture);
    // The result is kept so that the translator can be taken out before a failed check returns.
    // The display name is asked for after that, so the translation has to be fetched during
    // load().
    const bool loaded = configuration.load();
    QCoreApplication::removeTranslator(&translator);
    QVERIFY2(loaded, qPrintable(configuration.errorText()));

    // The translation is for the user's eyes; the stored name still finds the agent.
    QCOMPARE(configuration.displayName(QStringLiteral("First")), QStringLiteral("Erste"));
    QCOMPARE(configuration.userAgent(gType, QStringLiteral("First")), QStringLiteral("agent-first"));
    QCOMPARE(configuration.userAgent(gType, QStringLiteral("Erste")), QString());
}

void tst_TorvalineConfiguration::recordsHoldTheAttributes()
{
    QVERIFY(!m_configuration.widgetType(QStringLiteral("Unknown")).has_value());
    const std::optional<WidgetTypeConfig> widget = m_configuration.widgetType(gType);
    QVERIFY(widget.has_value());
    QCOMPARE(widget->platforms.size(), 1);
    const RuntimeVersionConfig &version = widget->platforms.at(0).versions.at(0);
    QCOMPARE(version.apiFolderName, QStringLiteral("af"));
    QCOMPARE(version.dataFolderName, QStringLiteral("df"));
    QCOMPARE(version.launchUrl, QStringLiteral("http://launch"));
    QVERIFY2(!version.events, "only the exact text true is true");
    QVERIFY(version.bypassBrin);
    QVERIFY(!version.fileSystemService);
    // The size is checked first: a failed QCOMPARE returns, so at(1) is not reached on a shorter
    // list.
    QCOMPARE(version.scripts.size(), 2);
    QCOMPARE(version.scripts.at(1).path, QStringLiteral("/a.css"));
    QCOMPARE(version.scripts.at(1).type, QStringLiteral("css"));
    QCOMPARE(version.resolutions.size(), 2);
    const ResolutionOption &first = version.resolutions.at(0);
    QVERIFY(first.isTouchDevice);
    QVERIFY(!first.landscape);
    QVERIFY(first.portrait);
    QVERIFY(!first.homeScreen);
    QCOMPARE(first.devices, QStringLiteral("D1"));
    QCOMPARE(first.deviceUrl, QStringLiteral("u1"));
    QCOMPARE(first.touchDeviceUrl, QStringLiteral("t1"));
    const ResolutionOption &second = version.resolutions.at(1);
    QVERIFY(!second.isTouchDevice);
    QVERIFY(second.devices.isEmpty());
    // The second version does switch events on, which shows that the flag is read and not just
    // left false.
    QVERIFY(widget->platforms.at(0).versions.at(1).events);
}

void tst_TorvalineConfiguration::apiSupport_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("api");
    QTest::addColumn<bool>("supported");
    QTest::newRow("supported") << "1.0" << "geolocation" << true;
    QTest::newRow("name ignores case") << "1.0" << "GEOLOCATION" << true;
    // The version has to match exactly, trailing blank included, while the API name ignores case.
    QTest::newRow("version with a blank") << "1.0 " << "geolocation" << false;
    QTest::newRow("listed as unsupported") << "1.0" << "camera" << false;
    QTest::newRow("found in a later block of the version") << "1.0" << "contacts" << true;
    QTest::newRow("unknown version") << "2.0" << "geolocation" << false;
    QTest::newRow("empty name is skipped") << "1.0" << "" << false;
}

void tst_TorvalineConfiguration::apiSupport()
{
    QFETCH(QString, version);
    QFETCH(QString, api);
    QFETCH(bool, supported);
    QCOMPARE(m_configuration.isApiSupported(version, api), supported);
}

void tst_TorvalineConfiguration::controlTabs_data()
{
    QTest::addColumn<QString>("platform");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("tab");
    QTest::addColumn<bool>("disabled");
    QTest::newRow("first listed") << "First" << "1.0" << "deviceTab" << true;
    QTest::newRow("second listed") << "First" << "1.0" << "keyboardTab" << true;
    QTest::newRow("case matters") << "First" << "1.0" << "DeviceTab" << false;
    QTest::newRow("not listed") << "First" << "1.0" << "locationTab" << false;
    QTest::newRow("other version") << "First" << "2.0" << "deviceTab" << false;
    // An unknown platform, like an unlisted tab, counts as not disabled, so a failed lookup leaves
    // the tab usable.
    QTest::newRow("unknown platform") << "Nobody" << "1.0" << "deviceTab" << false;
}

void tst_TorvalineConfiguration::controlTabs()
{
    QFETCH(QString, platform);
    QFETCH(QString, version);
    QFETCH(QString, tab);
    QFETCH(bool, disabled);
    QCOMPARE(m_configuration.isControlTabDisabled(gType, platform, version, tab), disabled);
}

void tst_TorvalineConfiguration::weblinks()
{
    QCOMPARE(m_configuration.updateLink(QStringLiteral("linux")), QStringLiteral("http://u/linux2"));
    QCOMPARE(m_configuration.downloadPage(QStringLiteral("linux")), QStringLiteral("http://d/linux2"));
    QCOMPARE(m_configuration.updateLink(QStringLiteral("mac")), QStringLiteral("http://u/mac"));
    // The platform has an update link but no page; the answer is empty and not borrowed from
    // linux.
    QVERIFY(m_configuration.downloadPage(QStringLiteral("mac")).isEmpty());
}

void tst_TorvalineConfiguration::loadFailures_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("error");
    QTest::newRow("empty file") << QByteArray() << "Premature end of document.";
    // left() keeps the bytes before the marker, so this document stops before the option is
    // closed, and the next one stops before the camera entry.
    QTest::newRow("truncated inside a resolution")
        << m_fixture.left(m_fixture.indexOf("240x320</option>")) << "Premature end of document.";
    QTest::newRow("truncated inside plim")
        << m_fixture.left(m_fixture.indexOf("<api name=\"camera\"")) << "Premature end of document.";
    // The api element is still open when the end tag of platform comes, which is the mismatch the
    // parser reports.
    QTest::newRow("mismatched tag inside a platform")
        << QByteArray("<s><widget type='t'><platform name='p'><api label='1'></platform></widget></s>")
        << "Opening and ending tag mismatch.";
    QTest::newRow("garbage") << QByteArray("not xml at all") << "Start tag expected.";
}

void tst_TorvalineConfiguration::loadFailures()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, error);
    TorvalineConfiguration configuration;
    // The rows share one file name; opening with WriteOnly truncates it, so nothing of an earlier
    // row is left behind a shorter one.
    configuration.setFileName(writeFile(QStringLiteral("broken.xml"), content));
    QVERIFY(!configuration.load());
    QCOMPARE(configuration.errorText(), error);
}

// Only a regular file of a bounded size is read, and nothing in the file's
// place holds the load: a FIFO that no one writes fails at once.
void tst_TorvalineConfiguration::filesThatAreNotRead_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("error");

    const QString absent = m_dir.filePath(QStringLiteral("absent.xml"));
    QTest::newRow("missing") << absent << "Missing configuration file";
    QTest::newRow("folder") << m_dir.path() << "Open error: " + m_dir.path() + " is not a regular file.";
    const QString fifo = m_dir.filePath(QStringLiteral("fifo.xml"));
    // Mode 0600 lets the owner read the FIFO, so the refusal comes from the kind of file and not
    // from its permissions. mkfifo() fails on an existing path; the data function runs once, in a
    // fresh folder.
    QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
    QTest::newRow("FIFO") << fifo << "Open error: " + fifo + " is not a regular file.";
    QByteArray large = m_fixture;
    // The fixture alone is valid and blanks may follow the root element, so the size is the one
    // thing wrong: it passes the bound by the fixture's own length.
    large.append(QByteArray(TorvalineConfiguration::MaxFileBytes, ' '));
    const QString big = writeFile(QStringLiteral("large.xml"), large);
    QTest::newRow("larger than the bound") << big << "Open error: " + big + " is larger than 1.00MB.";
}

void tst_TorvalineConfiguration::filesThatAreNotRead()
{
    QFETCH(QString, path);
    QFETCH(QString, error);
    TorvalineConfiguration configuration;
    configuration.setFileName(path);
    QVERIFY(!configuration.load());
    QCOMPARE(configuration.errorText(), error);
    QVERIFY(!configuration.widgetType(gType).has_value());
}

void tst_TorvalineConfiguration::namelessPlatformFailsWithText()
{
    TorvalineConfiguration configuration;
    // The first platform is complete and the second has an empty name. One bad entry fails the
    // whole load, and the good platform read before it is not kept, as the last check shows.
    configuration.setFileName(writeFile(
        QStringLiteral("nameless.xml"),
        "<s><widget type='t'><platform name='good'><api label='1'/></platform>"
        "<platform name='' useragent='a'/></widget><weblinks/></s>"));
    QVERIFY(!configuration.load());
    QCOMPARE(configuration.errorText(), QStringLiteral("A platform has no name"));
    QVERIFY(!configuration.widgetType(QStringLiteral("t")).has_value());
}

void tst_TorvalineConfiguration::shippedSettings()
{
    TorvalineConfiguration configuration;
    configuration.setFileName(qEnvironmentVariable("KORDANE_SOURCE_DIR") + QStringLiteral("/resources/files/settings.xml"));
    QVERIFY2(configuration.load(), qPrintable(configuration.errorText()));

    const QStringList platforms = configuration.platforms(gType);
    QVERIFY(platforms.size() >= 2);
    const QStringList skins = {QStringLiteral("vesk_240x320_nt"), QStringLiteral("vesk_240x320_tt"),
                               QStringLiteral("vesk_240x400_ft"), QStringLiteral("vesk_320x240_nt")};
    for (const QString &platform : platforms) {
        QVERIFY2(!configuration.userAgent(gType, platform).isEmpty(), qPrintable(platform));
        const QStringList versions = configuration.versions(gType, platform);
        QVERIFY2(!versions.isEmpty(), qPrintable(platform));
        for (const QString &version : versions) {
            QVERIFY(configuration.isApiSupported(version, QStringLiteral("geolocation")));
            const QStringList resolutions = configuration.resolutions(gType, platform, version);
            // 240x320 stands twice because two phones have it; the list is not reduced to distinct
            // values, so an index here matches the same index in the two skin lists below.
            QCOMPARE(resolutions, (QStringList{"320x240", "240x320", "240x320", "240x400"}));
            // A resolution that a keypad and a touch phone share gives each its skin.
            const QStringList keypadSkins = {"vesk_320x240_nt", "vesk_240x320_nt", "vesk_240x320_nt", ""};
            // No touch phone has 320x240, so a touch request there gets the keypad skin. At
            // 240x400 it is the other way round, which the empty keypad entry marks.
            const QStringList touchSkins = {"vesk_320x240_nt", "vesk_240x320_tt", "vesk_240x320_tt", "vesk_240x400_ft"};
            for (int i = 0; i < resolutions.size(); ++i) {
                const QString resolution = resolutions.at(i);
                const QString skin = configuration.skinFile(gType, platform, version, resolution);
                // Field 2 between slashes is the skin's folder:
                // $TORVALINEPATH/skins/vesk_240x320_nt/vesk_240x320_nt.skin gives $TORVALINEPATH,
                // skins and then vesk_240x320_nt.
                const QString name = skin.section(QLatin1Char('/'), 2, 2);
                QVERIFY2(skins.contains(name) && name.contains(resolution), qPrintable(skin));
                QCOMPARE(skin, QStringLiteral("$TORVALINEPATH/skins/%1/%1.skin").arg(name));
                const QString touch = configuration.deviceSkinFile(gType, platform, version, resolution, true);
                QCOMPARE(touch.section(QLatin1Char('/'), 2, 2), touchSkins.at(i));
                const QString keypad = configuration.deviceSkinFile(gType, platform, version, resolution, false);
                // An empty entry means the keypad request has to give the same skin as skinFile().
                QCOMPARE(keypad.section(QLatin1Char('/'), 2, 2), keypadSkins.at(i).isEmpty() ? name : keypadSkins.at(i));
            }
        }
    }
    QVERIFY(!configuration.updateLink(QStringLiteral("linux")).isEmpty());
}

QTEST_GUILESS_MAIN(tst_TorvalineConfiguration)
#include "tst_torvalineconfiguration.moc"
