/*
 * Keeps the registered screen in one pointer, which a dying screen clears only if it is still the
 * current one.
 */
#include "views/PopupScreen.h"

namespace {

PopupScreen *gCurrentScreen = nullptr;

} // namespace

PopupScreen::~PopupScreen()
{
    if (gCurrentScreen == this)
        gCurrentScreen = nullptr;
}

PopupScreen *PopupScreen::current()
{
    return gCurrentScreen;
}

void PopupScreen::setCurrent(PopupScreen *screen)
{
    gCurrentScreen = screen;
}
