#ifndef PHONEKEYS_H
#define PHONEKEYS_H

#include <Qt>

// Key codes that skin files put on their key areas and the views interpret.
// Any other code a skin gives an area travels unchanged.
enum PhoneKey {
    PhoneKeyLeftSoft = 0x1100004,
    PhoneKeyRightSoft = 0x1100005,
    PhoneKeyFlip = Qt::Key_Flip, // never sent to a view: the skin opens or closes the phone
    PhoneKeyKeyboard = 0x1100008,
    PhoneKeySelect = 0x1100009,
    PhoneKeyRight = 0x1100011,
    PhoneKeyLeft = 0x1100012,
    PhoneKeyDown = 0x1100013,
    PhoneKeyUp = 0x1100014
};

static_assert(PhoneKeyFlip == 0x1100006, "the flip key code is fixed by the skin files");

#endif
