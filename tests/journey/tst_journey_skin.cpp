#include "tests/journey/JourneyFixture.h"
#include "tests/journey/PhoneJourney.h"

#include "core/Platform.h"
#include "workbench/TorvalineControlPanel.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>
#include <QWebView>
#include <QtTest>

#include <algorithm>

using namespace PhoneJourney;

namespace {

// A copy of the program's files (settings, skins, start page, platform
// script) that a test may damage.
bool copyProgramFiles(const QString &from, const QString &to)
{
    QDirIterator it(from, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString relative = QDir(from).relativeFilePath(file);
        if (!relative.startsWith(QLatin1String("skins/")) && !relative.startsWith(QLatin1String("RecentFiles/"))
            && !relative.startsWith(QLatin1String("platformservices/")) && relative != QLatin1String("settings.xml"))
            continue;
        QDir().mkpath(QFileInfo(to + QLatin1Char('/') + relative).absolutePath());
        if (!QFile::copy(file, to + QLatin1Char('/') + relative))
            return false;
    }
    return QFile::exists(to + QStringLiteral("/settings.xml"));
}

// Cuts every skin's pressed-key picture in half: its header still reads, its
// pixels do not.
QStringList damagePressedKeyPictures(const QString &programFolder)
{
    QStringList damaged;
    QDirIterator it(programFolder + QStringLiteral("/skins"), {QStringLiteral("*_down.png")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile picture(it.next());
        if (!picture.open(QIODevice::ReadWrite))
            return {};
        const QByteArray bytes = picture.readAll();
        picture.resize(bytes.size() / 2);
        picture.close();
        if (!QImageReader(picture.fileName()).canRead())
            return {};
        damaged << picture.fileName();
    }
    return damaged;
}

} // namespace

// A skin whose pressed-key picture is damaged past its header cannot be
// used: the phone that would show it is not built, the user is told which
// picture could not be loaded, and the open fails, as when the app itself
// cannot be opened; no page stands in an empty phone.
class tst_JourneySkin : public QObject
{
    Q_OBJECT

private slots:
    void damagedPictureIsToldWhenTheSkinLoads_data();
    void damagedPictureIsToldWhenTheSkinLoads();
};

void tst_JourneySkin::damagedPictureIsToldWhenTheSkinLoads_data()
{
    QTest::addColumn<bool>("atStart");
    QTest::newRow("start page at start-up") << true;
    QTest::newRow("app opened later") << false;
}

void tst_JourneySkin::damagedPictureIsToldWhenTheSkinLoads()
{
    QFETCH(bool, atStart);
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString programFolder = root.filePath(QStringLiteral("program"));
    QVERIFY(copyProgramFiles(qEnvironmentVariable("KORDANE_PROGRAM_DIR"), programFolder));
    const QString app = writeApp(root.filePath(QStringLiteral("app")), true);

    JourneyFixture program;
    Platform::setProgramFolder(programFolder);
    QStringList damaged;
    if (atStart) {
        damaged = damagePressedKeyPictures(programFolder);
        QVERIFY(!damaged.isEmpty());
        QVERIFY(program.start());
    } else {
        QVERIFY(program.start());
        QVERIFY(program.waitForPage());
        damaged = damagePressedKeyPictures(programFolder);
        QVERIFY(!damaged.isEmpty());
        program.dialogs().pushFiles({app});
        program.pressShortcut(Qt::Key_F3, Qt::ControlModifier);
    }

    QTRY_COMPARE(program.lastMessageBox().title, QStringLiteral("Error"));
    const DialogRequest box = program.lastMessageBox();
    QCOMPARE(box.text, QStringLiteral("Invalid Web App"));
    const QString told = QStringLiteral("The phone's skin cannot be used: The skin configuration file '%1' could "
                                        "not be read: The image file '%2' could not be loaded.");
    const auto namesADamagedSkin = [&](const QString &down) {
        const QString skin = QFileInfo(down).absolutePath() + QLatin1Char('/') + QFileInfo(down).dir().dirName();
        return box.detail == told.arg(skin + QStringLiteral(".skin"), down);
    };
    QVERIFY2(std::any_of(damaged.cbegin(), damaged.cend(), namesADamagedSkin), qPrintable(box.detail));
    // No page stands in a phone without its skin.
    QVERIFY(!program.pageView());
}

JOURNEY_MAIN(tst_JourneySkin)
#include "tst_journey_skin.moc"
