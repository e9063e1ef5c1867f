#pragma once

// An 'ictb' table: the text style of a dialog's text items, read with every length checked.
//
// One 4-byte entry per item (a flags word, then the offset of the item's style record from the start
// of the table); flags 0 or offset 0 mean no style. The record is a run of words: font number (or,
// with kFontByName, the offset of the font's name as a length-prefixed string), face in the high
// byte, size, foreground RGB, background RGB, transfer mode; a record needs only the words its flags
// use.

#include "toolbox/quickdraw/QuickDrawTypes.h"

#include <optional>
#include <string>

namespace toolbox {

struct DialogItemStyle {
    enum : UInt16 {
        kFont = 0x0001,
        kFace = 0x0002,
        kSize = 0x0004,
        kForeColor = 0x0008,
        kAddSize = 0x0010,
        kBackColor = 0x2000,
        kMode = 0x4000,
        kFontByName = 0x8000
    };
    UInt16 flags = 0;
    SInt16 font = 0;
    std::string fontName; // with kFontByName
    Style face = 0;
    SInt16 size = 0;
    RGBColor foreColor {};
    RGBColor backColor {};
    SInt16 mode = 0;
};

class DialogItemStyles {
public:
    // The style of item itemNo (from 1; an item past the table's end has none). False, with no style,
    // when its record (or font name) lies outside the bytes. Only text items' entries are text styles.
    static bool ReadItem(const void* bytes, size_t length, size_t itemNo, std::optional<DialogItemStyle>& style);
};

} // namespace toolbox
