#pragma once

// Reads the items of a text given to AppendMenu or InsertMenuItem: the metacharacters become the
// items' attributes and do not show in their texts.

#include "toolbox/ui/MenuRecord.h"

namespace toolbox {

class MenuItemParser {
public:
    // The items of data (a length-prefixed text; null gives none). An empty piece between separators
    // is an item with an empty text.
    static std::vector<MenuItemRecord> Parse(ConstStr255Param data);
    // The style bit of a '<' letter, 0 for an unknown letter.
    static Style StyleOfLetter(UInt8 letter);

private:
    static MenuItemRecord ParseItem(const UInt8* text, size_t length);
};

} // namespace toolbox
