#pragma once

// The fixed US keyboard layout: which Mac Roman character each virtual key code gives under shift,
// caps lock, option and control, and back, which key and modifiers type a character. Accent keys give
// their spacing accent (no dead keys).

#include "toolbox/base/MacTypes.h"

namespace toolbox {

class USKeyboardLayout {
public:
    // The character of keyCode (0-127) under the event modifiers (shift 0x200, caps lock 0x400, option
    // 0x800, control 0x1000; others ignored); 0 for keys without a character.
    static UInt8 Character(UInt16 keyCode, UInt16 modifiers);
    // The key and the modifiers (shift and/or option) that type ch; false when no key does.
    static bool KeyForCharacter(UInt8 ch, UInt16* keyCode, UInt16* modifiers);
};

} // namespace toolbox
