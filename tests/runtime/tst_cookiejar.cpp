/*
 * Tests CookieJar, which keeps cookies in cookies.ini in a given folder: what it accepts and hands
 * out, how it streams, saves and reloads its list, and how it merges another jar. Many tests fill
 * a jar on a new QTemporaryDir through setCookiesFromUrl() or mergeFrom(), let save() or the jar's
 * end write the file, and open a second jar on the same folder to see what was kept. init() turns
 * on the Cookies setting before each test, since setCookiesFromUrl() refuses cookies without it.
 * Other tests write cookies.ini by hand, to fix its exact layout and to see how damaged files are
 * treated.
 */
#include "runtime/CookieJar.h"

#include <QDataStream>
#include <QNetworkCookieJar>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {

// A plain jar whose content a test can set, as the network access manager's jar would be.
class ListJar : public QNetworkCookieJar
{
public:
    using QNetworkCookieJar::allCookies;
    using QNetworkCookieJar::setAllCookies;
};

// Without an expiry the date stays invalid, which makes a session cookie.
QNetworkCookie cookie(const QByteArray &name, const QByteArray &value, const QString &domain,
                      const QString &path = QStringLiteral("/"), const QDateTime &expiry = QDateTime())
{
    QNetworkCookie result(name, value);
    result.setDomain(domain);
    result.setPath(path);
    result.setExpirationDate(expiry);
    return result;
}

// Turns cookies into texts such as "a=1 .example.com/ session", so that lists can be compared and
// a failure can be read. The secure and HttpOnly attributes are left out, so comparisons made this
// way do not notice them.
QStringList describe(const QList<QNetworkCookie> &cookies)
{
    QStringList texts;
    for (const QNetworkCookie &c : cookies) {
        // All five texts go into one arg() call, so a %1 inside a cookie's value is not itself
        // replaced.
        texts << QStringLiteral("%1=%2 %3%4 %5")
                         .arg(QString::fromLatin1(c.name()), QString::fromLatin1(c.value()), c.domain(), c.path(),
                              c.expirationDate().isValid() ? c.expirationDate().toString(Qt::ISODate)
                                                           : QStringLiteral("session"));
    }
    return texts;
}

// An invalid QVariant removes the key, which lets a row test an absent setting apart from one set
// to 0. The settings file depends on the organization and application names, so those must be set
// first.
void setCookieSwitch(const QVariant &value)
{
    QSettings settings;
    if (value.isValid())
        settings.setValue(QStringLiteral("Cookies"), value);
    else
        settings.remove(QStringLiteral("Cookies"));
}

// An expiry for cookies that must outlive the run; mergeFrom_data() takes six months off it to get
// an earlier date that still lies ahead.
const QDateTime nextYear = QDateTime::currentDateTimeUtc().addYears(1).addMSecs(
    -QDateTime::currentDateTimeUtc().time().msec());

} // namespace

class tst_CookieJar : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void acceptanceRules_data();
    void acceptanceRules();
    void secureCookiesOnlyOverHttps();
    void perHostLimit_data();
    void perHostLimit();
    void domainMatchesHost_data();
    void domainMatchesHost();
    void streamLayout();
    void streamReading_data();
    void streamReading();
    void saveAndLoadRoundTrip();
    void savedFileLayout();
    void unreadableFileKeptAside_data();
    void unreadableFileKeptAside();
    void earlierBackupsKept();
    void cookiesReadFromADamagedFileAreSavedAnew();
    void saveKeepsOnlyLivePersistentCookies();
    void unusedJarLeavesFileAlone();
    void fileWrittenOnlyAfterChanges();
    void mergeFrom_data();
    void mergeFrom();
    void mergeBeforeFirstUseKeepsSavedCookies();
    void clearDeletesFile();
};

void tst_CookieJar::initTestCase()
{
    // These names decide which file a QSettings without arguments opens. They are set before the
    // first init(), which already writes the cookie switch there.
    QCoreApplication::setOrganizationName(QStringLiteral("Orvel"));
    QCoreApplication::setApplicationName(QStringLiteral("Kordane"));
}

void tst_CookieJar::init()
{
    // Runs before each data row too, so a row of acceptanceRules() that removed the switch or set
    // it to 0 does not affect the next one.
    setCookieSwitch(1);
}

// In rows with stored set to false, the domain, path and value size are fillers that are not
// compared.
void tst_CookieJar::acceptanceRules_data()
{
    QTest::addColumn<QVariant>("cookieSwitch");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QByteArray>("setCookie");
    QTest::addColumn<bool>("stored");
    QTest::addColumn<QString>("domain");
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("valueSize");

    // A cookie that names no path gets the folder of this page, /app, as the rows below expect.
    const QString page = QStringLiteral("http://www.example.com/app/page.html");
    QTest::newRow("switch absent refuses") << QVariant() << page << QByteArray("a=1") << false << "" << "" << 0;
    QTest::newRow("switch 0 refuses") << QVariant(0) << page << QByteArray("a=1") << false << "" << "" << 0;
    QTest::newRow("switch 1 accepts") << QVariant(1) << page << QByteArray("a=1")
                                      << true << "www.example.com" << "/app" << 1;
    // The stored domain is .example.com although the cookie said example.com; without a domain
    // attribute the host itself is stored, with no dot.
    QTest::newRow("domain gets a leading dot") << QVariant(1) << page << QByteArray("a=1; domain=example.com")
                                               << true << ".example.com" << "/app" << 1;
    QTest::newRow("bare top-level domain dropped") << QVariant(1) << page << QByteArray("a=1; domain=.com")
                                                   << false << "" << "" << 0;
    QTest::newRow("top-level domain without dot dropped") << QVariant(1) << page << QByteArray("a=1; domain=com")
                                                          << false << "" << "" << 0;
    QTest::newRow("own path kept") << QVariant(1) << page << QByteArray("a=1; path=/other")
                                   << true << "www.example.com" << "/other" << 1;
    QTest::newRow("root page gets root path") << QVariant(1) << "http://www.example.com/" << QByteArray("a=1")
                                              << true << "www.example.com" << "/" << 1;
    QTest::newRow("secure over http dropped") << QVariant(1) << page << QByteArray("a=1; secure")
                                              << false << "" << "" << 0;
    QTest::newRow("secure over https kept") << QVariant(1) << "https://www.example.com/app/page.html"
                                            << QByteArray("a=1; secure") << true << "www.example.com" << "/app" << 1;
    // The limit of 4096 covers name and value together, without the equals sign: a name of 100
    // bytes leaves 4096 - 100 = 3996 for the value. In the next row 96 + 4000 is exactly 4096, so
    // nothing is cut.
    QTest::newRow("long value cut to 4096 with the name")
            << QVariant(1) << page << QByteArray(100, 'n') + '=' + QByteArray(5000, 'v')
            << true << "www.example.com" << "/app" << 3996;
    QTest::newRow("value reaching 4096 exactly kept")
            << QVariant(1) << page << QByteArray(96, 'n') + '=' + QByteArray(4000, 'v')
            << true << "www.example.com" << "/app" << 4000;
    // The name alone is over the limit, so shortening the value could not help and the cookie is
    // dropped.
    QTest::newRow("name over 4096 dropped") << QVariant(1) << page << QByteArray(4097, 'n') + "=1"
                                            << false << "" << "" << 0;
}

void tst_CookieJar::acceptanceRules()
{
    QFETCH(QVariant, cookieSwitch);
    QFETCH(QString, url);
    QFETCH(QByteArray, setCookie);
    QFETCH(bool, stored);
    QFETCH(QString, domain);
    QFETCH(QString, path);
    QFETCH(int, valueSize);

    setCookieSwitch(cookieSwitch);
    QTemporaryDir dir;
    CookieJar jar(dir.path());
    QCOMPARE(jar.setCookiesFromUrl(QNetworkCookie::parseCookies(setCookie), QUrl(url)), stored);

    // Looked up over https under the path it should have, so no rule but the one tested hides it.
    const QString lookupPath = path.isEmpty() || path == QLatin1String("/") ? QStringLiteral("/app/") : path + QStringLiteral("/");
    // A path of /other asks for /other/x. Refused rows have no path and ask for /app/x, where a
    // cookie wrongly taken from the page under its default path would be found.
    const QList<QNetworkCookie> cookies = jar.cookiesForUrl(QUrl(QStringLiteral("https://www.example.com") + lookupPath + QStringLiteral("x")));
    QCOMPARE(cookies.size(), stored ? 1 : 0);
    if (stored) {
        QCOMPARE(cookies.first().domain(), domain);
        QCOMPARE(cookies.first().path(), path);
        QCOMPARE(cookies.first().value().size(), valueSize);
    }
}

void tst_CookieJar::secureCookiesOnlyOverHttps()
{
    QTemporaryDir dir;
    CookieJar jar(dir.path());
    const QUrl secureUrl(QStringLiteral("https://www.example.com/"));
    // parseCookies() takes a line break as the border between two cookies, so one call sets both.
    QVERIFY(jar.setCookiesFromUrl(QNetworkCookie::parseCookies("s=1; secure\nplain=2"), secureUrl));

    QCOMPARE(describe(jar.cookiesForUrl(secureUrl)).size(), 2);
    // Host and path are as before and just the scheme differs, so the missing cookie can be put
    // down to its secure attribute.
    const QList<QNetworkCookie> overHttp = jar.cookiesForUrl(QUrl(QStringLiteral("http://www.example.com/")));
    QCOMPARE(overHttp.size(), 1);
    QCOMPARE(overHttp.first().name(), QByteArray("plain"));
}

// The limit is 20 cookies for a host, and it is the newcomer that goes, not an older cookie: 20
// earlier ones and the last make 21, while 19 and the last make 20 and fit. Cookies of a domain
// that covers the host count as well.
void tst_CookieJar::perHostLimit_data()
{
    QTest::addColumn<QString>("earlierHost");
    QTest::addColumn<int>("earlierCount");
    QTest::addColumn<bool>("lastKept");

    QTest::newRow("the 21st cookie of a host is removed") << "www.example.com" << 20 << false;
    QTest::newRow("the 20th cookie of a host stays") << "www.example.com" << 19 << true;
    QTest::newRow("a parent domain's cookies count") << ".example.com" << 20 << false;
    QTest::newRow("a look-alike domain does not count") << "ample.com" << 20 << true;
    QTest::newRow("a sibling host does not count") << "mail.example.com" << 20 << true;
}

void tst_CookieJar::perHostLimit()
{
    QFETCH(QString, earlierHost);
    QFETCH(int, earlierCount);
    QFETCH(bool, lastKept);

    QTemporaryDir dir;
    CookieJar jar(dir.path());
    const QString host = earlierHost.startsWith(QLatin1Char('.')) ? QStringLiteral("www") + earlierHost : earlierHost;
    for (int i = 0; i < earlierCount; ++i) {
        // The names differ, c0, c1 and so on, because a cookie with the same name, domain and path
        // would replace the former one and the count would not grow.
        QNetworkCookie earlier = cookie("c" + QByteArray::number(i), "v", earlierHost);
        QVERIFY(jar.setCookiesFromUrl({earlier}, QUrl(QStringLiteral("http://%1/").arg(host))));
    }
    const QUrl url(QStringLiteral("http://www.example.com/"));
    // The call must return true even in the rows where the cookie is then removed, so it takes the
    // lookup below to tell whether it stayed.
    QVERIFY(jar.setCookiesFromUrl(QNetworkCookie::parseCookies("last=1"), url));

    const QStringList names = describe(jar.cookiesForUrl(url));
    QCOMPARE(names.filter(QStringLiteral("last=1")).size(), lastKept ? 1 : 0);
}

void tst_CookieJar::domainMatchesHost_data()
{
    QTest::addColumn<QString>("domain");
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("matches");

    QTest::newRow("empty domain, any host") << "" << "www.example.com" << true;
    QTest::newRow("same host") << "www.example.com" << "www.example.com" << true;
    QTest::newRow("dotted parent") << ".example.com" << "www.example.com" << true;
    QTest::newRow("dotted domain of the host itself") << ".example.com" << "example.com" << true;
    QTest::newRow("undotted parent") << "example.com" << "www.example.com" << true;
    QTest::newRow("letter case ignored") << ".Example.COM" << "www.example.com" << true;
    // A match has to start at a label: example.com ends in ample.com, but the character before
    // that is an x and not a dot.
    QTest::newRow("tail of a label") << "ample.com" << "example.com" << false;
    QTest::newRow("dotted tail of a label") << ".ample.com" << "www.example.com" << false;
    // The relation runs one way: a parent domain covers its children, but a child's domain does
    // not cover the parent host.
    QTest::newRow("child of the host") << ".www.example.com" << "example.com" << false;
}

void tst_CookieJar::domainMatchesHost()
{
    QFETCH(QString, domain);
    QFETCH(QString, host);
    QFETCH(bool, matches);

    QCOMPARE(CookieJar::domainMatchesHost(domain, host), matches);
}

// Fixes the byte format of a streamed cookie list. The expected bytes are put together by hand, so
// a change in the stream operator shows here even if its reading side changed along with it.
void tst_CookieJar::streamLayout()
{
    const QList<QNetworkCookie> cookies = {cookie("a", "1", ".example.com", QStringLiteral("/"), nextYear),
                                           cookie("b", "2", "www.example.com", QStringLiteral("/app"))};
    QByteArray expected;
    {
        QDataStream layout(&expected, QIODevice::WriteOnly);
        // The version comes first, then the number of cookies, both as signed 32-bit numbers.
        layout << qint32(1) << qint32(2);
        for (const QNetworkCookie &c : cookies) {
            const QByteArray raw = c.toRawForm(QNetworkCookie::Full);
            // Length and bytes are spelled out here; streaming a non-empty QByteArray writes the
            // same, and saveAndLoadRoundTrip() uses that shorter form.
            layout << quint32(raw.size());
            layout.writeRawData(raw.constData(), raw.size());
        }
    }

    QByteArray written;
    QDataStream out(&written, QIODevice::WriteOnly);
    out << cookies;
    QCOMPARE(written, expected);
    // Checks the start against literal bytes, big-endian 1 and 2, without relying on QDataStream.
    // The length 8 has to be given, because the text would otherwise end at its first zero byte.
    QCOMPARE(expected.left(8), QByteArray("\0\0\0\1\0\0\0\2", 8));
}

void tst_CookieJar::streamReading_data()
{
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<QStringList>("cookies");

    // The count is passed apart from the entries, so that a row can claim more cookies than the
    // stream holds.
    auto build = [](qint32 version, qint32 count, const QList<QByteArray> &entries) {
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << version << count;
        for (const QByteArray &entry : entries)
            out << entry;
        return bytes;
    };
    const QByteArray good = "a=1; expires=" + nextYear.toString(Qt::RFC2822Date).toLatin1() + "; domain=.example.com; path=/";
    QTest::newRow("version 1") << build(1, 1, {good}) << describe(QNetworkCookie::parseCookies(good));
    // The entry is a good one, so it is the version alone that makes the list come out empty.
    QTest::newRow("version 2 is empty") << build(2, 1, {good}) << QStringList();
    QTest::newRow("count beyond the data stops at the end") << build(1, 5, {good})
                                                            << describe(QNetworkCookie::parseCookies(good));
    // QDataStream writes a null QByteArray as the length 0xffffffff with no data. Such an entry
    // uses up one of the two counted places, and the cookie after it must still be read.
    QTest::newRow("null entry skipped") << build(1, 2, {QByteArray(), good})
                                        << describe(QNetworkCookie::parseCookies(good));
}

void tst_CookieJar::streamReading()
{
    QFETCH(QByteArray, stream);
    QFETCH(QStringList, cookies);

    // The list starts with a stale cookie to show that reading replaces the content and does not
    // add to it; in the version 2 row it must be gone as well.
    QList<QNetworkCookie> read = {cookie("stale", "x", "old.example.com")};
    QDataStream in(stream);
    in >> read;
    QCOMPARE(describe(read), cookies);
}

void tst_CookieJar::saveAndLoadRoundTrip()
{
    QTemporaryDir dir;
    // The data folder is not created here, so saving has to make it before cookies.ini can exist.
    const QString dataFolder = dir.path() + QStringLiteral("/data/");
    const QUrl url(QStringLiteral("https://www.example.com/app/page.html"));
    const QByteArray expiry = nextYear.toString(Qt::RFC2822Date).toLatin1();
    QList<QByteArray> rawForms;
    {
        CookieJar jar(dataFolder);
        QCOMPARE(jar.cookieFilePath(), dataFolder + QStringLiteral("cookies.ini"));
        QVERIFY(jar.setCookiesFromUrl(QNetworkCookie::parseCookies("id=42; expires=" + expiry + "; domain=example.com"), url));
        // A quoted value with a space, together with both attributes that describe() leaves out,
        // so this test compares full raw forms instead.
        QVERIFY(jar.setCookiesFromUrl(QNetworkCookie::parseCookies("token=\"a b\"; expires=" + expiry + "; secure; HttpOnly"), url));
        // Collected while the jar is alive. No save() follows, so it is the jar's end at the close
        // of this block that has to write the file.
        for (const QNetworkCookie &c : jar.cookiesForUrl(url))
            rawForms << c.toRawForm(QNetworkCookie::Full);
    }
    QCOMPARE(rawForms.size(), 2);
    QVERIFY(QFile::exists(dataFolder + QStringLiteral("cookies.ini")));

    QSettings file(dataFolder + QStringLiteral("cookies.ini"), QSettings::IniFormat);
    const QVariant value = file.value(QStringLiteral("cookies"));
    // The value has to come back as the cookie list type itself; value<>() would give just an
    // empty list for a value that cannot be converted to it.
    QCOMPARE(value.typeName(), "QList<QNetworkCookie>");
    QByteArray streamed;
    QDataStream out(&streamed, QIODevice::WriteOnly);
    out << value.value<QList<QNetworkCookie>>();
    QByteArray expected;
    {
        QDataStream layout(&expected, QIODevice::WriteOnly);
        layout << qint32(1) << qint32(2);
        // Streaming the QByteArray writes its 32-bit length and then its bytes, the layout that
        // streamLayout() checks.
        for (const QByteArray &raw : rawForms)
            layout << raw;
    }
    QCOMPARE(streamed, expected);

    CookieJar reloaded(dataFolder);
    QList<QByteArray> reloadedForms;
    for (const QNetworkCookie &c : reloaded.cookiesForUrl(url))
        reloadedForms << c.toRawForm(QNetworkCookie::Full);
    // The lists are compared unsorted, so the lookup must also give the cookies in the same order
    // after a reload.
    QCOMPARE(reloadedForms, rawForms);
}

void tst_CookieJar::savedFileLayout()
{
    QTemporaryDir dir;
    // A fixed date, unlike nextYear, keeps the text and its length the same on each run, as a
    // comparison with literal file content needs.
    const QByteArray raw = "id=42; expires=Fri, 01-Jan-2100 00:00:00 GMT; domain=.example.com; path=/";
    {
        CookieJar jar(dir.path());
        QVERIFY(jar.setCookiesFromUrl(QNetworkCookie::parseCookies(raw), QUrl(QStringLiteral("https://www.example.com/"))));
        // The expected file is built from this text, so it is first made sure that the jar holds
        // the cookie in exactly this form.
        QCOMPARE(jar.cookiesForUrl(QUrl(QStringLiteral("https://www.example.com/"))).first().toRawForm(), raw);
    }
    // QSettings' serialised variant: type 127 (a user type), not null, the
    // type's name, then version 1, one cookie, and its length (73, "I") and text.
    const QByteArray expected = "[General]\n"
                                "cookies=\"@Variant(\\0\\0\\0\\x7f\\0\\0\\0\\x16QList<QNetworkCookie>\\0\\0\\0\\0\\x1"
                                "\\0\\0\\0\\x1\\0\\0\\0I" + raw + ")\"\n";
    QFile file(dir.filePath(QStringLiteral("cookies.ini")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), expected);
}

// Each row gives the content of a cookies.ini and tells whether the jar should move it to
// cookies.ini.bak before writing its own. Files that are sound or empty stay in place and are
// simply saved over.
void tst_CookieJar::unreadableFileKeptAside_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("keptAside");

    // The file as the jar writes it: a version, a count, then each cookie's length and text.
    const QByteArray cookieText = "id=42; expires=Fri, 01-Jan-2100 00:00:00 GMT; domain=.example.com; path=/";
    // \x16 is 22, the 21 characters of QList<QNetworkCookie> and the zero byte that ends them. A
    // changed name must therefore keep its length if nothing but the name is to be wrong.
    const auto file = [](const QByteArray &typeName, const QByteArray &list) {
        return "[General]\ncookies=\"@Variant(\\0\\0\\0\\x7f\\0\\0\\0\\x16" + typeName + "\\0" + list + ")\"\n";
    };
    const QByteArray typeName = "QList<QNetworkCookie>";
    const QByteArray one = "\\0\\0\\0\\x1\\0\\0\\0\\x1\\0\\0\\0I" + cookieText;
    QTest::newRow("sound file") << "file" << file(typeName, one) << false;
    QTest::newRow("empty list of version 1") << "file" << file(typeName, "\\0\\0\\0\\x1\\0\\0\\0\\0") << false;
    QTest::newRow("empty file") << "file" << QByteArray() << false;
    // m=a@b has five characters like id=42, so the stored length of 73 still fits. An @ inside a
    // cookie must not be taken for the start of another marked value.
    QTest::newRow("cookie value with an @")
        << "file" << file(typeName, one).replace("id=42", "m=a@b") << false;
    // Found by fuzzing: QSettings reads any type a variant names, and some
    // readers allocate whatever count they find, here all memory.
    QTest::newRow("a second value of another type")
        << "file"
        << QByteArray("[General]\ncookies=@Variant(\\0\\0\\0\\x7f\\0\\0\\0\\x16QList<QNetworkCookie>\\0"
                      "\\0\\0\\0\\x1\\0\\0\\0\\0),@Variant(\\0\\0\\0G\\x7f\\xff\\xff\\xff)\n")
        << true;
    QTest::newRow("another key with a variant of another type")
        << "file" << file(typeName, one) + "other=@Variant(\\0\\0\\0G\\x7f\\xff\\xff\\xff)\n" << true;
    // The letters e and E differ in a single bit, 0x65 against 0x45, and so do t and 4 in the next
    // row, 0x74 against 0x34.
    QTest::newRow("one flipped bit in the stored type name")
        << "file" << file("QList<QNetworkCookiE>", one) << true;
    QTest::newRow("one flipped bit in the variant marker")
        << "file" << file(typeName, one).replace("@Variant", "@Varian4") << true;
    // This differs from the sound empty list above just in its version number, so an unknown
    // version is enough to put the file aside.
    QTest::newRow("version 2") << "file" << file(typeName, "\\0\\0\\0\\x2\\0\\0\\0\\0") << true;
    QTest::newRow("value of another type") << "file" << QByteArray("[General]\ncookies=@ByteArray(abc)\n") << true;
    // The length still promises 73 bytes, but 20 are there.
    QTest::newRow("cookie cut short")
        << "file" << file(typeName, "\\0\\0\\0\\x1\\0\\0\\0\\x1\\0\\0\\0I" + cookieText.left(20)) << true;
    QTest::newRow("fewer cookies than counted")
        << "file" << file(typeName, "\\0\\0\\0\\x1\\0\\0\\0\\x2\\0\\0\\0I" + cookieText) << true;
    // Four bytes of 0xff are -1 when read as a signed 32-bit count.
    QTest::newRow("negative count") << "file" << file(typeName, "\\0\\0\\0\\x1\\xff\\xff\\xff\\xff") << true;
    // Length and count are right here, but the text is a lone semicolon, which gives no cookie.
    QTest::newRow("entry that is no cookie")
        << "file" << file(typeName, "\\0\\0\\0\\x1\\0\\0\\0\\x1\\0\\0\\0\\x1;") << true;
    QTest::newRow("no cookies key") << "file" << QByteArray("[General]\nother=1\n") << true;
    QTest::newRow("FIFO in its place") << "fifo" << QByteArray() << true;
    QTest::newRow("folder in its place") << "folder" << QByteArray() << true;
}

void tst_CookieJar::unreadableFileKeptAside()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, content);
    QFETCH(bool, keptAside);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cookies.ini"));
    if (kind == QLatin1String("fifo")) {
        // Opening a FIFO to read normally blocks until somebody writes to it, so a jar that opened
        // this path without looking at its kind first could hang the test.
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkdir(path));
    } else {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    // Noted before the jar is used, because afterwards another file may stand at this path.
    const bool regularFile = QFileInfo(path).isFile();

    const QUrl url(QStringLiteral("http://www.example.com/"));
    {
        CookieJar jar(dir.path());
        // The first use makes the jar read the file, before a cookie is set.
        jar.cookiesForUrl(url);
        // The max-age makes the cookie persistent; a session cookie would not be saved, and the
        // reload below would have nothing to find.
        QVERIFY(jar.setCookiesFromUrl(QNetworkCookie::parseCookies("new=1; max-age=3600"), url));
    }
    const QString aside = path + QStringLiteral(".bak");
    QCOMPARE(QFileInfo::exists(aside), keptAside);
    if (keptAside) {
        // A FIFO or a folder is moved aside as it is, and just a regular file is opened and
        // compared, byte for byte.
        QCOMPARE(QFileInfo(aside).isFile(), regularFile);
        QFile kept(aside);
        if (regularFile) {
            QVERIFY(kept.open(QIODevice::ReadOnly));
            QCOMPARE(kept.readAll(), content);
        }
    }
    CookieJar reloaded(dir.path());
    QVERIFY(reloaded.cookiesForUrl(url).size() >= 1);
    // The file written anew must be sound. If the reload had to put it aside as well, the first
    // backup would have moved up to .bak.1.
    QVERIFY(!QFileInfo::exists(aside + QStringLiteral(".1")));
}

void tst_CookieJar::cookiesReadFromADamagedFileAreSavedAnew()
{
    // The list counts two cookies but holds one: the file goes aside, and the
    // cookie that could be read is written to a new file though nothing changed.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cookies.ini"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[General]\ncookies=\"@Variant(\\0\\0\\0\\x7f\\0\\0\\0\\x16QList<QNetworkCookie>\\0"
                   "\\0\\0\\0\\x1\\0\\0\\0\\x2\\0\\0\\0I"
                   "id=42; expires=Fri, 01-Jan-2100 00:00:00 GMT; domain=.example.com; path=/)\"\n");
    }
    const QUrl url(QStringLiteral("http://www.example.com/"));
    {
        CookieJar jar(dir.path());
        // The count of 2 is not believed: the lookup gives the one cookie that is there. It also
        // makes the jar load, and no other call changes the list before the jar ends.
        QCOMPARE(jar.cookiesForUrl(url).size(), 1);
    }
    QVERIFY(QFileInfo::exists(path + QStringLiteral(".bak")));
    QVERIFY(QFileInfo::exists(path));
    // A new jar reads this, so the cookie comes from the rewritten file and not from the memory of
    // the jar above.
    const QList<QNetworkCookie> saved = CookieJar(dir.path()).cookiesForUrl(url);
    QCOMPARE(saved.size(), 1);
    QCOMPARE(saved.first().name(), QByteArray("id"));
}

void tst_CookieJar::earlierBackupsKept()
{
    // Each damaged file becomes the newest backup; the older ones move up a
    // number, and only beyond three is the oldest dropped.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cookies.ini"));
    const QUrl url(QStringLiteral("http://www.example.com/"));
    // In rounds 2 to 4 the file left by the round before is sound and gets overwritten with damage
    // again. After round 4, .bak holds damage 4, .bak.1 damage 3 and .bak.2 damage 2, while damage
    // 1 is gone.
    for (int damage = 1; damage <= 4; ++damage) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("[General]\ncookies=@ByteArray(damage " + QByteArray::number(damage) + ")\n");
        // Closed before the jar opens the same path, so that the damaged text is on disk by then.
        file.close();
        CookieJar jar(dir.path());
        QVERIFY(jar.setCookiesFromUrl(QNetworkCookie::parseCookies("new=1; max-age=3600"), url));
    }
    // A backup that does not exist gives empty content, which makes the contains() checks fail.
    const auto backup = [&path](const QString &suffix) {
        QFile file(path + suffix);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    QVERIFY(backup(QStringLiteral(".bak")).contains("damage 4"));
    QVERIFY(backup(QStringLiteral(".bak.1")).contains("damage 3"));
    QVERIFY(backup(QStringLiteral(".bak.2")).contains("damage 2"));
    QVERIFY(!QFileInfo::exists(path + QStringLiteral(".bak.3")));
    QCOMPARE(CookieJar(dir.path()).cookiesForUrl(url).size(), 1);
}

void tst_CookieJar::saveKeepsOnlyLivePersistentCookies()
{
    QTemporaryDir dir;
    {
        ListJar pages;
        // The list covers the three cases: no expiry, an expiry one day in the past and one still
        // ahead. The cookies come in through mergeFrom(), because setCookiesFromUrl() would apply
        // its rules for pages as well.
        pages.setAllCookies({cookie("session", "1", "www.example.com"),
                             cookie("expired", "1", "www.example.com", QStringLiteral("/"),
                                    QDateTime::currentDateTimeUtc().addDays(-1)),
                             cookie("kept", "1", "www.example.com", QStringLiteral("/"), nextYear)});
        CookieJar jar(dir.path());
        jar.load();
        jar.mergeFrom(&pages);
        jar.save();
    }
    CookieJar reloaded(dir.path());
    // Looks at the reloaded jar alone, so it does not matter whether the expired cookie is dropped
    // while merging or while saving.
    QCOMPARE(describe(reloaded.cookiesForUrl(QUrl(QStringLiteral("http://www.example.com/")))),
             describe({cookie("kept", "1", "www.example.com", QStringLiteral("/"), nextYear)}));
}

void tst_CookieJar::unusedJarLeavesFileAlone()
{
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("cookies.ini")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[General]\nother=1\n");
    file.close();
    {
        CookieJar jar(dir.path());
        // A jar that was not used has no list worth writing, so neither this call nor the jar's
        // end may touch the file. A file with no cookies key is also one that a used jar would
        // have put aside.
        jar.save();
    }
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("[General]\nother=1\n"));
}

void tst_CookieJar::fileWrittenOnlyAfterChanges()
{
    QTemporaryDir dir;
    const QUrl url(QStringLiteral("http://www.example.com/"));
    ListJar pages;
    pages.setAllCookies({cookie("kept", "1", "www.example.com", QStringLiteral("/"), nextYear)});
    CookieJar jar(dir.path());
    // The jar has no file yet, so this merge brings in a cookie that is new to it and gives save()
    // something to write.
    jar.mergeFrom(&pages);
    jar.save();
    QFile file(jar.cookieFilePath());
    QVERIFY(file.exists());

    // The pages' cookies again, unchanged, as after every load: the file
    // (here overwritten behind the jar's back) is not written.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("untouched");
    file.close();
    jar.mergeFrom(&pages);
    jar.save();
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("untouched"));
    file.close();

    // A changed cookie is written, by save() or at the latest when the jar goes.
    pages.setAllCookies({cookie("kept", "2", "www.example.com", QStringLiteral("/"), nextYear)});
    {
        CookieJar later(dir.path());
        // Removed before the new jar is first used, so that it starts from no file and not from
        // the text "untouched". It is not told to save; its end has to write the merged cookie.
        QVERIFY(QFile::remove(jar.cookieFilePath()));
        later.mergeFrom(&pages);
    }
    QCOMPARE(describe(CookieJar(dir.path()).cookiesForUrl(url)),
             describe({cookie("kept", "2", "www.example.com", QStringLiteral("/"), nextYear)}));
    // The first jar still holds the kept cookie from its own merge, so with this one the file
    // should have two.
    QVERIFY(jar.setCookiesFromUrl(QNetworkCookie::parseCookies("set=1; max-age=3600"), url));
    jar.save();
    QVERIFY(CookieJar(dir.path()).cookiesForUrl(url).size() == 2);
}

// Two cookies are the same when name, domain and path agree. With equal values the later expiry
// stays; with different values the other jar's cookie wins.
void tst_CookieJar::mergeFrom_data()
{
    QTest::addColumn<QList<QNetworkCookie>>("own");
    QTest::addColumn<QList<QNetworkCookie>>("other");
    QTest::addColumn<QList<QNetworkCookie>>("merged");

    const QDateTime soon = nextYear.addMonths(-6);
    const QString host = QStringLiteral(".example.com");
    const QString root = QStringLiteral("/");
    QTest::newRow("same cookie keeps the later expiry")
            << QList<QNetworkCookie>{cookie("a", "1", host, root, soon)}
            << QList<QNetworkCookie>{cookie("a", "1", host, root, nextYear)}
            << QList<QNetworkCookie>{cookie("a", "1", host, root, nextYear)};
    QTest::newRow("same cookie never shortens its expiry")
            << QList<QNetworkCookie>{cookie("a", "1", host, root, nextYear)}
            << QList<QNetworkCookie>{cookie("a", "1", host, root, soon)}
            << QList<QNetworkCookie>{cookie("a", "1", host, root, nextYear)};
    // The new value brings its own expiry along, although that is six months earlier: the later
    // date is kept just for equal values.
    QTest::newRow("a new value replaces the stale one")
            << QList<QNetworkCookie>{cookie("a", "old", host, root, nextYear)}
            << QList<QNetworkCookie>{cookie("a", "new", host, root, soon)}
            << QList<QNetworkCookie>{cookie("a", "new", host, root, soon)};
    QTest::newRow("another path is another cookie")
            << QList<QNetworkCookie>{cookie("a", "1", host, root, soon)}
            << QList<QNetworkCookie>{cookie("a", "1", host, QStringLiteral("/app"), soon)}
            << QList<QNetworkCookie>{cookie("a", "1", host, root, soon),
                                     cookie("a", "1", host, QStringLiteral("/app"), soon)};
    QTest::newRow("new cookies are appended")
            << QList<QNetworkCookie>{cookie("a", "1", host, root, soon)}
            << QList<QNetworkCookie>{cookie("b", "2", host, root)}
            << QList<QNetworkCookie>{cookie("a", "1", host, root, soon), cookie("b", "2", host, root)};
}

void tst_CookieJar::mergeFrom()
{
    QFETCH(QList<QNetworkCookie>, own);
    QFETCH(QList<QNetworkCookie>, other);
    QFETCH(QList<QNetworkCookie>, merged);

    QTemporaryDir dir;
    ListJar ownSource;
    ownSource.setAllCookies(own);
    CookieJar jar(dir.path());
    jar.load();
    // The jar's own cookies are put in by a first merge into an empty jar, and the merge under
    // test is the second one.
    jar.mergeFrom(&ownSource);
    ListJar otherJar;
    otherJar.setAllCookies(other);
    jar.mergeFrom(&otherJar);

    // Chosen so that both paths in the table, / and /app, apply to it; a cookie left out by the
    // lookup would look like one lost in the merge.
    QStringList actual = describe(jar.cookiesForUrl(QUrl(QStringLiteral("https://www.example.com/app/x"))));
    QStringList wanted = describe(merged);
    // The lookup may give the cookies in another order than the table lists them, so both sides
    // are sorted.
    actual.sort();
    wanted.sort();
    QCOMPARE(actual, wanted);
    // Merging reads the other jar and must leave its cookies as they were.
    QCOMPARE(describe(otherJar.allCookies()), describe(other));
}

void tst_CookieJar::mergeBeforeFirstUseKeepsSavedCookies()
{
    QTemporaryDir dir;
    const QUrl url(QStringLiteral("http://www.example.com/"));
    {
        CookieJar earlier(dir.path());
        // The cookie is persistent through its max-age, and the end of this jar writes it to the
        // file.
        QVERIFY(earlier.setCookiesFromUrl(QNetworkCookie::parseCookies("saved=1; max-age=3600"), url));
    }
    {
        // The phone frame may merge the pages' cookies before it asked the jar anything.
        ListJar pages;
        pages.setAllCookies({cookie("fresh", "2", "www.example.com", QStringLiteral("/"), nextYear)});
        CookieJar jar(dir.path());
        // The merge has to read the saved file first. Otherwise save() would write a list with
        // just the fresh cookie, and the saved one would be lost.
        jar.mergeFrom(&pages);
        jar.save();
    }
    QStringList names;
    for (const QNetworkCookie &c : CookieJar(dir.path()).cookiesForUrl(url))
        names << QString::fromLatin1(c.name());
    names.sort();
    QCOMPARE(names, QStringList({QStringLiteral("fresh"), QStringLiteral("saved")}));
}

// clear() returns whether there was a file to delete: false while nothing has been written, true
// once save() has made the file.
void tst_CookieJar::clearDeletesFile()
{
    QTemporaryDir dir;
    CookieJar jar(dir.path());
    QVERIFY(jar.setCookiesFromUrl(QNetworkCookie::parseCookies("a=1; max-age=3600"), QUrl(QStringLiteral("http://www.example.com/"))));
    QVERIFY(!jar.clear());
    jar.save();
    QVERIFY(QFile::exists(jar.cookieFilePath()));

    QVERIFY(jar.clear());
    QVERIFY(!QFile::exists(jar.cookieFilePath()));
    // The cookies in memory have to go as well, or the jar would still hand them out after its
    // file is gone.
    QVERIFY(jar.cookiesForUrl(QUrl(QStringLiteral("http://www.example.com/"))).isEmpty());
}

QTEST_MAIN(tst_CookieJar)
#include "tst_cookiejar.moc"
