/*
 * Feeds small config.xml texts to WebAppConfigReader and compares what it hands back. Rows written
 * as XML bytes go into a new temporary folder, the reader gets the path, and the result is checked
 * against the row's expectations. Three readings are covered: the whole set of properties, the
 * scan for the platform feature, and the source of the content element. A row's damageLine is the
 * line on which an XML warning must appear, and it has to be announced before the reader runs. The
 * rows also fix how far a damaged, empty, cut or absent file still counts.
 */
#include "runtime/WebAppConfigReader.h"

#include "core/PlatformFeature.h"

#include <QTemporaryDir>
#include <QtTest>

using StringMap = QMap<QString, QString>;

namespace {

// The order is part of the test: a key's place here is the index at which the reader must put that
// text in properties.info. Moving a key makes the comparison fail although the reader is
// unchanged.
const char *const kKeys[] = {"name", "id", "version", "viewmodes", "icon", "content", "feature", "author",
                             "authoremail", "authorhref", "license", "description", "shortname", "height", "width"};

// The 15 info texts, empty but for the keys given.
QStringList info(const StringMap &values)
{
    QStringList list;
    // A key not in the map gives a null string, which compares equal to an empty one. A key
    // misspelt in a row is dropped here without notice, so its expected text turns into an empty
    // one.
    for (const char *key : kKeys)
        list.append(values.value(QLatin1String(key)));
    return list;
}

// The size is passed along with the pointer, so the copy does not rely on a terminating zero.
const QByteArray kFeature(gPlatformFeatureUri.data(), gPlatformFeatureUri.size());

} // namespace

class tst_WebAppConfigReader : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void readsProperties_data();
    void readsProperties();
    void missingFileGivesNoProperties();
    void scansPlatformFeature_data();
    void scansPlatformFeature();
    void readsContentSource_data();
    void readsContentSource();

private:
    QString write(const QByteArray &xml) const;
    static void expectDamageAt(int line);

    // Holds config.xml for the current row. Replacing the pointer deletes the folder before it,
    // with its contents.
    std::unique_ptr<QTemporaryDir> m_dir;
};

// Qt Test calls this before each row of a test as well as before each test function, so no row
// sees the file of an earlier one. When the check fails, the test function is not run for that
// row.
void tst_WebAppConfigReader::init()
{
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
}

QString tst_WebAppConfigReader::write(const QByteArray &xml) const
{
    const QString path = m_dir->filePath("config.xml");
    QFile f(path);
    // QVERIFY returns without a value, so it can't be used in a function that returns a path. A
    // failed open shows up later instead, when the reader finds no file. On return the QFile
    // closes and its bytes reach the disk before the caller uses the path.
    if (f.open(QIODevice::WriteOnly))
        f.write(xml);
    return path;
}

void tst_WebAppConfigReader::expectDamageAt(int line)
{
    if (line > 0)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^XML ERROR:%1: .+").arg(line)));
}

void tst_WebAppConfigReader::readsProperties_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<StringMap>("values");
    QTest::addColumn<StringMap>("preferences");
    QTest::addColumn<QStringList>("features");
    QTest::addColumn<int>("damageLine"); // 0: no damage reported

    // The name shows the whitespace rule: "  My\n\t Shiny   App " becomes "My Shiny App", trimmed
    // and with each run of blanks made one space. Preferences are compared as a sorted map, so b
    // standing before a in the file does not matter.
    QTest::newRow("every field")
        << QByteArray("<?xml version='1.0'?>\n"
                      "<widget xmlns='http://www.w3.org/ns/widgets' id='http://x/app' version='1.2' viewmodes='fullscreen'"
                      " height='320' width='240'>\n"
                      "  <name short='Short'>  My\n\t Shiny   App </name>\n"
                      "  <icon src='icon.png'/>\n"
                      "  <content src='index.html'/>\n"
                      "  <feature name='urn:a'/>\n"
                      "  <author email='me@x.org' href='http://x.org'>Ann Author</author>\n"
                      "  <license>Free</license>\n"
                      "  <description>Does things</description>\n"
                      "  <preference name='b' value='2'/><preference name='a' value='1'/>\n"
                      "</widget>\n")
        << StringMap{{"name", "My Shiny App"}, {"id", "http://x/app"}, {"version", "1.2"}, {"viewmodes", "fullscreen"},
                     {"icon", "icon.png"}, {"content", "index.html"}, {"feature", "urn:a"}, {"author", "Ann Author"},
                     {"authoremail", "me@x.org"}, {"authorhref", "http://x.org"}, {"license", "Free"},
                     {"description", "Does things"}, {"shortname", "Short"}, {"height", "320"}, {"width", "240"}}
        << StringMap{{"a", "1"}, {"b", "2"}} << QStringList{"urn:a"} << 0;

    // The widget's en-US matches the name's EN-us, so Hello is taken although the French name
    // comes first.
    QTest::newRow("name language equal but for case")
        << QByteArray("<widget xml:lang='en-US'><name xml:lang='fr'>Salut</name><name xml:lang='EN-us'>Hello</name></widget>")
        << StringMap{{"name", "Hello"}} << StringMap() << QStringList() << 0;
    QTest::newRow("two names without language: first is name, last gives short name")
        << QByteArray("<widget><name short='A'>First</name><name short='B'>Second</name></widget>")
        << StringMap{{"name", "First"}, {"shortname", "B"}} << StringMap() << QStringList() << 0;
    // The last name decides the short name even when it has none: A is dropped, not kept from the
    // first name.
    QTest::newRow("a name without short clears the short name")
        << QByteArray("<widget><name short='A'>First</name><name>Second</name></widget>")
        << StringMap{{"name", "First"}} << StringMap() << QStringList() << 0;
    // Once its whitespace is collapsed the first name is empty, and an empty name does not count
    // as found.
    QTest::newRow("blank name leaves room for the next")
        << QByteArray("<widget><name> \n </name><name>Second</name></widget>")
        << StringMap{{"name", "Second"}} << StringMap() << QStringList() << 0;
    QTest::newRow("only other languages: no name")
        << QByteArray("<widget xml:lang='en'><name xml:lang='fr'>Salut</name><name xml:lang='de'>Hallo</name></widget>")
        << StringMap() << StringMap() << QStringList() << 0;
    QTest::newRow("empty language is the fallback")
        << QByteArray("<widget xml:lang='en'><name xml:lang=''>Fallback</name><name xml:lang='fr'>Salut</name></widget>")
        << StringMap{{"name", "Fallback"}} << StringMap() << QStringList() << 0;
    // Taking a fallback does not end the search: Fallback is held first and Real replaces it,
    // since en is the widget's own language.
    QTest::newRow("fallback yields to a qualifying name")
        << QByteArray("<widget xml:lang='en'><name xml:lang=''>Fallback</name><name xml:lang='en'>Real</name></widget>")
        << StringMap{{"name", "Real"}} << StringMap() << QStringList() << 0;
    // The carriage return and line feed are written as character references because a parser would
    // fold a literal pair into one line feed. Each then becomes a backslash and an n, so "a", CR,
    // LF, "b" gives a\n\nb. The blanks around "free" stay, unlike in a name.
    QTest::newRow("line breaks become backslash n, nothing trimmed")
        << QByteArray("<widget><author>a&#13;&#10;b</author><description>one\ntwo</description>"
                      "<license>  free&#13;  </license></widget>")
        << StringMap{{"author", "a\\n\\nb"}, {"description", "one\\ntwo"}, {"license", "  free\\n  "}}
        << StringMap() << QStringList() << 0;
    QTest::newRow("repeated preference keeps the last value")
        << QByteArray("<widget><preference name='p' value='1'/><preference name='p' value='2'/></widget>")
        << StringMap() << StringMap{{"p", "2"}} << QStringList() << 0;
    // Document order alone decides: b.html inside x beats the earlier a.html, and the inner
    // widget's id replaces the outer one. The info text holds just f2, while the list of feature
    // names keeps both in order.
    QTest::newRow("last content, icon, feature and widget win; nesting plays no part")
        << QByteArray("<widget id='one'><content src='a.html'/><x><content src='b.html'/><icon src='1.png'/></x>"
                      "<icon src='2.png'/><feature name='f1'/><feature name='f2'/><widget id='two'/></widget>")
        << StringMap{{"id", "two"}, {"content", "b.html"}, {"icon", "2.png"}, {"feature", "f2"}}
        << StringMap() << QStringList{"f1", "f2"} << 0;
    QTest::newRow("no widget element")
        << QByteArray("<app><name>Loose</name></app>")
        << StringMap{{"name", "Loose"}} << StringMap() << QStringList() << 0;
    QTest::newRow("damage keeps what was read before it")
        << QByteArray("<widget id='w'>\n<name>Kept</name>\n<content src='a.html'/>\n<oops></widget>\n"
                      "<icon src='late.png'/>")
        << StringMap{{"id", "w"}, {"name", "Kept"}, {"content", "a.html"}} << StringMap() << QStringList() << 4;
    QTest::newRow("text elements keep the text of the elements inside them")
        << QByteArray("<widget>\n<name short='S'>Hello <span dir='rtl'>\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d</span>!</name>\n"
                      "<author>a<b>bold</b></author>\n<description><span dir='rtl'>d</span>one</description>\n"
                      "<license>free <span dir='ltr'>as in <i>air</i></span></license>\n"
                      "<content src='x'/><preference name='p' value='1'/></widget>")
        << StringMap{{"name", "Hello \u05e9\u05dc\u05d5\u05dd!"}, {"shortname", "S"}, {"author", "abold"},
                     {"description", "done"}, {"license", "free as in air"}, {"content", "x"}}
        << StringMap{{"p", "1"}} << QStringList() << 0;
    QTest::newRow("not XML at all")
        << QByteArray("this is not a config file") << StringMap() << StringMap() << QStringList() << 1;
    QTest::newRow("empty file is no damage")
        << QByteArray() << StringMap() << StringMap() << QStringList() << 0;
    // The name was complete and counts. The content tag has no closing bracket, so its src is not
    // reported, and running out of input gives no warning, unlike a wrong tag.
    QTest::newRow("cut off in the middle is no damage")
        << QByteArray("<widget id='w'><name>Cut</name><content src='a.html'")
        << StringMap{{"id", "w"}, {"name", "Cut"}} << StringMap() << QStringList() << 0;
}

void tst_WebAppConfigReader::readsProperties()
{
    QFETCH(QByteArray, xml);
    QFETCH(StringMap, values);
    QFETCH(StringMap, preferences);
    QFETCH(QStringList, features);
    QFETCH(int, damageLine);

    // Must come before the read, as an announcement covers only messages that are still to come.
    expectDamageAt(damageLine);
    const WebAppProperties properties = WebAppConfigReader::readProperties(write(xml));
    QCOMPARE(properties.info, info(values));
    QCOMPARE(properties.preferences, preferences);
    QCOMPARE(properties.featureNames, features);
}

void tst_WebAppConfigReader::missingFileGivesNoProperties()
{
    const WebAppProperties properties = WebAppConfigReader::readProperties(m_dir->filePath("missing.xml"));
    // The list has no entries at all here. A file that exists but is empty gives 15 empty texts
    // instead, so a caller must check the length before it indexes the list.
    QVERIFY(properties.info.isEmpty());
    QVERIFY(properties.preferences.isEmpty());
}

void tst_WebAppConfigReader::scansPlatformFeature_data()
{
    QTest::addColumn<QByteArray>("xml"); // "<missing>": no file
    QTest::addColumn<int>("expected");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("damageLine");

    // The scan is given the bare URI and the file names it with a version behind it, so a match
    // must accept the suffix and hand back the full name, "/2.0" included.
    const QByteArray declared = QByteArray("<feature name='") + kFeature + "/2.0'/>";
    const int Failed = int(WebAppConfigReader::FeatureScan::Failed);
    const int NotDeclared = int(WebAppConfigReader::FeatureScan::NotDeclared);
    const int Declared = int(WebAppConfigReader::FeatureScan::Declared);

    QTest::newRow("declared after another feature")
        << "<widget><feature name='urn:other'/>" + declared + "</widget>" << Declared << QString::fromLatin1(kFeature) + "/2.0" << 0;
    // No warning is announced, because the reader should not get as far as the broken tag. The row
    // below, with the damage first, gives Failed for the same two pieces.
    QTest::newRow("scan stops at the match, damage after it does not count")
        << "<widget>" + declared + "<oops></widget>" << Declared << QString::fromLatin1(kFeature) + "/2.0" << 0;
    QTest::newRow("different case is not the platform feature")
        << QByteArray("<widget><feature name='") + kFeature.toUpper() + "/1.0'/></widget>"
        << NotDeclared << QString() << 0;
    QTest::newRow("no feature") << QByteArray("<widget/>") << NotDeclared << QString() << 0;
    QTest::newRow("empty file") << QByteArray() << NotDeclared << QString() << 0;
    // The declaration is in the file but behind the damage, so the scan can't know of it. It
    // answers Failed rather than NotDeclared, which keeps "not there" apart from "could not tell".
    QTest::newRow("damage before the feature")
        << "<widget><oops></widget>" + declared << Failed << QString() << 1;
    QTest::newRow("not XML") << QByteArray("plain text") << Failed << QString() << 1;
    QTest::newRow("missing file") << QByteArray("<missing>") << Failed << QString() << 0;
}

void tst_WebAppConfigReader::scansPlatformFeature()
{
    QFETCH(QByteArray, xml);
    QFETCH(int, expected);
    QFETCH(QString, name);
    QFETCH(int, damageLine);

    // The marker stands for a path that was not written in this row's new folder. It can't be
    // taken for XML that a row wants to test.
    const QString path = xml == "<missing>" ? m_dir->filePath("missing.xml") : write(xml);
    expectDamageAt(damageLine);
    QString found;
    QCOMPARE(int(WebAppConfigReader::scanPlatformFeature(path, gPlatformFeatureUri, &found)), expected);
    QCOMPARE(found, name);
}

void tst_WebAppConfigReader::readsContentSource_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("startFile");
    QTest::addColumn<int>("damageLine");

    QTest::newRow("last content wins")
        << QByteArray("<widget><content src='a.html'/><content src='pages/b.html'/></widget>") << true << "pages/b.html" << 0;
    QTest::newRow("no content") << QByteArray("<widget><name>x</name></widget>") << false << "" << 0;
    QTest::newRow("damage after the content keeps it")
        << QByteArray("<widget><content src='a.html'/><oops></widget>") << true << "a.html" << 1;
    QTest::newRow("missing file") << QByteArray("<missing>") << false << "" << 0;
}

void tst_WebAppConfigReader::readsContentSource()
{
    QFETCH(QByteArray, xml);
    QFETCH(bool, found);
    QFETCH(QString, startFile);
    QFETCH(int, damageLine);

    const QString path = xml == "<missing>" ? m_dir->filePath("missing.xml") : write(xml);
    expectDamageAt(damageLine);
    // A value that no row expects shows that the reader sets the result itself: rows without a
    // content element expect it emptied, not left alone.
    QString result = QStringLiteral("stale");
    QCOMPARE(WebAppConfigReader::readContentSource(path, &result), found);
    QCOMPARE(result, startFile);
}

// Runs with a core application and no display. The moc output is included below because the class
// with Q_OBJECT is declared in this source file.
QTEST_GUILESS_MAIN(tst_WebAppConfigReader)
#include "tst_webappconfigreader.moc"
