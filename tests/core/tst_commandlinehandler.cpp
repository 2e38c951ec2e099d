/*
 * Runs CommandLineHandler::parse() over a table of option lists and checks the stored values, the
 * error text and the lines written to the log. initTestCase(), which QtTest calls before the other
 * functions, prepares the settings file and then starts logging. The log file is shared by all
 * rows: newLogLines() returns what was added since its last call and keeps its place in
 * m_logOffset. So each test calls it once to discard older lines, parses, and calls it again for
 * its own.
 */
#include "core/CommandLineHandler.h"
#include "core/Log.h"
#include "core/Logger.h"
#include "core/Platform.h"

#include <QDir>
#include <QFile>
#include <QtTest>

class tst_CommandLineHandler : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void parse_data();
    void parse();
    void emptyList();

private:
    // The log lines written since the last call, without their time stamps.
    QByteArrayList newLogLines();

    // Counts the log bytes already read. It carries over from row to row, as QtTest runs them on
    // one object.
    qint64 m_logOffset = 0;
};

void tst_CommandLineHandler::initTestCase()
{
    const QString folder = Platform::dataFolder();
    // QFile::open() creates no missing folders. mkpath() also succeeds when the folder is already
    // there.
    QVERIFY(QDir().mkpath(folder));
    QFile settings(folder + QLatin1String(Logger::settingsFileName()));
    QVERIFY(settings.open(QIODevice::WriteOnly));
    settings.write("<?xml version=\"1.0\"?>\n<LogSetting><LOGLEVEL>4</LOGLEVEL></LogSetting>\n");
    // Closing flushes the settings to disk, so the file is complete before initLog() runs.
    settings.close();
    initLog();
}

QByteArrayList tst_CommandLineHandler::newLogLines()
{
    QFile log(logFilePath());
    // The offset stays as it is when the log cannot be opened. Both tests then fail on the empty
    // list, so a missing log does not pass unnoticed.
    if (!log.open(QIODevice::ReadOnly))
        return {};
    log.seek(m_logOffset);
    const QByteArray text = log.readAll();
    // Moves on by the bytes read: at offset 120, reading 80 more bytes gives 200, where the next
    // call starts.
    m_logOffset += text.size();
    QByteArrayList lines;
    for (const QByteArray &line : text.split('\n')) {
        // The line break at the end of the log leaves an empty last piece, skipped here. The cut
        // is at the first tab, so the second one, after the "CommandLineHandler " column,
        // survives. Without a tab, indexOf() gives -1 and the whole line is kept.
        if (!line.isEmpty())
            lines.append(line.mid(line.indexOf('\t') + 1));
    }
    return lines;
}

void tst_CommandLineHandler::parse_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("url");
    // As the rows show, a config.xml path alone gives 1, and 3 together with a url; Info.plist
    // gives 0; everything else, including no path at all, gives 4.
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("debug");
    // -1 is what port() returns as long as no number was taken.
    QTest::addColumn<int>("port");
    // The failure line, if any, after the "args=" line of every entry walked.
    QTest::addColumn<QByteArray>("failureLine");

    const QString app = QStringLiteral("/apps/demo/config.xml");
    QTest::newRow("folder app") << QStringList{"-f", app} << true << app << "" << 1 << false << -1 << QByteArray();
    QTest::newRow("option names ignore case")
        << QStringList{"-F", app, "-URL", "http://example.test/", "-Debug", "-PORT", "4000"} << true << app
        << "http://example.test/" << 3 << true << 4000 << QByteArray();
    QTest::newRow("preview with upper-case path and scheme")
        << QStringList{"-f", "/apps/CONFIG.XML", "-url", "HTTP://example.test/"} << true << "/apps/CONFIG.XML"
        << "HTTP://example.test/" << 3 << false << -1 << QByteArray();
    QTest::newRow("info.plist") << QStringList{"-f", "/w/Info.plist"} << true << "/w/Info.plist" << "" << 0 << false
                                << -1 << QByteArray();
    QTest::newRow("other path") << QStringList{"-f", "/w/app.wgt"} << true << "/w/app.wgt" << "" << 4 << false << -1
                                << QByteArray();
    // "-debug" is consumed as the path, so debug stays false, and the mode is 4 because that path
    // is no config.xml.
    QTest::newRow("-f takes the next entry as its value")
        << QStringList{"-f", "-debug"} << true << "-debug" << "" << 4 << false << -1 << QByteArray();
    QTest::newRow("file URL with an encoded blank")
        << QStringList{"-f", "file:///apps/my%20app/config.xml"} << true << "/apps/my app/config.xml" << "" << 1
        << false << -1 << QByteArray();
    QTest::newRow("later option wins") << QStringList{"-f", "/a/config.xml", "-f", app} << true << app << "" << 1
                                       << false << -1 << QByteArray();
    // Only the conversion to a number decides: 0 and -5 are both accepted and stored, so users of
    // port() have to expect values outside the range of real ports.
    QTest::newRow("port 0") << QStringList{"-port", "0"} << true << "" << "" << 4 << false << 0 << QByteArray();
    QTest::newRow("negative port") << QStringList{"-port", "-5"} << true << "" << "" << 4 << false << -5
                                   << QByteArray();

    // This refusal and the next one write no failure line; they show only in the return value and
    // the error text. The url is stored all the same.
    QTest::newRow("https URL without a path")
        << QStringList{"-url", "https://example.test/"} << false << "" << "https://example.test/" << 4 << false << -1
        << QByteArray();
    QTest::newRow("port that is no number") << QStringList{"-port", "abc"} << false << "" << "" << 4 << false << -1
                                            << QByteArray();
    QTest::newRow("-f without value") << QStringList{"-f"} << false << "" << "" << 4 << false << -1
                                      << QByteArray("CommandLineHandler \tCommandLineHandler INVALID_OPTIONS -f no arg");
    // Options walked before the failing one keep their effect: path and mode 1 remain although the
    // list is refused. The blank at the end of the log text belongs to the comparison.
    QTest::newRow("-url without value")
        << QStringList{"-f", app, "-url"} << false << app << "" << 1 << false << -1
        << QByteArray("CommandLineHandler \tCommandLineHandler INVALID_OPTIONS -url no arg ");
    // The refused address is stored and has already moved the mode from 1 to 3. The getters
    // therefore mean little until parse() has returned true.
    QTest::newRow("-url that is no web address")
        << QStringList{"-f", app, "-url", "ftp://example.test/"} << false << app << "ftp://example.test/" << 3
        << false << -1 << QByteArray("CommandLineHandler \tCommandLineHandler INVALID_OPTIONS -url not start with http");
    QTest::newRow("-port without value") << QStringList{"-port"} << false << "" << "" << 4 << false << -1
                                         << QByteArray("CommandLineHandler \tCommandLineHandler INVALID_OPTIONS -port no arg");
    QTest::newRow("lone word") << QStringList{"open"} << false << "" << "" << 4 << false << -1
                               << QByteArray("CommandLineHandler \tCommandLineHandler INVALID_OPTIONS no argument ");
}

void tst_CommandLineHandler::parse()
{
    QFETCH(QStringList, options);
    QFETCH(bool, accepted);
    QFETCH(QString, path);
    QFETCH(QString, url);
    QFETCH(int, mode);
    QFETCH(bool, debug);
    QFETCH(int, port);
    QFETCH(QByteArray, failureLine);

    newLogLines();
    CommandLineHandler handler;
    // A preset value shows that success leaves the caller's string alone, which an empty one could
    // not.
    QString error = QStringLiteral("untouched");
    // The leading entry takes the place of the program name. It is not walked: the first "args="
    // line has to name the first option.
    QCOMPARE(handler.parse(QStringList{"kordane"} + options, error), accepted);
    QCOMPARE(error, accepted ? QStringLiteral("untouched") : QStringLiteral("Invalid Args: Options are not valid"));
    QCOMPARE(handler.path(), path);
    QCOMPARE(handler.url(), url);
    QCOMPARE(handler.mode(), mode);
    QCOMPARE(handler.debug(), debug);
    QCOMPARE(handler.port(), port);

    // One "args=" line per option walked (values are not walked), then the
    // failure line; nothing else.
    const QByteArrayList lines = newLogLines();
    // first() and last() must not be called on an empty list.
    QVERIFY(!lines.isEmpty());
    QCOMPARE(lines.first(), QByteArray("CommandLineHandler \tCommandLineHandler args= ") + options.first().toUtf8());
    for (const QByteArray &line : lines.mid(0, lines.size() - (failureLine.isEmpty() ? 0 : 1)))
        QVERIFY2(line.startsWith("CommandLineHandler \tCommandLineHandler args= "), line);
    if (!failureLine.isEmpty())
        QCOMPARE(lines.last(), failureLine);
}

void tst_CommandLineHandler::emptyList()
{
    newLogLines();
    CommandLineHandler handler;
    QString error;
    // Here even the program name is absent. The error text is the same as for bad options, but the
    // log gets a line of its own and no "args=" line.
    QVERIFY(!handler.parse({}, error));
    QCOMPARE(error, QStringLiteral("Invalid Args: Options are not valid"));
    QCOMPARE(newLogLines(), QByteArrayList{"CommandLineHandler \tCommandLineHandler No args!"});
}

QTEST_GUILESS_MAIN(tst_CommandLineHandler)
#include "tst_commandlinehandler.moc"
