#pragma once

// The pixel inspector's numbers: hue, saturation and value, then red, green and blue, the colour-table index or
// the calibrated value, in the display mode the user picks from a pop-up menu (a click above the lower line);
// below them a map of the layer's colour table with the index under the mouse outlined, or a picture for layers
// without one.

#include "views/CPane.h"

#include <array>
#include <string>

class CPixPIPalette;

class CColourInfoPane : public CPane {
public:
    // Display modes: the pop-up menu's items.
    enum : short { kPercentMode = 1, kNumberMode = 2, kHexMode = 3, kIndexMode = 5, kCalibratedMode = 6 };
    // The rows of values: hue, saturation and value, then three more.
    enum : size_t { kRows = 6 };

    CColourInfoPane(CView* enclosure, CPixPIPalette* palette, short width, short height, short hEncl, short vEncl);

    virtual void UpdateInfo(const RGBColor* colour, bool force);
    virtual void DrawCPalette();
    virtual void HilitePaletteEntry();
    virtual void SetMaxPixelValue(long maximum) { maxPixelValue = maximum; }
    void Draw(const Rect* area) override;
    void DoClick(Point hitPt, short modifiers, long when) override;

    // A value's text in a display mode for layers of that maximum pixel value.
    static std::string ValueText(double value, short mode, long maximum, bool degreeSuffix);
    // The map's cell of an index, and its outline.
    static Rect CellOf(long index, long tableSize);

    short GetDisplayMode() const { return displayMode; }
    void SetDisplayMode(short mode);
    long GetMaxPixelValue() const { return maxPixelValue; }
    // The texts last drawn in each row (the value rows' and the label of the calibrated value), for a look.
    const std::string& ShownText(size_t row) const { return shown[row]; }
    const std::string& ShownLabel() const { return shownLabel; }
    Rect GetOutline() const { return outline; }
    // Whether items 5 and 6 of the pop-up menu can be chosen.
    bool IndexItemsEnabled() const;

private:
    CPixPIPalette* Palette() const { return palette; }
    void DrawNumStr(double value, Rect* box, bool degreeSuffix, short justification, size_t row);
    void DrawLabels();
    void DrawCalibrated(long index, Rect* box);

    CPixPIPalette* palette;
    short pixelDepth = 0;
    std::array<UInt16, kRows> last { 1, 1, 1, 1, 1, 1 };
    std::array<std::string, kRows> shown {};
    std::string shownLabel;
    Rect outline {};
    short displayMode = kNumberMode;
    long maxPixelValue = 255;
};
