#include "toolbox/base/LatinLetters.h"

namespace toolbox {

namespace {

// U+00C0-U+00FF: the base letter ('.' for none) and the combining mark of each character
// (g grave, a acute, c circumflex, t tilde, d diaeresis, r ring, e cedilla; '.' for none).
constexpr char kBases[] = "AAAAAA.CEEEEIIII.NOOOOO.OUUUUY..aaaaaa.ceeeeiiii.nooooo.ouuuuy.y";
constexpr char kMarks[] = "gactdr.egacdgacd.tgactd..gacda..gactdr.egacdgacd.tgactd..gacda.d";

UniChar MarkOf(char code)
{
    switch (code) {
    case 'g':
        return 0x0300;
    case 'a':
        return 0x0301;
    case 'c':
        return 0x0302;
    case 't':
        return 0x0303;
    case 'd':
        return 0x0308;
    case 'r':
        return 0x030A;
    case 'e':
        return 0x0327;
    default:
        return 0;
    }
}

constexpr UniChar kCapitalYDiaeresis = 0x0178;

} // namespace

UniChar LatinBaseLetter(UniChar character)
{
    if (character == kCapitalYDiaeresis)
        return 'Y';
    if (character < 0xC0 || character > 0xFF || kBases[character - 0xC0] == '.')
        return character;
    return UniChar(kBases[character - 0xC0]);
}

UniChar ComposeLatinLetter(UniChar base, UniChar mark)
{
    if (base == 'Y' && mark == 0x0308)
        return kCapitalYDiaeresis;
    for (UniChar c = 0xC0; c <= 0xFF; ++c) {
        if (kBases[c - 0xC0] == base && MarkOf(kMarks[c - 0xC0]) == mark)
            return c;
    }
    return 0;
}

} // namespace toolbox
