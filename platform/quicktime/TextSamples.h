#pragma once

// QuickTime text media as stored: the 'text' sample description and a sample of plain text with its one style.

#include "toolbox/quickdraw/QuickDrawTypes.h"

#include <string_view>
#include <vector>

namespace quicktime {

struct TextStyle {
    long displayFlags;
    short justification;
    RGBColor background;
    Rect box;
    short font;
    short size;
    Style face;
    RGBColor colour;
};

// The description's fields after the common sample description header, big-endian.
std::vector<UInt8> TextDescription(const TextStyle& style);
// The text (at most 65535 bytes) behind its length, then a 'styl' atom of one run.
std::vector<UInt8> TextSample(std::string_view text, const TextStyle& style);

} // namespace quicktime
