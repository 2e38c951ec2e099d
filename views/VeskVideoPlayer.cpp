/*
 * A panel that plays one address through the Phonon media object of its own video area. The
 * constructor builds the form and wires the signals; after that setUrl() stores the address, loads
 * it and calls play(), which starts or pauses. When the media ends, finishedPlaying() loads the
 * stored address again. Closing is left to whoever receives closeVideoPlayer().
 */
#include "views/VeskVideoPlayer.h"

#include <QLoggingCategory>
#include <QPushButton>

#include <phonon/VideoPlayer>

namespace {

// The player is a plug-in that links none of the program's libraries: it
// declares the views' debug category for itself.
Q_LOGGING_CATEGORY(lcViews, "kordane.views", QtInfoMsg)

const char *const ControlBarStyle =
    "background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 #646D7E,  stop:1 #4E4848)";

// The error text ends in a colon and a space because stateChangedSlot() prints the media object's
// error string after it. A value outside the enumeration gives an empty text.
const char *stateText(Phonon::State state)
{
    switch (state) {
    case Phonon::LoadingState:
        return "Loading...";
    case Phonon::StoppedState:
        return "Stopped";
    case Phonon::PlayingState:
        return "Playing...";
    case Phonon::BufferingState:
        return "Buffering...";
    case Phonon::PausedState:
        return "Paused";
    case Phonon::ErrorState:
        return "Error: ";
    }
    return "";
}

} // namespace

VeskVideoPlayer::VeskVideoPlayer(QWidget *parent)
    : QWidget(parent)
{
    // setupUi() creates the child widgets, so it must run before the video area's media object is
    // fetched and before the connections.
    setupUi(this);
    m_mediaObject = m_videoPlayer->mediaObject();
    connect(m_closeBtn, &QPushButton::clicked, this, &VeskVideoPlayer::closePlayer);
    connect(m_mediaObject, &Phonon::MediaObject::stateChanged, this, &VeskVideoPlayer::stateChangedSlot);
    connect(m_mediaObject, &Phonon::MediaObject::finished, this, &VeskVideoPlayer::finishedPlaying);
    connect(m_mediaObject, &Phonon::MediaObject::bufferStatus, this, &VeskVideoPlayer::bufferStatusSlot);
    m_videoPlayer->hide();
}

VeskVideoPlayer::~VeskVideoPlayer() = default;

void VeskVideoPlayer::resizeVideoPlayer(int width, int height)
{
    // Only the panel and the video area follow the height; the controls sit at fixed positions. At
    // 320 by 240 the video area is 200 pixels high and the control bar starts at 205; at 240 by
    // 320 they are 270 and 280.
    m_videoControls->setStyleSheet(QLatin1String(ControlBarStyle));
    if (width == 320) {
        setGeometry(0, 0, 320, height);
        m_videoPlayer->setGeometry(0, 0, 320, height - 40);
        m_videoControls->setGeometry(0, 205, 320, m_videoControls->height());
        m_playPauseBtn->move(40, 208);
        m_volumeSlider->move(110, 210);
        m_closeBtn->move(250, 210);
    } else if (width == 240) {
        setGeometry(0, 0, 240, height);
        m_videoPlayer->setGeometry(0, 0, 240, height - 50);
        m_videoControls->setGeometry(0, 280, 240, m_videoControls->height());
        m_playPauseBtn->move(5, 283);
        m_volumeSlider->move(70, 286);
        m_closeBtn->move(198, 284);
    }
}

void VeskVideoPlayer::show()
{
    // A child widget does not paint its own background by default, so without this the page below
    // would show through.
    setAutoFillBackground(true);
    QWidget::show();
}

void VeskVideoPlayer::setUrl(const QUrl &url)
{
    // Kept because finishedPlaying() needs the address again.
    m_url = url;
    m_mediaObject->setCurrentSource(Phonon::MediaSource(url));
    play();
}

// Works as a toggle: a playing medium is paused, and any other state except an error is started.
// After an error the call does nothing.
void VeskVideoPlayer::play()
{
    const Phonon::State state = m_mediaObject->state();
    if (state == Phonon::ErrorState)
        return;
    if (state == Phonon::PlayingState) {
        m_mediaObject->pause();
        m_playPauseBtn->setText(tr("Play"));
        return;
    }
    m_mediaObject->play();
}

void VeskVideoPlayer::finishedPlaying()
{
    // Loads the address again without starting it, so the next play() begins anew.
    m_mediaObject->setCurrentSource(Phonon::MediaSource(m_url));
    m_playPauseBtn->setText(tr("Play"));
}

void VeskVideoPlayer::closePlayer()
{
    // The panel neither hides nor deletes itself here.
    emit closeVideoPlayer();
}

void VeskVideoPlayer::bufferStatusSlot(int percentFilled)
{
    Q_UNUSED(percentFilled)
}

void VeskVideoPlayer::stateChangedSlot(Phonon::State newState, Phonon::State oldState)
{
    // The category starts at info level, so these debug lines appear only when a logging rule
    // turns them on.
    Q_UNUSED(oldState)
    qCDebug(lcViews) << "State changed to " << int(newState);
    if (newState == Phonon::ErrorState)
        qCDebug(lcViews) << stateText(newState) << m_mediaObject->errorString();
    else
        qCDebug(lcViews) << stateText(newState);
}
