#ifndef KORDANE_VIEWS_VIDEOPLAYERMODULE_H
#define KORDANE_VIEWS_VIDEOPLAYERMODULE_H

class QWidget;

// The video player panel (VeskVideoPlayer) lives in the module
// "libkordane_video.so" beside the program, so that its media libraries are
// loaded only when a page first opens the player. These calls reach the
// panel through its meta-object.
namespace VideoPlayerModule {

// A new panel without a parent; null, and logged, when the module cannot
// be loaded.
QWidget *createPlayer();
// The panel's own show, which fills its background.
void show(QWidget *player);
void closePlayer(QWidget *player);
// Emits the panel's closeVideoPlayer() as its close button does.
void requestClose(QWidget *player);
void resize(QWidget *player, int width, int height);
void disableCloseButton(QWidget *player);

} // namespace VideoPlayerModule

#endif
