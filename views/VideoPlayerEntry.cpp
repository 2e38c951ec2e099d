#include "views/VeskVideoPlayer.h"

// The module's one entry point, found by name when the program first opens
// the player.
extern "C" Q_DECL_EXPORT QWidget *kordaneCreateVideoPlayer()
{
    return new VeskVideoPlayer(nullptr);
}
