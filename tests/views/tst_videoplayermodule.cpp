#include "core/Platform.h"
#include "views/VideoPlayerModule.h"

#include <QSignalSpy>
#include <QWidget>
#include <QtTest>

#include <memory>

// The player panel comes from the module beside the program; this test does
// not link the module, so it is loaded as the program loads it.
class tst_VideoPlayerModule : public QObject
{
    Q_OBJECT

private slots:
    void playerComesFromTheModuleBesideTheProgram();
};

void tst_VideoPlayerModule::playerComesFromTheModuleBesideTheProgram()
{
    Platform::setProgramFolder(qEnvironmentVariable("KORDANE_PROGRAM_DIR"));
    const std::unique_ptr<QWidget> player(VideoPlayerModule::createPlayer());
    QVERIFY(player);
    QCOMPARE(player->metaObject()->className(), "VeskVideoPlayer");

    VideoPlayerModule::resize(player.get(), 240, 320);
    QCOMPARE(player->geometry(), QRect(0, 0, 240, 320));
    VideoPlayerModule::show(player.get());
    QVERIFY(player->isVisible());
    QVERIFY(player->autoFillBackground());

    QSignalSpy closed(player.get(), SIGNAL(closeVideoPlayer()));
    VideoPlayerModule::closePlayer(player.get());
    VideoPlayerModule::requestClose(player.get());
    QCOMPARE(closed.count(), 2);
    auto *close = player->findChild<QWidget *>(QStringLiteral("m_closeBtn"));
    QVERIFY(close && close->isEnabled());
    VideoPlayerModule::disableCloseButton(player.get());
    QVERIFY(!close->isEnabled());
}

QTEST_MAIN(tst_VideoPlayerModule)
#include "tst_videoplayermodule.moc"
