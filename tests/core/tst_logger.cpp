/*
 * Tests a file logger through real files: it writes a settings file into a fresh temporary folder,
 * starts one or more Logger instances there and reads back the log and its ".bak" to judge the
 * result. Text expansion is checked on its own as a static function, and the process-wide log path
 * through the free function logFilePath(). Tests with a _data partner run once for each row, so
 * the expected values sit in those tables and the test bodies stay short. The order of steps
 * matters: settings, and in the rotation test the old log and backup, must be on disk before
 * init(), since init() acts on what it finds there.
 */
#include "core/Log.h"
#include "core/Logger.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <thread>

namespace {

// Matches a stamp such as "Mon Jan 05 09:07:03 2024" and the tab after it. The day needs two
// digits, so a day padded with a space does not match. There is no end anchor, which lets
// concurrentWritersKeepLinesWhole() append the rest of a line to this pattern.
const QRegularExpression kStampedLine(QStringLiteral(
    "^(Sun|Mon|Tue|Wed|Thu|Fri|Sat) (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) \\d\\d \\d\\d:\\d\\d:\\d\\d \\d{4}\\t"));

// A file that cannot be opened gives an empty array, just as an empty file does. Tests that must
// tell the two apart ask QFile::exists() as well.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A failed QVERIFY records the failure but returns only from this helper; the calling test goes
// on. The QFile closes when it goes out of scope, so the content is in the file before a Logger
// looks for it.
void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

// A file of `size` bytes without writing them all.
void makeFileOfSize(const QString &path, qint64 size)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Growing an empty file leaves bytes that read back as zeros. startupRotation() recognises the
    // old log by these zeros.
    QVERIFY(file.resize(size));
}

// The body goes in as markup, without escaping, so rows can pass elements, comments or deep
// nesting.
QByteArray settings(const QByteArray &body)
{
    return "<?xml version=\"1.0\"?>\n<LogSetting>" + body + "</LogSetting>\n";
}

} // namespace

// Lets QVector<LogArg> travel through QVariant, which addColumn() and QFETCH need for the "args"
// column of expand_data().
Q_DECLARE_METATYPE(LogArg)

class tst_Logger : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs these slots in the order of declaration and pairs name_data() with name() by
    // the name alone, so both must be renamed together.
    void expand_data();
    void expand();
    void lineFormat();
    void levels();
    void settingsFile_data();
    void settingsFile();
    void startupRotation_data();
    void startupRotation();
    void unreadableSettingsLeaveLoggingOff_data();
    void unreadableSettingsLeaveLoggingOff();
    void onlyTheOwnerRotates();
    void sizeLimitHoldsWhileRunning();
    void concurrentWritersKeepLinesWhole();
    void processLogFollowsDataFolder();
};

// Escaping applies to arguments, not to the format: a "\n" in the format stays a line break, while
// one inside an argument comes out as \x0a. The row with a NUL byte gives the array's length, 6,
// because the text would otherwise end at the NUL, and splits its literal so that the "c" is not
// read as another hex digit of \x01.
void tst_Logger::expand_data()
{
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<QVector<LogArg>>("args");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("number, text and a literal percent")
        << QByteArray("x=%i y=%s%%\n") << QVector<LogArg>{5, "ab"} << QByteArray("x=5 y=ab%\n");
    // Since %d uses up no argument, the 7 is still there for %i, which gives "d7".
    QTest::newRow("%d prints d and takes nothing")
        << QByteArray("%d%i") << QVector<LogArg>{7} << QByteArray("d7");
    // The cast makes the argument a C string that is null. It still uses up its place: the 3 goes
    // to %i and not to %s.
    QTest::newRow("null C string prints nothing")
        << QByteArray("[%s][%i]") << QVector<LogArg>{static_cast<const char *>(nullptr), 3} << QByteArray("[][3]");
    QTest::newRow("trailing percent ends the text") << QByteArray("abc%") << QVector<LogArg>{} << QByteArray("abc");
    QTest::newRow("%c takes a character code") << QByteArray("%c%c") << QVector<LogArg>{65, 'b'} << QByteArray("Ab");
    // %l alone takes the 123, and the d after it is copied as text, which gives "123d".
    QTest::newRow("letter after %l is text again") << QByteArray("%ld") << QVector<LogArg>{123} << QByteArray("123d");
    QTest::newRow("negative numbers") << QByteArray("%i") << QVector<LogArg>{-42} << QByteArray("-42");
    QTest::newRow("bool prints as a number") << QByteArray("%i%i") << QVector<LogArg>{true, false} << QByteArray("10");
    QTest::newRow("QString as UTF-8") << QByteArray("%s") << QVector<LogArg>{QStringLiteral("\u00e9t\u00e9")}
                                      << QByteArray("\xc3\xa9t\xc3\xa9");
    QTest::newRow("QByteArray") << QByteArray("<%s>") << QVector<LogArg>{QByteArray("raw")} << QByteArray("<raw>");
    QTest::newRow("missing argument prints nothing") << QByteArray("a%sb%ic") << QVector<LogArg>{} << QByteArray("abc");
    QTest::newRow("number under %s") << QByteArray("%s") << QVector<LogArg>{12} << QByteArray("12");
    QTest::newRow("text under %i") << QByteArray("%i") << QVector<LogArg>{"t"} << QByteArray("t");
    // What peers send is quoted as text: its control bytes and bytes that are
    // no UTF-8 cannot break, forge or spoil a line.
    QTest::newRow("IDE bytes NUL, 0x01, 0xFF are escaped")
        << QByteArray("got: %s\n") << QVector<LogArg>{QByteArray("a\0b\x01" "c\xff", 6)}
        << QByteArray("got: a\\x00b\\x01c\\xff\n");
    QTest::newRow("a line break in a text forges no line")
        << QByteArray("%s\n") << QVector<LogArg>{QByteArray("x\n\tFake\tline\r")}
        << QByteArray("x\\x0a\\x09Fake\\x09line\\x0d\n");
    // The bytes c2 9b encode U+009B, a C1 control, so both are escaped. c2 a0 is U+00A0, the first
    // code after that range, and stays, as do the three-byte and four-byte characters behind it.
    QTest::newRow("DEL and C1 controls are escaped, other UTF-8 stays")
        << QByteArray("%s") << QVector<LogArg>{QByteArray("\x7f\xc2\x9b\xc2\xa0\xe2\x82\xac\xf0\x9f\x98\x80")}
        << QByteArray("\\x7f\\xc2\\x9b\xc2\xa0\xe2\x82\xac\xf0\x9f\x98\x80");
    // e2 82 is the start of a three-byte character whose last byte is absent; c0 af is a two-byte
    // form of "/", which UTF-8 forbids. Each byte is escaped by itself, so nothing of the input is
    // lost.
    QTest::newRow("cut and overlong sequences are escaped")
        << QByteArray("%s|%s") << QVector<LogArg>{QByteArray("\xe2\x82"), QByteArray("\xc0\xaf")}
        << QByteArray("\\xe2\\x82|\\xc0\\xaf");
    QTest::newRow("%c of a control code is escaped") << QByteArray("%c") << QVector<LogArg>{7} << QByteArray("\\x07");
}

void tst_Logger::expand()
{
    QFETCH(QByteArray, format);
    QFETCH(QVector<LogArg>, args);
    QFETCH(QByteArray, expected);
    QCOMPARE(Logger::expand(format.constData(), args.constData(), args.size()), expected);
}

// The three calls must give two lines. The second call has no line break, so the third continues
// on the same line, yet it writes its tag again in the middle of it. The log is read while the
// logger is still alive, so the text must have reached the file by the time write() returns.
void tst_Logger::lineFormat()
{
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    writeFile(folder + QLatin1String(Logger::settingsFileName()), settings("<LOGLEVEL>4</LOGLEVEL>"));
    Logger logger(folder);
    logger.init();
    const LogArg args[] = {5, "ab"};
    logger.write(4, "Tag", "x=%i y=%s%%\n", args, 2);
    logger.write(4, "Tag ", "no line break", nullptr, 0);
    logger.write(4, "Tag ", " same line\n", nullptr, 0);

    const QList<QByteArray> lines = readAll(logger.logFilePath()).split('\n');
    // Two line breaks split the content into three parts; the last part is empty because the log
    // ends with a break.
    QCOMPARE(lines.size(), 3);
    QVERIFY(lines.at(0).contains('\t'));
    QVERIFY2(kStampedLine.match(QString::fromUtf8(lines.at(0))).hasMatch(), lines.at(0));
    // The stamp changes with each run, so the exact comparison starts after the first tab.
    QCOMPARE(lines.at(0).mid(lines.at(0).indexOf('\t') + 1), QByteArray("Tag\tx=5 y=ab%"));
    QVERIFY2(lines.at(1).contains("\tTag \tno line break") && lines.at(1).endsWith("\tTag \t same line"), lines.at(1));
    QCOMPARE(lines.at(2), QByteArray());
}

// The configured level is itself included: with 3, levels 1 to 3 are written and 4 is dropped.
void tst_Logger::levels()
{
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    writeFile(folder + QLatin1String(Logger::settingsFileName()), settings("<LOGLEVEL>3</LOGLEVEL>"));
    Logger logger(folder);
    logger.init();
    for (int level = 1; level <= 4; ++level) {
        const LogArg arg[] = {level};
        logger.write(level, "L", "level %i\n", arg, 1);
    }
    const QByteArray log = readAll(logger.logFilePath());
    QVERIFY(log.contains("level 1\n") && log.contains("level 2\n") && log.contains("level 3\n"));
    QVERIFY(!log.contains("level 4"));
}

// "readable" is the result of readLogSettings() and says only that the document was read, not that
// it held a level. The row without a LogSetting element is readable and still keeps level -1. That
// level and a limit of 10000000 are the values left when the settings supply none.
void tst_Logger::settingsFile_data()
{
    QTest::addColumn<bool>("present");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("readable");
    QTest::addColumn<int>("level");
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<bool>("logCreated");

    QTest::newRow("no settings file") << false << QByteArray() << false << -1 << qint64(10000000) << false;
    QTest::newRow("not XML") << true << QByteArray("LOGLEVEL=4") << false << -1 << qint64(10000000) << false;
    QTest::newRow("no LogSetting element") << true << QByteArray("<Other><LOGLEVEL>4</LOGLEVEL></Other>") << true
                                           << -1 << qint64(10000000) << false;
    QTest::newRow("level 3, default size") << true << settings("<LOGLEVEL>3</LOGLEVEL>") << true << 3
                                           << qint64(10000000) << true;
    QTest::newRow("later element wins") << true << settings("<LOGLEVEL>1</LOGLEVEL><x/><LOGLEVEL>2</LOGLEVEL>")
                                        << true << 2 << qint64(10000000) << true;
    // Level 0 lies between off and on: the log file is created, but a message of level 1 is above
    // the threshold, so the file stays empty.
    QTest::newRow("level that is no number reads as 0") << true << settings("<LOGLEVEL>abc</LOGLEVEL>") << true
                                                        << 0 << qint64(10000000) << true;
    QTest::newRow("size of 1 million") << true << settings("<LOGLEVEL>4</LOGLEVEL><LOGSIZE>1</LOGSIZE>") << true
                                       << 4 << qint64(1000000) << true;
    // 3000 times 1000000 is 3000000000, above the largest signed 32-bit value, 2147483647, so the
    // limit has to be computed in 64 bits.
    QTest::newRow("size past 32 bits") << true << settings("<LOGLEVEL>4</LOGLEVEL><LOGSIZE>3000</LOGSIZE>")
                                       << true << 4 << qint64(3000000000LL) << true;
    // 9223372036854 is the largest count of millions that fits in a qint64. A larger LOGSIZE is
    // held at that count, so the product cannot overflow.
    QTest::newRow("huge size saturates") << true
                                         << settings("<LOGLEVEL>4</LOGLEVEL><LOGSIZE>99999999999999999999</LOGSIZE>")
                                         << true << 4 << qint64(9223372036854LL * 1000000) << true;
    QTest::newRow("negative level keeps logging off") << true << settings("<LOGLEVEL>-2</LOGLEVEL>") << true << -2
                                                      << qint64(10000000) << false;
    // Deep enough to exhaust the stack of a reader that recursed once per element. The level
    // stands before the nesting and must still count.
    const int depth = 100000;
    QTest::newRow("100,000 nested elements") << true
                                             << settings("<LOGLEVEL>4</LOGLEVEL>" + QByteArray("<a>").repeated(depth)
                                                         + QByteArray("</a>").repeated(depth))
                                             << true << 4 << qint64(10000000) << true;
    // The level 4 has been passed by the time the document breaks off, but must not take effect: a
    // file counts as a whole or not at all.
    QTest::newRow("cut short after a level") << true << QByteArray("<LogSetting><LOGLEVEL>4</LOGLEVEL><LOGSIZE>1")
                                             << false << -1 << qint64(10000000) << false;
    // The XML is well formed and the padding is only a comment, so nothing but the size can make
    // it unreadable.
    QTest::newRow("over 1 MiB") << true
                                << settings("<LOGLEVEL>4</LOGLEVEL><!--" + QByteArray(1024 * 1024, ' ') + "-->")
                                << false << -1 << qint64(10000000) << false;
}

void tst_Logger::unreadableSettingsLeaveLoggingOff_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("FIFO") << QStringLiteral("fifo");
    QTest::newRow("folder") << QStringLiteral("folder");
    QTest::newRow("link to /dev/zero") << QStringLiteral("device");
    QTest::newRow("no read permission") << QStringLiteral("unreadable");
}

// Opening a FIFO for reading normally blocks until a writer appears, and /dev/zero never ends, so
// a logger that simply read the path could hang here instead of failing. The file without read
// permission holds a valid level 4, which shows that level -1 comes from the refusal and not from
// the content.
void tst_Logger::unreadableSettingsLeaveLoggingOff()
{
    QFETCH(QString, kind);
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    const QString path = folder + QLatin1String(Logger::settingsFileName());
    if (kind == QLatin1String("fifo"))
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    else if (kind == QLatin1String("folder"))
        QVERIFY(QDir().mkdir(path));
    else if (kind == QLatin1String("device"))
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
    else
        writeFile(path, settings("<LOGLEVEL>4</LOGLEVEL>"));
    if (kind == QLatin1String("unreadable")) {
        QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
        // Some users, root for one, can read the file whatever its mode. Trying to open it finds
        // this out directly, and the row is then skipped because the condition cannot be set up.
        if (QFile(path).open(QIODevice::ReadOnly))
            QSKIP("this user reads every file");
    }

    Logger logger(folder);
    QVERIFY(!logger.readLogSettings());
    logger.init();
    QCOMPARE(logger.level(), -1);
    QVERIFY(!QFile::exists(logger.logFilePath()));
}

void tst_Logger::settingsFile()
{
    QFETCH(bool, present);
    QFETCH(QByteArray, content);
    QFETCH(bool, readable);
    QFETCH(int, level);
    QFETCH(qint64, limit);
    QFETCH(bool, logCreated);

    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    if (present)
        writeFile(folder + QLatin1String(Logger::settingsFileName()), content);
    // This instance only parses the settings and is never started, so the values compared come
    // from readLogSettings() alone. A second instance below goes through init() and shows whether
    // a log appears.
    Logger check(folder);
    QCOMPARE(check.readLogSettings(), readable);
    QCOMPARE(check.level(), level);
    QCOMPARE(check.sizeLimit(), limit);

    Logger logger(folder);
    logger.init();
    const LogArg arg[] = {"x"};
    logger.write(1, "T", "%s\n", arg, 1);
    QCOMPARE(QFile::exists(logger.logFilePath()), logCreated);
    if (logCreated && level < 1)
        QCOMPARE(readAll(logger.logFilePath()), QByteArray());
}

// An expectedBackupSize of -1 means that no ".bak" may exist afterwards. previousLogKept tells
// whether the new line was appended to the old log or went into a new one.
void tst_Logger::startupRotation_data()
{
    QTest::addColumn<QByteArray>("settingsBody");
    QTest::addColumn<qint64>("logSize");
    QTest::addColumn<QByteArray>("oldBackup");
    QTest::addColumn<qint64>("expectedBackupSize");
    QTest::addColumn<bool>("previousLogKept");

    const QByteArray level3 = "<LOGLEVEL>3</LOGLEVEL>";
    QTest::newRow("over-size log moved to .bak") << level3 << qint64(12000000) << QByteArray() << qint64(12000000)
                                                 << false;
    // Only a log larger than the limit is moved: 10000000 bytes at a limit of 10000000 stay, while
    // in the next row 1000001 bytes at a limit of 1000000 go.
    QTest::newRow("log at the limit stays") << level3 << qint64(10000000) << QByteArray() << qint64(-1) << true;
    QTest::newRow("size 1 rotates past a million") << level3 + "<LOGSIZE>1</LOGSIZE>" << qint64(1000001)
                                                   << QByteArray() << qint64(1000001) << false;
    // The text reads as 0, so the limit is 0 and even 10 bytes exceed it.
    QTest::newRow("size that is no number rotates any log") << level3 + "<LOGSIZE>abc</LOGSIZE>" << qint64(10)
                                                            << QByteArray() << qint64(10) << false;
    // In signed 32 bits the limit would wrap to -1294967296, and the 12 MB log would be moved by
    // mistake.
    QTest::newRow("size past 32 bits keeps a 12 MB log") << level3 + "<LOGSIZE>3000</LOGSIZE>" << qint64(12000000)
                                                         << QByteArray() << qint64(-1) << true;
    // The size limit and FLUSHLOG treat an existing ".bak" differently at startup. Here the backup
    // stays, with the 5 bytes of "older", and the log is dropped; in the flush row below, the
    // 10-byte log replaces the backup.
    QTest::newRow("over-size log with a .bak is deleted") << level3 << qint64(12000000) << QByteArray("older")
                                                          << qint64(5) << false;
    QTest::newRow("flush rotates once, dropping the older .bak") << level3 + "<FLUSHLOG>1</FLUSHLOG>" << qint64(10)
                                                                 << QByteArray("older") << qint64(10) << false;
    QTest::newRow("flush without an older .bak") << level3 + "<FLUSHLOG>1</FLUSHLOG>" << qint64(10) << QByteArray()
                                                 << qint64(10) << false;
    QTest::newRow("flush of 0 keeps the log") << level3 + "<FLUSHLOG>0</FLUSHLOG>" << qint64(10) << QByteArray()
                                              << qint64(-1) << true;
}

void tst_Logger::startupRotation()
{
    QFETCH(QByteArray, settingsBody);
    QFETCH(qint64, logSize);
    QFETCH(QByteArray, oldBackup);
    QFETCH(qint64, expectedBackupSize);
    QFETCH(bool, previousLogKept);

    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    writeFile(folder + QLatin1String(Logger::settingsFileName()), settings(settingsBody));
    Logger logger(folder);
    const QString log = logger.logFilePath();
    // The logger is constructed first only to learn the path. The old log and backup are laid down
    // before init(), which does the rotation.
    makeFileOfSize(log, logSize);
    if (!oldBackup.isEmpty())
        writeFile(log + QLatin1String(".bak"), oldBackup);

    logger.init();
    logger.write(3, "Run", "this run\n", nullptr, 0);

    // QFileInfo gives size 0 for a file that does not exist, so -1 is raised to 0 here, and the
    // next check tells a missing backup from an empty one.
    QCOMPARE(QFileInfo(log + QLatin1String(".bak")).size(), qMax<qint64>(expectedBackupSize, 0));
    QCOMPARE(QFile::exists(log + QLatin1String(".bak")), expectedBackupSize >= 0);
    QVERIFY(!QFile::exists(log + QLatin1String(".bak1")));
    const QByteArray content = readAll(log);
    QVERIFY(content.endsWith("\tRun\tthis run\n"));
    // A kept log still begins with the zeros from makeFileOfSize(), a new one with a stamp. At
    // most 16 bytes are compared, and only 10 when the old log had no more.
    QCOMPARE(content.startsWith(QByteArray(int(qMin<qint64>(logSize, 16)), '\0')), previousLogKept);
}

void tst_Logger::onlyTheOwnerRotates()
{
    // A second instance starts while the first runs: with FLUSHLOG set it
    // must not move the running instance's log aside.
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    writeFile(folder + QLatin1String(Logger::settingsFileName()),
              settings("<LOGLEVEL>3</LOGLEVEL><FLUSHLOG>1</FLUSHLOG>"));
    const QString backup = Logger(folder).logFilePath() + QLatin1String(".bak");
    {
        Logger running(folder);
        running.init();
        running.write(3, "Running", "before\n", nullptr, 0);
        {
            // The inner scope destroys the second instance while the first still runs, so the line
            // "after" also shows that its end does not disturb the first one's log.
            Logger handingOver(folder);
            handingOver.init();
            handingOver.write(3, "Second", "handed over\n", nullptr, 0);
        }
        running.write(3, "Running", "after\n", nullptr, 0);

        const QByteArray log = readAll(running.logFilePath());
        QVERIFY(log.contains("\tRunning\tbefore\n"));
        QVERIFY(log.contains("\tSecond\thanded over\n"));
        QVERIFY(log.contains("\tRunning\tafter\n"));
        QVERIFY(!QFile::exists(backup));
    }

    // Once the running instance is gone, the next start owns the log again.
    Logger next(folder);
    // FLUSHLOG is still set, so this start moves the log aside. Finding the line "after" in ".bak"
    // proves that the rotation took place and that the right file was moved.
    next.init();
    QVERIFY(readAll(backup).contains("\tRunning\tafter\n"));
}

void tst_Logger::sizeLimitHoldsWhileRunning()
{
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    writeFile(folder + QLatin1String(Logger::settingsFileName()), settings("<LOGLEVEL>4</LOGLEVEL><LOGSIZE>1</LOGSIZE>"));
    Logger logger(folder);
    logger.init();
    const QString log = logger.logFilePath();
    const QString backup = log + QLatin1String(".bak");
    // A later instance appends for a moment; it never moves the log.
    Logger later(folder);
    later.init();

    // Three and a half times the limit, as a flood of traces writes it.
    const QByteArray text(1000, 'x');
    const int lines = 3500;
    for (int i = 0; i < lines; ++i) {
        const LogArg args[] = {i, text};
        (i % 100 == 50 ? later : logger).write(4, "Trace", "%i %s\n", args, 2);
    }

    // Room for the one line that crosses the limit. A line takes at most 1037 bytes: 24 for the
    // stamp, 7 for the tag and its two tabs, up to 4 for the number, 1 for the space, 1000 for the
    // text and 1 for the break.
    const qint64 lineSize = 1100;
    QVERIFY2(QFileInfo(log).size() <= 1000000 + lineSize, QByteArray::number(QFileInfo(log).size()));
    QVERIFY2(QFileInfo(backup).size() <= 1000000 + lineSize, QByteArray::number(QFileInfo(backup).size()));
    QVERIFY(!QFile::exists(log + QLatin1String(".bak1")));
    // The newest lines are kept: the log, and before it the ".bak".
    const QByteArray newest = readAll(backup) + readAll(log);
    QVERIFY(newest.endsWith(QByteArray::number(lines - 1) + ' ' + text + '\n'));
    QVERIFY(newest.contains("\tTrace\t" + QByteArray::number(lines - 500) + ' '));
}

void tst_Logger::concurrentWritersKeepLinesWhole()
{
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    writeFile(folder + QLatin1String(Logger::settingsFileName()), settings("<LOGLEVEL>4</LOGLEVEL>"));
    Logger logger(folder);
    logger.init();
    const int linesPerThread = 2000;
    // The threads share one Logger by reference and only write. The checks run on the main thread
    // after both joins, when the log no longer changes.
    auto writer = [&logger](const char *tag) {
        for (int i = 0; i < linesPerThread; ++i) {
            const LogArg args[] = {QStringLiteral("a fairly long piece of text to widen the window"), i};
            logger.write(4, tag, "%s %i\n", args, 2);
        }
    };
    std::thread first(writer, "First");
    std::thread second(writer, "Second");
    first.join();
    second.join();

    const QList<QByteArray> lines = readAll(logger.logFilePath()).split('\n');
    // 4000 lines, and one empty part after the last line break. A lost or doubled break changes
    // this count even if the text is intact.
    QCOMPARE(lines.size(), 2 * linesPerThread + 1);
    // Anchored at both ends, so a line with a piece of the other thread's text inside it, or with
    // a part cut off, does not match.
    const QRegularExpression whole(kStampedLine.pattern() +
                                   QStringLiteral("(First|Second)\\ta fairly long piece of text to widen the window \\d+$"));
    for (int i = 0; i < lines.size() - 1; ++i)
        QVERIFY2(whole.match(QString::fromUtf8(lines.at(i))).hasMatch(), lines.at(i));
}

void tst_Logger::processLogFollowsDataFolder()
{
    // The program's own log lives in the data folder of the user (here the
    // test's private XDG_DATA_HOME), whatever the application names are.
    QCOMPARE(logFilePath(), QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME")) +
                                QStringLiteral("/Orvel/Kordane/Orvel_Kordane_Simulator.log"));
}

// Runs the tests with a QCoreApplication, so no display is needed. The .moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(tst_Logger)
#include "tst_logger.moc"
