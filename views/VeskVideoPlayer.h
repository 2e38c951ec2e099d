#ifndef KORDANE_VIEWS_VESKVIDEOPLAYER_H
#define KORDANE_VIEWS_VESKVIDEOPLAYER_H

#include "ui_VeskVideoPlayer.h"

#include <QUrl>
#include <QWidget>

#include <phonon/MediaObject>

// The panel a page view opens inside the phone screen for an "rtsp:" link.
// Streaming is not simulated: the panel shows a notice with a close button,
// and its play button and volume slider stay disabled.
class VeskVideoPlayer : public QWidget, public Ui::videoPlayerFrm
{
    Q_OBJECT

public:
    explicit VeskVideoPlayer(QWidget *parent = nullptr);
    ~VeskVideoPlayer() override;

    // Lays the panel out for a screen 320 or 240 pixels wide; any other width
    // keeps the form's own layout.
    Q_INVOKABLE void resizeVideoPlayer(int width, int height);

signals:
    void closeVideoPlayer();

public slots:
    void show();
    void setUrl(const QUrl &url);
    void play();
    void finishedPlaying();
    void closePlayer();
    void bufferStatusSlot(int percentFilled);
    void stateChangedSlot(Phonon::State newState, Phonon::State oldState);

private:
    // The video area's own media object, so the media slots always have one.
    Phonon::MediaObject *m_mediaObject = nullptr;
    QUrl m_url;
};

#endif
