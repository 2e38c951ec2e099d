/*
 * Checks how DeviceSkinParameters reads a phone skin: a folder with a text file of settings and
 * the pictures it names. A typical test builds a throwaway folder through SkinFolder, writes
 * pictures and skin text into it, calls load, and compares the resulting fields or the exact error
 * text. One test feeds parse from a text stream instead, which leaves it to set the folder prefix
 * itself. Tests share nothing but the constant Pictures, so they can run alone or in any order.
 * Where a slot has a partner ending in _data, the partner fills a table and the slot runs once per
 * row.
 */
#include "device/DeviceSkinParameters.h"
#include "device/PhoneKeys.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtTest>

#include <sys/stat.h>

namespace {

// A skin folder "Phone" in a temporary folder, with the pictures a test names.
class SkinFolder
{
public:
    // The folder's name matters: load looks for a skin file named after its folder, so "Phone"
    // must hold "Phone.skin".
    SkinFolder()
    {
        QDir(m_root.path()).mkdir(QStringLiteral("Phone"));
    }

    QString root() const { return m_root.path(); }
    QString folder() const { return m_root.path() + QStringLiteral("/Phone"); }

    // A failed QVERIFY in this helper marks the test as failed but returns only from the helper,
    // so the calling test runs on. The format is given as PNG, so the file name's suffix plays no
    // part in the writing.
    void writeImage(const QString &name, const QSize &size = QSize(40, 60)) const
    {
        QImage image(size, QImage::Format_ARGB32);
        image.fill(Qt::darkGray);
        QVERIFY(image.save(folder() + QLatin1Char('/') + name, "PNG"));
    }

    // Opening for writing empties an existing file, which lets a test replace a good picture with
    // a damaged one. The file closes when the method returns, so the bytes are on disk before load
    // reads them.
    void writeFile(const QString &name, const QByteArray &content) const
    {
        QFile file(folder() + QLatin1Char('/') + name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    void writeSkin(const QByteArray &content) const { writeFile(QStringLiteral("Phone.skin"), content); }

private:
    // Removes the folder and its content when the SkinFolder goes away, so the object must outlive
    // each load, and loadDownImage too, which reads its file later.
    QTemporaryDir m_root;
};

// The shortest start of a valid skin: the first line selects the key format, and both pictures are
// required. It ends with a newline so that tests can append further lines directly.
const QByteArray Pictures = "[SkinFile]\nUp=up.png\nDown=down.png\n";

} // namespace

// Qt Test finds the tests through the private slots, so a new test must be declared there to run.
// A slot ending in _data is no test itself; it is called before the slot whose name it extends.
class tst_DeviceSkinParameters : public QObject
{
    Q_OBJECT

private slots:
    void findingTheFile_data();
    void findingTheFile();
    void failures_data();
    void failures();
    void keyFormat();
    void keyValueQuirks_data();
    void keyValueQuirks();
    void areaLines_data();
    void areaLines();
    void areasEndTheKeySection();
    void fewerAreasThanAnnounced_data();
    void fewerAreasThanAnnounced();
    void floatButtons();
    void oldFormat();
    void picturesDrawTheFilesPixels();
    void damagedPicturesFailTheLoad_data();
    void damagedPicturesFailTheLoad();
    void fifoIsNotRead_data();
    void fifoIsNotRead();
};

// Three ways to name the same skin; the test expects the same result from each of them.
void tst_DeviceSkinParameters::findingTheFile_data()
{
    QTest::addColumn<QString>("relativePath");
    QTest::newRow("folder") << QStringLiteral("Phone");
    // The extra slash must not show up in the results: the folder prefix still has to end in
    // exactly one.
    QTest::newRow("folder with trailing slash") << QStringLiteral("Phone/");
    QTest::newRow("the skin file itself") << QStringLiteral("Phone/Phone.skin");
}

void tst_DeviceSkinParameters::findingTheFile()
{
    QFETCH(QString, relativePath);
    SkinFolder skin;
    skin.writeImage(QStringLiteral("up.png"));
    skin.writeImage(QStringLiteral("down.png"));
    skin.writeSkin(Pictures + "Screen=5 6 30 40\n");

    DeviceSkinParameters parameters;
    QString message;
    QVERIFY(parameters.load(skin.root() + QLatin1Char('/') + relativePath, &message));
    QVERIFY2(message.isEmpty(), qPrintable(message));
    // The prefix ends in a slash because picture names from the skin file are appended to it
    // directly.
    QCOMPARE(parameters.folderPrefix, skin.folder() + QLatin1Char('/'));
    QCOMPARE(parameters.upFile, skin.folder() + QStringLiteral("/up.png"));
    QCOMPARE(parameters.downFile, skin.folder() + QStringLiteral("/down.png"));
    QCOMPARE(parameters.upImage.size(), QSize(40, 60));
    // The down picture waits for its first use.
    QVERIFY(parameters.downImage.isNull());
    QVERIFY(parameters.loadDownImage(&message));
    QCOMPARE(parameters.downImage.size(), QSize(40, 60));
    // The four words are x, y, width and height, not two corners: "5 6 30 40" is a rectangle 30
    // wide and 40 high at (5, 6).
    QCOMPARE(parameters.screen, QRect(5, 6, 30, 40));
    // Without a Closed or status bar line these stay at their defaults, and their absence is no
    // error.
    QVERIFY(parameters.closedImage.isNull());
    QVERIFY(!parameters.hasStatusbar);
}

// In paths and messages '@' stands for the temporary folder, whose name is known only when the
// test runs. An empty skinFile means that no skin file is written at all.
void tst_DeviceSkinParameters::failures_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("skinFile");
    QTest::addColumn<QStringList>("images");
    QTest::addColumn<QString>("message");

    const QStringList upDown = { QStringLiteral("up.png"), QStringLiteral("down.png") };
    // Errors found while reading the content come behind this prefix; a file that is not found or
    // cannot be opened has a message of its own.
    const QString unread = QStringLiteral("The skin configuration file '@/Phone/Phone.skin' could not be read: ");

    // The path is given with a trailing slash but reported without it.
    QTest::newRow("neither folder nor file") << QStringLiteral("@/Other/") << QByteArray() << QStringList()
        << QStringLiteral("The skin directory '@/Other' does not contain a configuration file.");
    QTest::newRow("folder without its skin file") << QStringLiteral("@/Phone") << QByteArray() << QStringList()
        << QStringLiteral("The skin configuration file '@/Phone/Phone.skin' could not be opened.");
    QTest::newRow("line without equals sign") << QStringLiteral("@/Phone")
        << QByteArray(Pictures + "Screen 0 0 10 10\n") << upDown << unread + QStringLiteral("Syntax error: Screen 0 0 10 10");
    // The key is all the text before the equals sign, so "Up " is not "Up" and counts as an
    // unknown key, which is no error. The up picture's path is then the bare folder prefix, which
    // is why the message ends in "Phone/".
    QTest::newRow("blank before the equals sign leaves Up unset") << QStringLiteral("@/Phone")
        << QByteArray("[SkinFile]\nUp =up.png\nDown=down.png\n") << upDown
        << unread + QStringLiteral("The skin \"up\" image file '@/Phone/' does not exist.");
    QTest::newRow("keys are case-sensitive") << QStringLiteral("@/Phone")
        << QByteArray("[SkinFile]\nup=up.png\nDown=down.png\n") << upDown
        << unread + QStringLiteral("The skin \"up\" image file '@/Phone/' does not exist.");
    // Blanks are dropped only in front of the value: "   up.png  " becomes "up.png  ", and no file
    // has that name.
    QTest::newRow("trailing blanks stay part of the file name") << QStringLiteral("@/Phone")
        << QByteArray("[SkinFile]\nUp=   up.png  \nDown=down.png\n") << upDown
        << unread + QStringLiteral("The skin \"up\" image file '@/Phone/up.png  ' does not exist.");
    QTest::newRow("missing down picture") << QStringLiteral("@/Phone")
        << Pictures << QStringList { QStringLiteral("up.png") }
        << unread + QStringLiteral("The skin \"down\" image file '@/Phone/down.png' does not exist.");
    // The closed picture is optional only as long as no line names it; once named, it must exist.
    // The same goes for the home screen, cursor and status bar pictures below.
    QTest::newRow("missing closed picture") << QStringLiteral("@/Phone")
        << QByteArray(Pictures + "Closed=closed.png\n") << upDown
        << unread + QStringLiteral("The skin \"closed\" image file '@/Phone/closed.png' does not exist.");
    QTest::newRow("missing portrait home screen") << QStringLiteral("@/Phone")
        << QByteArray(Pictures + "HomescreenPortrait=hp.png 0 0 10 10\n") << upDown
        << unread + QStringLiteral("The skin \"Homescreen Portrait\" image file '@/Phone/hp.png' does not exist.");
    QTest::newRow("missing landscape home screen") << QStringLiteral("@/Phone")
        << QByteArray(Pictures + "HomescreenLandscape=hl.png 0 0 10 10\n") << upDown
        << unread + QStringLiteral("The skin \"Homescreen Landscape\" image file '@/Phone/hl.png' does not exist.");
    QTest::newRow("missing cursor") << QStringLiteral("@/Phone")
        << QByteArray(Pictures + "Cursor=cursor.png 1 2\n") << upDown
        << unread + QStringLiteral("The skin cursor image file '@/Phone/cursor.png' does not exist.");
    QTest::newRow("missing portrait status bar") << QStringLiteral("@/Phone")
        << QByteArray(Pictures + "StatusbarPortrait=sp.png\n") << upDown
        << unread + QStringLiteral("The skin \"Statusbar Portrait\" image file '@/Phone/sp.png' does not exist.");
    QTest::newRow("missing landscape status bar") << QStringLiteral("@/Phone")
        << QByteArray(Pictures + "StatusbarLandscape=sl.png\n") << upDown
        << unread + QStringLiteral("The skin \"Statusbar Landscape\" image file '@/Phone/sl.png' does not exist.");
    // The lines stand in the reverse of the checking order, and all three files are missing. The
    // closed picture is still reported, so the order of the checks is fixed and does not follow
    // the lines.
    QTest::newRow("pictures are checked in order") << QStringLiteral("@/Phone")
        << QByteArray(Pictures + "StatusbarPortrait=sp.png\nCursor=cursor.png 1 2\nClosed=closed.png\n") << upDown
        << unread + QStringLiteral("The skin \"closed\" image file '@/Phone/closed.png' does not exist.");
    // The test writes broken.png with plain text in it, so the check for existence passes and
    // decoding is what fails.
    QTest::newRow("picture that cannot be decoded") << QStringLiteral("@/Phone")
        << QByteArray(Pictures + "Closed=broken.png\n") << upDown
        << unread + QStringLiteral("The image file '@/Phone/broken.png' could not be loaded.");
    // The down picture is not kept after load, yet a bad one must be reported by load and not at
    // the first key press.
    QTest::newRow("down picture that is no picture") << QStringLiteral("@/Phone")
        << QByteArray("[SkinFile]\nUp=up.png\nDown=broken.png\n") << upDown
        << unread + QStringLiteral("The image file '@/Phone/broken.png' could not be loaded.");
    // An area needs at least six words: name, key code and two points. The empty line after the
    // count is not the faulty one, because the line right after "Areas=" is skipped whatever it
    // holds.
    QTest::newRow("area line with five words") << QStringLiteral("@/Phone")
        << QByteArray(Pictures + "Areas=1\n\nSoft 0x1100004 1 2 3\n") << upDown
        << unread + QStringLiteral("Syntax error in area definition: Soft 0x1100004 1 2 3");
    // A float button needs eight words: name, key code, x, y, width, height and the two anchors.
    // The second anchor is missing here. Unlike with areas, no line is skipped after the count.
    QTest::newRow("float button line with seven words") << QStringLiteral("@/Phone")
        << QByteArray(Pictures + "FloatButtons=1\nOrientation 0x10 4 4 16 16 top\n") << upDown
        << unread + QStringLiteral("Syntax error in floating button definition: Orientation 0x10 4 4 16 16 top");
}

void tst_DeviceSkinParameters::failures()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, skinFile);
    QFETCH(QStringList, images);
    QFETCH(QString, message);

    SkinFolder skin;
    for (const QString &image : qAsConst(images))
        skin.writeImage(image);
    // Written for every row, though only two rows name it; a file that the skin does not mention
    // has no effect.
    skin.writeFile(QStringLiteral("broken.png"), "not a picture");
    // Leaving the file out is what produces the "could not be opened" row; an empty file would be
    // a different case.
    if (!skinFile.isEmpty())
        skin.writeSkin(skinFile);

    DeviceSkinParameters parameters;
    QString error;
    // QString::replace changes the string in place, so it works on a copy of the fetched value.
    QVERIFY(!parameters.load(QString(path).replace(QLatin1Char('@'), skin.root()), &error));
    QCOMPARE(error, QString(message).replace(QLatin1Char('@'), skin.root()));
}

// Sets the known keys together in one file, with a comment, an empty line and an unknown key
// between them, to show that none of these disturbs the others.
void tst_DeviceSkinParameters::keyFormat()
{
    SkinFolder skin;
    // Each picture the skin names must be there, or load would stop at the first one missing.
    for (const char *name : { "up.png", "down.png", "closed.png", "hp.png", "hl.png", "cursor.png", "sp.png", "sl.png" })
        skin.writeImage(QString::fromLatin1(name));
    // The lists of area names must come before "Areas=6", because a count other than 0 ends the
    // key lines. The line after the count is skipped: with its four words it would otherwise be a
    // syntax error. The six area lines follow, numbered from 0 in the checks below.
    skin.writeSkin(
        "[SkinFile]\n"
        "# a comment\n"
        "\n"
        "Up=up.png\n"
        "Down=down.png\n"
        "Closed=closed.png\n"
        "Screen=10 20 240 320\n"
        "BackScreen=1 2 3 4\n"
        "ClosedScreen=5 6 7 8\n"
        "ScreenDepth=16\n"
        "Cursor=cursor.png 3 4\n"
        "HasMouseHover=false\n"
        "Portrait=true\n"
        "Landscape=true\n"
        "Homescreen=true\n"
        "HomescreenPortrait=hp.png 1 2 30 40\n"
        "HomescreenLandscape=hl.png 5 6 70 80\n"
        "StatusbarPortrait=sp.png\n"
        "StatusbarLandscape=sl.png\n"
        "Unknown=whatever\n"
        "ClosedAreas=Hinge Clock\n"
        "ToggleAreas=Lock Light\n"
        "ToggleActiveAreas=Light\n"
        "Areas=6\n"
        "this line is skipped\n"
        "Lock 0x100 0 0 10 10\n"
        "Hinge 0x1100006 0 10 10 20\n"
        "Clock 0x101 0 20 10 30\n"
        "Light 0x102 0 30 10 40\n"
        "Joystick 0 10 10 30 30\n"
        "light 0x103 0 40 10 50\n");

    DeviceSkinParameters p;
    QString message;
    QVERIFY2(p.load(skin.folder(), &message), qPrintable(message));
    const QString prefix = skin.folder() + QLatin1Char('/');
    QCOMPARE(p.closedFile, prefix + QStringLiteral("closed.png"));
    QCOMPARE(p.cursorFile, prefix + QStringLiteral("cursor.png"));
    QCOMPARE(p.statusbarPortraitFile, prefix + QStringLiteral("sp.png"));
    QCOMPARE(p.statusbarLandscapeFile, prefix + QStringLiteral("sl.png"));
    QCOMPARE(p.homescreenPortraitFile, prefix + QStringLiteral("hp.png"));
    QCOMPARE(p.homescreenLandscapeFile, prefix + QStringLiteral("hl.png"));
    for (const QImage *image : { &p.closedImage, &p.cursorImage, &p.statusbarPortraitImage,
                                 &p.statusbarLandscapeImage, &p.homescreenPortraitImage, &p.homescreenLandscapeImage })
        QVERIFY(!image->isNull());
    QCOMPARE(p.screen, QRect(10, 20, 240, 320));
    QCOMPARE(p.backScreen, QRect(1, 2, 3, 4));
    QCOMPARE(p.closedScreen, QRect(5, 6, 7, 8));
    QCOMPARE(p.screenDepth, 16);
    QCOMPARE(p.cursorHotSpot, QPoint(3, 4));
    QVERIFY(!p.hasMouseHover);
    QVERIFY(p.portrait);
    QVERIFY(p.landscape);
    QVERIFY(p.homescreen);
    // No key sets this directly; it follows from the status bar pictures.
    QVERIFY(p.hasStatusbar);
    QCOMPARE(p.homescreenPortraitRect, QRect(1, 2, 30, 40));
    QCOMPARE(p.homescreenLandscapeRect, QRect(5, 6, 70, 80));

    QCOMPARE(p.areas.size(), 6);
    // The joystick is found by its area name; "Joystick" is the fifth area line, so its index is
    // 4.
    QCOMPARE(p.joystickIndex, 4);
    QCOMPARE(p.toggleAreaIndexes, QList<int>({ 0, 3 }));
    // Both areas are listed in ToggleAreas, but only Light is in ToggleActiveAreas as well, so
    // only Light starts with toggleActive set.
    QVERIFY(p.areas.at(0).toggle && !p.areas.at(0).toggleActive);
    QVERIFY(p.areas.at(3).toggle && p.areas.at(3).toggleActive);
    QVERIFY2(!p.areas.at(5).toggle, "area names compare case-sensitively");
    // Hinge and Clock, areas 1 and 2, are the names listed in ClosedAreas; Lock is not among them.
    QVERIFY(p.areas.at(1).activeWhenClosed);
    QVERIFY(p.areas.at(2).activeWhenClosed);
    QVERIFY(!p.areas.at(0).activeWhenClosed);
    // Ties the number 0x1100006 written in skin files to the constant: changing the constant's
    // value would change what existing skins mean.
    QCOMPARE(p.areas.at(1).keyCode, int(PhoneKeyFlip));
}

// Each row adds its lines after Pictures and names one field to look at. The name must be an entry
// in the table that the test builds.
void tst_DeviceSkinParameters::keyValueQuirks_data()
{
    QTest::addColumn<QByteArray>("lines");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("expected");

    QTest::newRow("blanks after the equals sign are skipped") << QByteArray("Screen=   1 2 3 4") << "screen" << QVariant(QRect(1, 2, 3, 4));
    QTest::newRow("a key given twice keeps its last value") << QByteArray("Screen=1 2 3 4\nScreen=5 6 7 8") << "screen" << QVariant(QRect(5, 6, 7, 8));
    // Key values are split at each single blank, so "1  3 4" gives the four words "1", "", "3" and
    // "4". Area lines differ: there a run of blanks separates only once.
    QTest::newRow("two blanks give an empty word that reads as 0") << QByteArray("Screen=1  3 4") << "screen" << QVariant(QRect(1, 0, 3, 4));
    QTest::newRow("screen with too few words is ignored") << QByteArray("Screen=1 2 3") << "screen" << QVariant(QRect());
    // The whole line is dropped, file name included. That is why the missing c.png does not fail
    // the parse.
    QTest::newRow("cursor with too few words is ignored") << QByteArray("Cursor=c.png 1") << "cursor" << QVariant(QString());
    QTest::newRow("mouse hover is on by default") << QByteArray() << "hasMouseHover" << QVariant(true);
    QTest::newRow("mouse hover 1") << QByteArray("HasMouseHover=1") << "hasMouseHover" << QVariant(true);
    // Hover is on by default, but a value that is present must be "true" or "1" in these rows to
    // keep it on; "yes" switches it off.
    QTest::newRow("mouse hover yes") << QByteArray("HasMouseHover=yes") << "hasMouseHover" << QVariant(false);
    QTest::newRow("portrait only for true") << QByteArray("Portrait=TRUE") << "portrait" << QVariant(false);
    QTest::newRow("home screen with four words is ignored") << QByteArray("HomescreenPortrait=hp.png 1 2 3") << "homescreenPortraitFile" << QVariant(QString());
    // Each number is limited to the range from -1000000 to 1000000 before it goes into the
    // rectangle. QRect keeps its right edge as x + width - 1, and -2147483648 + 0 - 1 would
    // overflow an int.
    QTest::newRow("coordinates beyond any screen are bounded") << QByteArray("Screen=-2147483648 2147483647 0 -2147483648")
                                                                << "screen" << QVariant(QRect(-1000000, 1000000, 0, -1000000));
    // With a count of 0 no line is skipped either, so the Portrait line right behind it is still
    // read as a key.
    QTest::newRow("area count 0 does not end the keys") << QByteArray("Areas=0\nPortrait=true") << "portrait" << QVariant(true);
    // The Landscape line is the one skipped after the count. No area line follows, which also
    // brings the warning that the test expects for this row.
    QTest::newRow("a non-zero area count ends the keys") << QByteArray("Areas=1\nLandscape=true") << "landscape" << QVariant(false);
}

// Calls parse directly on text in memory, so only the pictures need to be on disk.
void tst_DeviceSkinParameters::keyValueQuirks()
{
    QFETCH(QByteArray, lines);
    QFETCH(QString, field);
    QFETCH(QVariant, expected);

    SkinFolder skin;
    skin.writeImage(QStringLiteral("up.png"));
    skin.writeImage(QStringLiteral("down.png"));
    DeviceSkinParameters p;
    // load would set this; without it parse would look for up.png relative to the working
    // directory.
    p.folderPrefix = skin.folder() + QLatin1Char('/');
    // The stream keeps a pointer to this array, so it must be a named variable that lives as long
    // as the stream.
    QByteArray text = Pictures + lines + '\n';
    QTextStream stream(&text);
    // An announced message that does not arrive fails the test, so it may be announced only for
    // the row that causes it, and before parse runs.
    if (lines.startsWith("Areas=1"))
        QTest::ignoreMessage(QtWarningMsg, "Mismatch in number of areas, expected 1, got 0.");
    QString message;
    QVERIFY2(p.parse(stream, &message), qPrintable(message));

    // A row naming a field that is absent here would get an invalid QVariant and fail the
    // comparison.
    const QHash<QString, QVariant> fields = {
        { QStringLiteral("screen"), p.screen },
        { QStringLiteral("cursor"), p.cursorFile },
        { QStringLiteral("hasMouseHover"), p.hasMouseHover },
        { QStringLiteral("portrait"), p.portrait },
        { QStringLiteral("landscape"), p.landscape },
        { QStringLiteral("homescreenPortraitFile"), p.homescreenPortraitFile },
    };
    QCOMPARE(fields.value(field), expected);
}

void tst_DeviceSkinParameters::areaLines_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("keyCode");
    QTest::addColumn<QPolygon>("polygon");
    QTest::addColumn<QString>("text");

    // The five numbers after name and code make two points, (1, 2) and (3, 4), the opposite
    // corners of a rectangle. The fifth number has no partner and is dropped.
    QTest::newRow("seven words make a rectangle") << QByteArray("Soft 0x1100004 1 2 3 4 5")
        << "Soft" << 0x1100004 << QPolygon(QVector<QPoint>{ QPoint(1, 2), QPoint(3, 4) }) << QString();
    // Six numbers make three points. One word more than in the row above is what turns a rectangle
    // into a triangle.
    QTest::newRow("eight words make a triangle") << QByteArray("Up 0x1100014 1 2 3 4 5 6")
        << "Up" << 0x1100014 << QPolygon(QVector<QPoint>{ QPoint(1, 2), QPoint(3, 4), QPoint(5, 6) }) << QString();
    QTest::newRow("tabs and runs of blanks separate words") << QByteArray("Ok\t0x1100009  \t1 2\t\t3 4")
        << "Ok" << 0x1100009 << QPolygon(QVector<QPoint>{ QPoint(1, 2), QPoint(3, 4) }) << QString();
    // The quotes are removed from the name. A name of one character is also the key's text, while
    // longer ones such as "Soft" leave the text empty. The code 53 has no 0x prefix and is read as
    // decimal.
    QTest::newRow("quoted letter is name and text") << QByteArray("\"5\" 53 0 0 9 9")
        << "5" << 53 << QPolygon(QVector<QPoint>{ QPoint(0, 0), QPoint(9, 9) }) << "5";
    QTest::newRow("unquoted letter is name and text") << QByteArray("q 0x51 0 0 9 9")
        << "q" << 0x51 << QPolygon(QVector<QPoint>{ QPoint(0, 0), QPoint(9, 9) }) << "q";
    QTest::newRow("upper-case hex prefix") << QByteArray("Key 0X1F 0 0 9 9")
        << "Key" << 31 << QPolygon(QVector<QPoint>{ QPoint(0, 0), QPoint(9, 9) }) << QString();
    // A bad code is not a syntax error; only the number of words is checked.
    QTest::newRow("a code that is no number reads as 0") << QByteArray("Key zz 0 0 9 9")
        << "Key" << 0 << QPolygon(QVector<QPoint>{ QPoint(0, 0), QPoint(9, 9) }) << QString();
    // The blank in front yields an empty first word, so the line has the six words it needs: "",
    // "0x41", "0", "0", "9" and "9". If that word were dropped, only five would remain and the
    // load would fail.
    QTest::newRow("a leading blank gives an empty name") << QByteArray(" 0x41 0 0 9 9")
        << "" << 0x41 << QPolygon(QVector<QPoint>{ QPoint(0, 0), QPoint(9, 9) }) << QString();
}

void tst_DeviceSkinParameters::areaLines()
{
    QFETCH(QByteArray, line);
    QFETCH(QString, name);
    QFETCH(int, keyCode);
    QFETCH(QPolygon, polygon);
    QFETCH(QString, text);

    SkinFolder skin;
    skin.writeImage(QStringLiteral("up.png"));
    skin.writeImage(QStringLiteral("down.png"));
    // The line is written twice although one area is announced. The first copy is the line skipped
    // after the count; then the comment and the empty line are passed over, and the second copy is
    // the area that is read.
    skin.writeSkin(Pictures + "Areas=1\n" + line + "\n# comment\n\n" + line + '\n');

    DeviceSkinParameters p;
    QString message;
    QVERIFY2(p.load(skin.folder(), &message), qPrintable(message));
    QCOMPARE(p.areas.size(), 1);
    const SkinKeyArea &area = p.areas.first();
    QCOMPARE(area.name, name);
    QCOMPARE(area.keyCode, keyCode);
    QCOMPARE(area.polygon, polygon);
    QCOMPARE(area.text, text);
    // No area is called "Joystick", which is marked by -1, as 0 would be a valid index.
    QCOMPARE(p.joystickIndex, -1);
}

// After the count, a line that looks like a key is still an area. "Lost" is skipped,
// "Portrait=true 9 0 0 1 1" becomes area 0 with "Portrait=true" as its name, and the portrait
// setting stays false.
void tst_DeviceSkinParameters::areasEndTheKeySection()
{
    SkinFolder skin;
    skin.writeImage(QStringLiteral("up.png"));
    skin.writeImage(QStringLiteral("down.png"));
    skin.writeSkin(Pictures + "Areas=2\nLost 0x1 0 0 1 1\nPortrait=true 9 0 0 1 1\nJoystick 7 0 0 1 1\n");

    DeviceSkinParameters p;
    QString message;
    QVERIFY2(p.load(skin.folder(), &message), qPrintable(message));
    QCOMPARE(p.areas.size(), 2);
    QCOMPARE(p.areas.at(0).name, QStringLiteral("Portrait=true"));
    QCOMPARE(p.areas.at(1).name, QStringLiteral("Joystick"));
    QCOMPARE(p.joystickIndex, 1);
    QVERIFY(!p.portrait);
}

void tst_DeviceSkinParameters::fewerAreasThanAnnounced_data()
{
    QTest::addColumn<QByteArray>("count");
    QTest::addColumn<QByteArray>("warning");
    QTest::newRow("one line short") << QByteArray("3") << QByteArray("expected 3, got 2.");
    // This is the greatest 32-bit int. The row passes only if the count is not used to reserve
    // room for that many areas in advance.
    QTest::newRow("a count no memory could hold") << QByteArray("2147483647") << QByteArray("expected 2147483647, got 2.");
}

// Too few area lines are worth a warning but do not fail the load: the areas that are there are
// kept.
void tst_DeviceSkinParameters::fewerAreasThanAnnounced()
{
    QFETCH(QByteArray, count);
    QFETCH(QByteArray, warning);
    SkinFolder skin;
    skin.writeImage(QStringLiteral("up.png"));
    skin.writeImage(QStringLiteral("down.png"));
    // The empty line takes the place of the skipped one, so both A and B count as areas.
    skin.writeSkin(Pictures + "Areas=" + count + "\n\nA 1 0 0 1 1\nB 2 0 0 1 1\n");

    QTest::ignoreMessage(QtWarningMsg, ("Mismatch in number of areas, " + warning).constData());
    DeviceSkinParameters p;
    QString message;
    QVERIFY2(p.load(skin.folder(), &message), qPrintable(message));
    QCOMPARE(p.areas.size(), 2);
}

void tst_DeviceSkinParameters::floatButtons()
{
    SkinFolder skin;
    skin.writeImage(QStringLiteral("up.png"));
    skin.writeImage(QStringLiteral("down.png"));
    // Words after the two anchors form the style, joined by single blanks: "flat   blue" becomes
    // "flat blue". The button lines start right behind their count, and after three of them key
    // lines go on.
    skin.writeSkin(Pictures +
        "FloatButtons=3\n"
        "Orientation 0x1100020 4 5 16 17 bottom right\n"
        "Home 12 1 2 3 4 top left flat   blue\n"
        "Back 0Xa 1 2 3 4 Top Left\n"
        "Portrait=true\n");

    DeviceSkinParameters p;
    QString message;
    QVERIFY2(p.load(skin.folder(), &message), qPrintable(message));
    QCOMPARE(p.floatButtonCount, 3);
    QCOMPARE(p.floatButtons.size(), 3);
    const SkinFloatButton &orientation = p.floatButtons.at(0);
    QCOMPARE(orientation.name, QStringLiteral("Orientation"));
    QCOMPARE(orientation.keyCode, 0x1100020);
    QCOMPARE(orientation.position, QPoint(4, 5));
    QCOMPARE(orientation.size, QSize(16, 17));
    QCOMPARE(orientation.verticalAnchor, int(SkinFloatButton::Bottom));
    QCOMPARE(orientation.horizontalAnchor, int(SkinFloatButton::Right));
    // The line ends with its anchors, so there are no words left for a style.
    QCOMPARE(orientation.style, QString());
    const SkinFloatButton &home = p.floatButtons.at(1);
    QCOMPARE(home.verticalAnchor, int(SkinFloatButton::Top));
    QCOMPARE(home.horizontalAnchor, int(SkinFloatButton::Left));
    QCOMPARE(home.style, QStringLiteral("flat blue"));
    const SkinFloatButton &back = p.floatButtons.at(2);
    QCOMPARE(back.keyCode, 10);
    // Anchor words compare case-sensitively: "Top Left" matches neither "top" nor "left", so the
    // button falls back to bottom and right without an error.
    QCOMPARE(back.verticalAnchor, int(SkinFloatButton::Bottom));
    QCOMPARE(back.horizontalAnchor, int(SkinFloatButton::Right));
    QVERIFY2(p.portrait, "key lines continue after the float buttons");
}

void tst_DeviceSkinParameters::oldFormat()
{
    SkinFolder skin;
    skin.writeImage(QStringLiteral("up.png"));
    skin.writeImage(QStringLiteral("down.png"));
    // A first line other than "[SkinFile]" means the old format. Its words are the up picture, the
    // down picture, x, y, width, height and the number of areas; the rest is ignored. The areas
    // start on the very next line, with none skipped.
    skin.writeSkin("up.png down.png 10 20 30 40 2 rest of the line\n"
                   "\"1\" 0x31 0 0 5 5\n"
                   "Soft 0x1100004 5 5 10 10\n");

    DeviceSkinParameters p;
    QString message;
    QVERIFY2(p.load(skin.folder(), &message), qPrintable(message));
    QCOMPARE(p.upFile, skin.folder() + QStringLiteral("/up.png"));
    QCOMPARE(p.screen, QRect(10, 20, 30, 40));
    QCOMPARE(p.areas.size(), 2);
    QCOMPARE(p.areas.at(0).text, QStringLiteral("1"));
    QCOMPARE(p.areas.at(1).keyCode, int(PhoneKeyLeftSoft));
    QVERIFY(!p.portrait && !p.landscape);
}

// The up and down pictures are kept ready for drawing; drawn, they show
// the file's pixels, half-transparent ones and those turned sideways too.
void tst_DeviceSkinParameters::picturesDrawTheFilesPixels()
{
    SkinFolder skin;
    // Width and height differ on purpose, so a turn that mixed them up would show.
    QImage file(QSize(6, 4), QImage::Format_ARGB32);
    file.fill(QColor(200, 100, 50, 255));
    // The three odd pixels cover full transparency and two partial values, at places that also
    // reveal a wrong turn.
    file.setPixelColor(0, 0, QColor(200, 100, 50, 0));
    file.setPixelColor(1, 0, QColor(201, 99, 13, 77));
    file.setPixelColor(2, 3, QColor(10, 250, 128, 190));
    for (const char *name : {"up.png", "down.png"})
        QVERIFY(file.save(skin.folder() + QLatin1Char('/') + QLatin1String(name), "PNG"));
    skin.writeSkin(Pictures + "Screen=0 0 6 4\n");

    DeviceSkinParameters parameters;
    // The message pointer is optional; a caller that does not want the text may pass null, as
    // here.
    QVERIFY(parameters.load(skin.folder(), nullptr));
    QVERIFY(parameters.loadDownImage(nullptr));
    const QImage read(skin.folder() + QStringLiteral("/up.png"));
    // Both sides pass through a pixmap, so the test compares what is drawn and not how it is
    // stored. Stored colours may differ by rounding: with alpha multiplied in, 201 at alpha 77 is
    // about 60.7, kept as 61, and reads back as 202.
    const auto drawn = [](const QImage &image) { return QPixmap::fromImage(image).toImage(); };
    const QTransform sideways = QTransform().rotate(90);
    for (const QImage &picture : {parameters.upImage, parameters.downImage}) {
        QCOMPARE(drawn(picture), drawn(read));
        // The fast mode copies pixels without blending them, so a quarter turn only moves them and
        // an exact comparison is possible.
        QCOMPARE(drawn(picture.transformed(sideways, Qt::FastTransformation)),
                 drawn(read.transformed(sideways, Qt::FastTransformation)));
    }
}

// Every picture is decoded whole when the skin loads: one whose header reads
// but whose pixels are damaged fails the load with the reason, the pressed
// keys' picture too, though its pixels are read again when a key is held.
void tst_DeviceSkinParameters::damagedPicturesFailTheLoad_data()
{
    // "damaged" is the file to spoil, and "damage" is a word that the test turns into one of three
    // kinds of damage.
    QTest::addColumn<QByteArray>("skinFile");
    QTest::addColumn<QString>("damaged");
    QTest::addColumn<QByteArray>("damage");

    QTest::newRow("up picture cut short") << Pictures << "up.png" << QByteArray("cut");
    QTest::newRow("down picture cut short") << Pictures << "down.png" << QByteArray("cut");
    QTest::newRow("down picture's pixels overwritten") << Pictures << "down.png" << QByteArray("overwritten");
    // The extra key is needed because the closed picture is read only when the skin names it.
    QTest::newRow("closed picture's pixels overwritten")
        << QByteArray(Pictures + "Closed=closed.png\n") << "closed.png" << QByteArray("overwritten");
    QTest::newRow("down picture larger than a phone can be") << Pictures << "down.png" << QByteArray("huge");
}

void tst_DeviceSkinParameters::damagedPicturesFailTheLoad()
{
    QFETCH(QByteArray, skinFile);
    QFETCH(QString, damaged);
    QFETCH(QByteArray, damage);

    SkinFolder skin;
    for (const char *name : {"up.png", "down.png", "closed.png"})
        skin.writeImage(QLatin1String(name));
    // The picture is encoded in memory first, so that its bytes can be spoiled before they reach
    // the disk.
    QByteArray png;
    QBuffer buffer(&png);
    QVERIFY(buffer.open(QIODevice::WriteOnly));
    QImage picture(QSize(200, 300), QImage::Format_ARGB32);
    // Varied colours keep the compressed data long, so that the middle of the file lies in the
    // pixels and not in the header. qRgba uses the low eight bits of each value: y = 260 gives a
    // green of 4.
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgba(x, y, x ^ y, 255));
    }
    // The colours do not matter here, only the size. At 5000 x 10 it has 50000 pixels, fewer than
    // the 60000 of the 200 x 300 picture, so it is the length of a side that gets it refused.
    if (damage == "huge")
        picture = QImage(QSize(5000, 10), QImage::Format_ARGB32);
    QVERIFY(picture.save(&buffer, "PNG"));
    // Proves that the picture is valid before it is spoiled, so a failing load is due to the
    // damage.
    QVERIFY(QImage::fromData(png).size() == picture.size());
    // The header (signature and first chunk) stays whole in every case.
    if (damage == "cut")
        png = png.left(png.size() / 2);
    else if (damage == "overwritten")
        png.replace(png.size() / 2, 64, QByteArray(64, 'x'));
    // Replaces the good picture written above. The cut file keeps its first half; the overwritten
    // one has 64 bytes in its middle exchanged for as many others, so its length does not change.
    skin.writeFile(damaged, png);
    // canRead looks only at the start of the file, so a load that went no further than this would
    // accept the picture.
    QVERIFY(QImageReader(skin.folder() + QLatin1Char('/') + damaged).canRead());
    skin.writeSkin(skinFile);

    DeviceSkinParameters parameters;
    QString message;
    QVERIFY(!parameters.load(skin.folder(), &message));
    // Passing both strings in one arg call fills the places in one pass, so a percent sign in the
    // folder's name is not taken for another place.
    QCOMPARE(message, QStringLiteral("The skin configuration file '%1/Phone.skin' could not be read: "
                                     "The image file '%1/%2' could not be loaded.")
                          .arg(skin.folder(), damaged));
}

// Nothing in a skin file's place holds the load: a FIFO that no one writes
// is refused at once, as the skin file and as a picture.
void tst_DeviceSkinParameters::fifoIsNotRead_data()
{
    // Here '@' stands for the Phone folder itself, not for the folder above it as in the failures
    // table.
    QTest::addColumn<QString>("fifo");
    QTest::addColumn<QString>("message");

    QTest::newRow("skin file") << "Phone.skin"
                               << "The skin configuration file '@/Phone.skin' could not be opened.";
    // The name is there, but it is not a regular file, and the load reports that as a missing
    // picture.
    QTest::newRow("down picture") << "down.png"
                                   << "The skin configuration file '@/Phone.skin' could not be read: "
                                      "The skin \"down\" image file '@/down.png' does not exist.";
}

// Opening a FIFO for reading normally waits until someone opens it for writing, which no one does
// here. A load that tried it would hang instead of returning an error.
void tst_DeviceSkinParameters::fifoIsNotRead()
{
    QFETCH(QString, fifo);
    QFETCH(QString, message);

    SkinFolder skin;
    skin.writeImage(QStringLiteral("up.png"));
    skin.writeImage(QStringLiteral("down.png"));
    skin.writeSkin(Pictures);
    const QString path = skin.folder() + QLatin1Char('/') + fifo;
    // mkfifo fails when the path already exists, so the regular file has to go first.
    QVERIFY(QFile::remove(path));
    // The mode lets the owner read and write, so a refusal cannot come from missing permissions.
    QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);

    DeviceSkinParameters parameters;
    QString error;
    QVERIFY(!parameters.load(skin.folder(), &error));
    QCOMPARE(error, QString(message).replace(QLatin1Char('@'), skin.folder()));
}

// Creates the application object, which QPixmap needs, and runs the tests. The include below it
// brings in the generated meta-object code, necessary because the class with Q_OBJECT is defined
// in a source file and not in a header.
QTEST_MAIN(tst_DeviceSkinParameters)
#include "tst_deviceskinparameters.moc"
