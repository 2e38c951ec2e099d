/*
 * Builds a small app folder on disk for each table row and checks which start file is chosen and
 * how the choice is explained. A row gives the content element of config.xml and the names of the
 * other files; from these the test writes real files, constructs the object on the folder and
 * compares its three answers. When the named file is rejected but a default exists, the reason is
 * in passedOver(). When no default exists either, file() and passedOver() are empty and problem()
 * holds the text.
 */
#include "runtime/StartFileChoice.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Starts with a space because it is appended to the sentence that says why the named file was
// rejected.
const QString kNoDefault = QStringLiteral(
    " No default start file (index.htm, index.html, index.svg, index.xhtml, index.xht) is there to start with instead.");

} // namespace

// The start file of an installed app: the one config.xml names when the
// phone's browser can show it, else a default start file.
class tst_StartFileChoice : public QObject
{
    Q_OBJECT

private slots:
    void choosesTheStartFile_data();
    void choosesTheStartFile();
};

void tst_StartFileChoice::choosesTheStartFile_data()
{
    QTest::addColumn<QByteArray>("content"); // the content element, if any
    QTest::addColumn<QStringList>("files");  // the app's files besides config.xml
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("passedOver");
    QTest::addColumn<QString>("problem");

    const QString missing = QStringLiteral("The start file \"start.html\" that config.xml names is not in the app.");
    const QString php = QStringLiteral("The start file \"index.php\" that config.xml names is a file of type "
                                       "application/x-php, which the phone's browser cannot show.");
    const QString outside = QStringLiteral("The start file \"../outside.html\" that config.xml names lies outside the app.");

    QTest::newRow("named file") << QByteArray("<content src='pages/start.xhtml'/>")
                                << QStringList{"pages/start.xhtml", "index.html"} << "pages/start.xhtml" << QString()
                                << QString();
    // The files are listed in another order on purpose: index.html wins since it comes before
    // index.svg and index.xht in the fixed order of defaults, where index.htm is first.
    QTest::newRow("no content: the first default in order")
        << QByteArray() << QStringList{"index.xht", "index.svg", "index.html"} << "index.html" << QString() << QString();
    QTest::newRow("named file missing: a default instead")
        << QByteArray("<content src='start.html'/>") << QStringList{"index.htm"} << "index.htm" << missing << QString();
    QTest::newRow("named file outside the app: a default instead")
        << QByteArray("<content src='../outside.html'/>") << QStringList{"index.html"} << "index.html" << outside
        << QString();
    // The type attribute claims text/html, but the type found for the file itself decides, so
    // index.php is still rejected.
    QTest::newRow("named file of a type the browser cannot show: a default instead")
        << QByteArray("<content src='index.php' type='text/html'/>") << QStringList{"index.php", "index.html"}
        << "index.html" << php << QString();
    QTest::newRow("named file of a type the browser cannot show, no default")
        << QByteArray("<content src='index.php' type='text/html'/>") << QStringList{"index.php"} << QString()
        << QString() << php + kNoDefault;
    QTest::newRow("named file missing, no default")
        << QByteArray("<content src='start.html'/>") << QStringList{"main.html"} << QString() << QString()
        << missing + kNoDefault;
    // Creating index.html/page.html makes index.html a folder, so the name exists but is no file
    // to start with.
    QTest::newRow("a default start file that is a folder does not count")
        << QByteArray() << QStringList{"index.html/page.html"} << QString() << QString()
        << "config.xml names no start file (no content element with a src), and the app has none of index.htm, "
           "index.html, index.svg, index.xhtml, index.xht.";
}

void tst_StartFileChoice::choosesTheStartFile()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, files);
    QFETCH(QString, file);
    QFETCH(QString, passedOver);
    QFETCH(QString, problem);

    QTemporaryDir root;
    // The app is one level below the temporary folder, so that "../outside.html" leads to a place
    // that the test owns.
    const QDir app(root.filePath(QStringLiteral("app")));
    QVERIFY(QDir().mkpath(app.path()));
    files << QStringLiteral("config.xml");
    for (const QString &name : files) {
        // Names may contain folders: for pages/start.xhtml this creates pages before the file is
        // opened.
        QVERIFY(QDir().mkpath(QFileInfo(app.filePath(name)).absolutePath()));
        QFile out(app.filePath(name));
        QVERIFY(out.open(QIODevice::WriteOnly));
        // With empty content the widget element stays empty, which is the case of no content
        // element. The file is closed at the end of each pass, so its text is on disk before the
        // choice is made.
        out.write(name == QLatin1String("config.xml")
                      ? "<widget xmlns='http://www.w3.org/ns/widgets'>" + content + "</widget>"
                      : QByteArray("<html><body>page</body></html>"));
    }
    // Exists in every row, so the row that names it is rejected for where the file lies and not
    // because it is missing.
    QFile outsideTheApp(root.filePath(QStringLiteral("outside.html")));
    QVERIFY(outsideTheApp.open(QIODevice::WriteOnly));

    const StartFileChoice choice(app.path());
    QCOMPARE(choice.file(), file);
    QCOMPARE(choice.passedOver(), passedOver);
    QCOMPARE(choice.problem(), problem);
}

QTEST_MAIN(tst_StartFileChoice)
#include "tst_startfilechoice.moc"
