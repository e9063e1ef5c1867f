#pragma once

// Measures text of one style in the engine's port: the font's metrics, kept per style, and the advance of
// every character.

#include "kits/waste/WEStyleRuns.h"

#include <map>
#include <tuple>
#include <vector>

class WETextMeasurer {
public:
    // port null: the current port.
    void SetPort(GrafPtr port) { mPort = port; }
    GrafPtr Port() const;
    const FontInfo& Metrics(const WERunStyle& style);
    SInt16 LineHeight(const WERunStyle& style);
    // advances[i] = the width of text[i] for count characters.
    void Advances(const WERunStyle& style, const char* text, SInt32 count, std::vector<SInt16>& advances);
    // Sets the port's font, face, size and colour to the style's.
    void Use(const WERunStyle& style) const;

private:
    GrafPtr mPort = nullptr;
    std::map<std::tuple<short, Style, short>, FontInfo> mMetrics;
};
