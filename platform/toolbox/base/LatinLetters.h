#pragma once

// The accented Latin letters of Mac Roman as base letter plus combining mark: what text comparison
// ignores when it is not diacritical-sensitive, and what composes a decomposed Unicode sequence back
// into one Mac Roman character.

#include "toolbox/base/MacTypes.h"

namespace toolbox {

// The unaccented letter of an accented Latin letter (U+00C0-U+00FF, U+0178); other characters unchanged.
UniChar LatinBaseLetter(UniChar character);

// The precomposed character of a base letter and a combining mark (U+0300-U+036F); 0 when there is none.
UniChar ComposeLatinLetter(UniChar base, UniChar mark);

inline bool IsCombiningMark(UniChar character)
{
    return character >= 0x0300 && character <= 0x036F;
}

} // namespace toolbox
