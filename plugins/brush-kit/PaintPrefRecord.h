#pragma once

// The paint tools' preference record 'pTOL' 129: the paint colours, the tool in use and every option pane's
// settings, 234 bytes stored big-endian.

#include "ArrowOutline.h"
#include "PaintParamRec.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

struct PaintPrefs {
    enum : size_t { kBytes = 234, kLeastBytes = 128 };
    enum : ResType { kType = 'pTOL' };
    enum : short { kID = 129 };

    short tool = 0;
    RGBColor fore { 0, 0, 0 };
    RGBColor back { 65535, 65535, 65535 };
    RGBColor line { 32768, 32768, 32768 };
    short penWidth = 1, penHeight = 1, penRow = 1;
    short brushWidth = 4, brushHeight = 4, brushType = 0;
    short airRadius = 20, airFlow = 50, airMode = 1;
    short textFont = 0, textStyle = 0, textSize = 12, shadowH = 0, shadowV = 0, textJust = 0, textFill = 1;
    short ovalWidth = 16, ovalHeight = 16, polySides = 3;
    short fillType = 1, patternIndex = 4, colourPatternID = 2600;
    PaintParamRec gradient = DefaultPaintParams();
    ArrowHeadSize arrows;
};

// The stored form: reserved bytes zero.
std::vector<std::uint8_t> EncodePaintPrefs(const PaintPrefs& prefs);
// The settings of a stored record; none when it is shorter than the settings it must hold, so that the panes keep
// their defaults instead of reading past its end.
std::optional<PaintPrefs> DecodePaintPrefs(const std::uint8_t* bytes, size_t length);
