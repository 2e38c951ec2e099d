/*
 * Checks the video panel by reading its child widgets after construction, a resize, a show, a
 * click or a media call. Each test builds its own panel without a parent, so no state passes from
 * one to the next. The layout tests pin exact rectangles for two widths and what remains in place
 * for another width; the others pin texts, enabled states, signals and visibility.
 */
#include "views/VeskVideoPlayer.h"

#include <QSignalSpy>
#include <QTest>

#include <phonon/VideoPlayer>
#include <phonon/VolumeSlider>

// Runs offscreen without a media backend: the panel as the system uses it
// (notice, close button, layout) is tested; playing media is not.
class tst_VeskVideoPlayer : public QObject
{
    Q_OBJECT

private slots:
    void showsTheNoticeWithDisabledControls();
    void closeButtonEmitsOncePerClick();
    void layout_data();
    void layout();
    void otherWidthKeepsTheFormLayout();
    void showFillsTheBackground();
    void mediaSlotsWithoutBackend();
};

void tst_VeskVideoPlayer::showsTheNoticeWithDisabledControls()
{
    VeskVideoPlayer player;
    QCOMPARE(player.objectName(), QStringLiteral("videoPlayerFrm"));
    // isHidden is asked because the panel has not been shown yet: isVisible would be false for
    // every child, while isHidden tells that this one was hidden on purpose.
    QVERIFY(player.m_videoPlayer->isHidden());
    QVERIFY(!player.m_playPauseBtn->isEnabled());
    QVERIFY(!player.m_volumeSlider->isEnabled());
    QCOMPARE(player.m_playPauseBtn->text(), QStringLiteral("Play"));
    QCOMPARE(player.m_closeBtn->text(), QStringLiteral("X"));
    QCOMPARE(player.m_WarningMsg->text(),
             QStringLiteral("The RTSP streaming feature is currently not supported in the Kordane. "
                            "Please test the streaming feature on one of the supported devices"));
    QVERIFY(player.m_WarningMsg->wordWrap());
    QCOMPARE(player.size(), QSize(240, 320));
}

void tst_VeskVideoPlayer::closeButtonEmitsOncePerClick()
{
    VeskVideoPlayer player;
    QSignalSpy closed(&player, &VeskVideoPlayer::closeVideoPlayer);
    QTest::mouseClick(player.m_closeBtn, Qt::LeftButton);
    // Exactly one signal per click; a second connection of the button would already give 2 here.
    QCOMPARE(closed.count(), 1);
    QTest::mouseClick(player.m_closeBtn, Qt::LeftButton);
    QCOMPARE(closed.count(), 2);
}

void tst_VeskVideoPlayer::layout_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<QRect>("video");
    QTest::addColumn<QRect>("controls");
    QTest::addColumn<QPoint>("play");
    QTest::addColumn<QPoint>("volume");
    QTest::addColumn<QPoint>("close");
    // The video is 240 - 40 = 200 high. The bar starts at 205 and is 31 high, so it ends at 236,
    // inside the 240 pixel screen.
    QTest::newRow("320 wide: video 40 shorter, bar at 205")
        << 320 << 240 << QRect(0, 0, 320, 200) << QRect(0, 205, 320, 31) << QPoint(40, 208) << QPoint(110, 210)
        << QPoint(250, 210);
    // The video is 400 - 50 = 350 high, and the bar has its own fixed place at 280.
    QTest::newRow("240 wide: video 50 shorter, bar at 280")
        << 240 << 400 << QRect(0, 0, 240, 350) << QRect(0, 280, 240, 31) << QPoint(5, 283) << QPoint(70, 286)
        << QPoint(198, 284);
}

void tst_VeskVideoPlayer::layout()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(QRect, video);
    QFETCH(QRect, controls);
    QFETCH(QPoint, play);
    QFETCH(QPoint, volume);
    QFETCH(QPoint, close);
    VeskVideoPlayer player;
    player.resizeVideoPlayer(width, height);
    QCOMPARE(player.geometry(), QRect(0, 0, width, height));
    QCOMPARE(player.m_videoPlayer->geometry(), video);
    QCOMPARE(player.m_videoControls->geometry(), controls);
    // The rows give only positions for the three controls; their sizes are the same for both
    // widths.
    QCOMPARE(player.m_playPauseBtn->geometry(), QRect(play, QSize(50, 25)));
    QCOMPARE(player.m_volumeSlider->geometry(), QRect(volume, QSize(109, 22)));
    QCOMPARE(player.m_closeBtn->geometry(), QRect(close, QSize(36, 23)));
    QVERIFY(player.m_videoControls->styleSheet().startsWith(QStringLiteral("background: qlineargradient(")));
}

void tst_VeskVideoPlayer::otherWidthKeepsTheFormLayout()
{
    VeskVideoPlayer player;
    // 480 is neither of the two widths with a layout, so the call must leave the panel at 240 by
    // 320 with its children where the form put them.
    player.resizeVideoPlayer(480, 640);
    QCOMPARE(player.geometry(), QRect(0, 0, 240, 320));
    QCOMPARE(player.m_videoPlayer->geometry(), QRect(0, 0, 240, 269));
    QCOMPARE(player.m_closeBtn->geometry(), QRect(198, 284, 36, 23));
    // The bar's style is applied even though no layout matched.
    QVERIFY(!player.m_videoControls->styleSheet().isEmpty());
}

void tst_VeskVideoPlayer::showFillsTheBackground()
{
    VeskVideoPlayer player;
    // The background is switched on by showing the panel, not by building it.
    QVERIFY(!player.autoFillBackground());
    player.show();
    QVERIFY(player.autoFillBackground());
    QVERIFY(player.isVisible());
}

void tst_VeskVideoPlayer::mediaSlotsWithoutBackend()
{
    VeskVideoPlayer player;
    // Set by hand, as nothing can play here, so that the change back to Play below is visible.
    player.m_playPauseBtn->setText(QStringLiteral("Pause"));
    player.setUrl(QUrl(QStringLiteral("rtsp://127.0.0.1/clip")));
    // Called directly in place of the player's own end signal.
    player.finishedPlaying();
    QCOMPARE(player.m_playPauseBtn->text(), QStringLiteral("Play"));
    // Starting without a backend must do no harm and must not bring up the hidden video area.
    player.play();
    QVERIFY(player.m_videoPlayer->isHidden());
}

QTEST_MAIN(tst_VeskVideoPlayer)
#include "tst_veskvideoplayer.moc"
