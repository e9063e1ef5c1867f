#pragma once

// The items of a 'DITL' item list, read with every length checked.

#include "toolbox/base/MacTypes.h"

#include <string>
#include <vector>

namespace toolbox {

struct DialogItemSpec {
    Rect bounds {};
    UInt8 type = 0; // item kind, with 0x80 set when disabled
    std::string text; // Mac Roman: the title or text of buttons, boxes and text items
    SInt16 resourceID = 0; // of control, icon and picture items
};

class DialogItemList {
public:
    // False, with items untouched, when the bytes are not a whole, well-formed list.
    static bool Parse(const void* bytes, size_t length, std::vector<DialogItemSpec>& items);
    // The 'DITL' bytes of items (texts cut to 255 characters), for dialogs built in code.
    static std::vector<UInt8> Flatten(const std::vector<DialogItemSpec>& items);
};

} // namespace toolbox
