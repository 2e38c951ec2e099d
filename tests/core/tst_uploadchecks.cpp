/*
 * Checks what happens to a file before it is uploaded: small ones pass, large ones raise a
 * question or a resizing notice, and those over the limit are refused. Two kinds of dialog are
 * kept apart: the size check asks through a replaceable phone prompt, while the image optimizer
 * uses the scripted dialogs. The tests write real files into a temporary folder that is renewed
 * before each run, then compare the answer, the boxes shown and the file left on disk.
 */
#include "core/UploadChecks.h"

#include "core/PhonePrompt.h"
#include "widgets/ScriptedDialogs.h"

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Compared letter for letter with the box's text, so the two have to change together.
const QString gTooLargeText = QStringLiteral("This file is too large to be uploaded. Chosse a file smaller than 5.0 MB.");

// A file of `size` bytes; its content does not matter to the size checks.
bool makeFile(const QString &path, qint64 size)
{
    QFile file(path);
    // resize() stretches the new file to the wanted length without a buffer of that size in
    // memory. A failed open or resize gives false.
    return file.open(QIODevice::WriteOnly) && file.resize(size);
}

// A file that cannot be opened looks the same as an empty one, so callers have to check that the
// result is not empty before they compare contents.
QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class tst_UploadChecks : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void checkUploadFile_data();
    void checkUploadFile();
    void imageIsShrunkToFit_data();
    void imageIsShrunkToFit();
    void resizingBoxAnswers_data();
    void resizingBoxAnswers();

private:
    // Owned by this class and replaced by init(); paths taken from it are good for one run only.
    QTemporaryDir *m_dir = nullptr;
};

// Qt Test calls this before every test function and every data row. Deleting the old folder object
// removes its files, so no row finds a file left by the one before.
void tst_UploadChecks::init()
{
    delete m_dir;
    m_dir = new QTemporaryDir;
    QVERIFY(m_dir->isValid());
}

// Sizes count in units of 1024. Up to 512000 bytes (500 KB) nothing is asked, and 5242880 bytes (5
// x 1024 x 1024) is the last size accepted. The question shows two decimals: 600000 / 1024 =
// 585.9375, written as 585.94KB. An empty title means that no box is expected.
void tst_UploadChecks::checkUploadFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("small text file asks nothing") << "note.txt" << qint64(1000) << 0 << "" << "" << true;
    QTest::newRow("at the consent limit") << "note.txt" << qint64(512000) << 0 << "" << "" << true;
    QTest::newRow("large text file, yes")
        << "note.txt" << qint64(600000) << int(QMessageBox::Yes) << "size"
        << "This is a large file(585.94KB) and will take a while to upload. Would you like to continue?" << true;
    QTest::newRow("large text file, no")
        << "note.txt" << qint64(600000) << int(QMessageBox::No) << "size"
        << "This is a large file(585.94KB) and will take a while to upload. Would you like to continue?" << false;
    // The upper case suffix still counts as a picture, so the resizing notice replaces the consent
    // question.
    QTest::newRow("large picture is resized instead")
        << "photo.PNG" << qint64(600000) << int(QMessageBox::Ok) << "resizing"
        << "Optimizing photo.PNG for faster upload" << true;
    QTest::newRow("at the upload limit") << "photo.png" << qint64(5242880) << int(QMessageBox::Ok) << "resizing"
                                         << "Optimizing photo.png for faster upload" << true;
    QTest::newRow("picture over the upload limit")
        << "photo.png" << qint64(6000000) << int(QMessageBox::Ok) << "error" << gTooLargeText << false;
    QTest::newRow("text over the upload limit")
        << "big.txt" << qint64(5242881) << int(QMessageBox::Ok) << "error" << gTooLargeText << false;
}

void tst_UploadChecks::checkUploadFile()
{
    QFETCH(QString, name);
    QFETCH(qint64, size);
    QFETCH(int, answer);
    QFETCH(QString, title);
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    const QString path = m_dir->filePath(name);
    QVERIFY(makeFile(path, size));
    ScriptedDialogs dialogs;
    // The questions are the phone's: they go to its message box.
    QStringList asked;
    PhonePrompt::setAsker([&](const QString &boxTitle, const QString &boxText, QMessageBox::StandardButtons) {
        asked << boxTitle << boxText;
        // An answer of 0 stands for a row that expects no question; if one comes anyway it gets
        // Ok, and the recorded texts fail the row.
        return QMessageBox::StandardButton(answer ? answer : int(QMessageBox::Ok));
    });
    // The leading :: is required: inside this class the plain name means the test slot, which
    // hides the free function.
    const bool result = ::checkUploadFile(path);
    // The asker refers to local variables, so it is removed before they go. It also has to come
    // before the checks, since a failing QCOMPARE returns at once and would leave the asker in
    // place.
    PhonePrompt::setAsker(PhonePrompt::Asker());
    QCOMPARE(result, accepted);
    QVERIFY(dialogs.requests().isEmpty());
    // The full list is compared, so a second box would fail as well.
    QCOMPARE(asked, title.isEmpty() ? QStringList() : (QStringList{title, text}));
}

// Pictures have to fit in 640 x 480 with their proportions kept, so the smaller of the two ratios
// decides. For 600 x 960 these are 640 / 600 and 480 / 960 = 0.5, which gives 300 x 480. The file
// format must stay the same.
void tst_UploadChecks::imageIsShrunkToFit_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("original");
    QTest::addColumn<QSize>("expected");
    QTest::addColumn<QByteArray>("format");
    QTest::newRow("wide picture") << "wide.png" << QSize(1280, 720) << QSize(640, 360) << QByteArray("png");
    QTest::newRow("tall picture") << "tall.bmp" << QSize(600, 960) << QSize(300, 480) << QByteArray("bmp");
    QTest::newRow("jpe is a jpeg") << "shot.jpe" << QSize(1600, 1200) << QSize(640, 480) << QByteArray("jpeg");
    QTest::newRow("small picture is not enlarged") << "small.png" << QSize(100, 50) << QSize(100, 50)
                                                   << QByteArray("png");
    QTest::newRow("exactly the limit") << "exact.jpg" << QSize(640, 480) << QSize(640, 480) << QByteArray("jpeg");
}

void tst_UploadChecks::imageIsShrunkToFit()
{
    QFETCH(QString, name);
    QFETCH(QSize, original);
    QFETCH(QSize, expected);
    QFETCH(QByteArray, format);
    const QString path = m_dir->filePath(name);
    QImage image(original, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    // With a null format QImage::save() goes by the file suffix; for .jpe the format is named
    // outright.
    QVERIFY(image.save(path, name.endsWith(QLatin1String(".jpe")) ? "jpg" : nullptr));
    const QByteArray before = contentOf(path);
    QVERIFY(!before.isEmpty());

    ScriptedDialogs dialogs;
    QVERIFY(optimizeImageForUpload(path));
    QImageReader reader(path);
    QCOMPARE(reader.size(), expected);
    QCOMPARE(reader.format(), format);
    // A picture that already fits must keep its exact bytes. Saving it again would cost quality in
    // a JPEG even at the same size.
    if (expected == original)
        QCOMPARE(contentOf(path), before);
}

void tst_UploadChecks::resizingBoxAnswers_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("result");
    QTest::addColumn<bool>("resized");
    QTest::newRow("ok") << int(QMessageBox::Ok) << true << true;
    // Closing the box lets the upload go on with the picture as it is, so success does not imply a
    // smaller file. Other answers than Ok give false.
    QTest::newRow("closed without a button") << int(QMessageBox::NoButton) << true << false;
    QTest::newRow("another answer") << int(QMessageBox::Cancel) << false << false;
}

void tst_UploadChecks::resizingBoxAnswers()
{
    QFETCH(int, answer);
    QFETCH(bool, result);
    QFETCH(bool, resized);
    const QString path = m_dir->filePath(QStringLiteral("big.png"));
    QImage image(800, 800, QImage::Format_RGB32);
    image.fill(Qt::red);
    QVERIFY(image.save(path));
    ScriptedDialogs dialogs;
    dialogs.pushButton(QMessageBox::StandardButton(answer));
    QCOMPARE(optimizeImageForUpload(path), result);
    // 800 x 800 is bound by the height: 480 / 800 = 0.6, hence 480 x 480.
    QCOMPARE(QImageReader(path).size(), resized ? QSize(480, 480) : QSize(800, 800));

    QVERIFY(makeFile(m_dir->filePath(QStringLiteral("doc.pdf")), 10));
    QVERIFY(!optimizeImageForUpload(m_dir->filePath(QStringLiteral("doc.pdf"))));
    // Still the one box from the picture: a file that is no image is turned down without asking.
    QCOMPARE(dialogs.requests().size(), 1);
}

QTEST_MAIN(tst_UploadChecks)
#include "tst_uploadchecks.moc"
