#pragma once

// The engine's flavours of a range of text: the style scrap ('styl': a count, then 20-byte entries of offset,
// line height, ascent, font, face, filler, size and colour) in native byte order, and the object soup ('SOUP':
// 'QSUP', a count, then per object its offset, type, height, width and data, big-endian).

#include "kits/waste/WETextMeasurer.h"

#include <string>
#include <vector>

class WEScrap {
public:
    static constexpr size_t kStyleEntrySize = 20;
    static constexpr FourCharCode kSoupMagic = 'QSUP';

    static std::string EncodeStyles(const std::vector<WERun>& runs, WETextMeasurer& measurer);
    // False when the count does not fit the size or an offset lies past textLength or before the one above it.
    static bool DecodeStyles(const void* data, size_t size, SInt32 textLength, std::vector<WERun>& runs);
    static std::string EncodeSoup(const std::vector<WERun>& runs);
    // Attaches the soup's objects to the runs of a text (each where the text has its marker); false, with the
    // runs left as they were, for a soup this engine cannot read.
    static bool DecodeSoup(const void* data, size_t size, const std::string& text, std::vector<WERun>& runs);
};
