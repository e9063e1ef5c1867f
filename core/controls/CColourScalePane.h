#pragma once

#include "views/CPane.h"

class CGWorld;

// A scale of bars through a range of levels: red, green, blue or grey ramps, hue, saturation or value ramps
// about a base colour, the colours of a colour table, or the red, green and blue (and grey) ramps side by side.
class CColourScalePane : public CPane {
public:
    enum ColourMode : short {
        kRedMode = 0,
        kGreenMode = 1,
        kBlueMode = 2,
        kGreyMode = 3,
        kHueMode = 4,
        kSaturationMode = 5,
        kValueMode = 6,
        kTableMode = 7,
        kRGBMode = 8,
        kRGBGreyMode = 9
    };
    // Where the levels run: 0 top to bottom, 1 left to right, 2 bottom to top, others right to left.
    enum Direction : short { kTopToBottom = 0, kLeftToRight = 1, kBottomToTop = 2, kRightToLeft = 3 };

    CColourScalePane();
    CColourScalePane(CView* enclosure, CBureaucrat* supervisor, short colourMode, short direction, short width,
        short height, short hEncl, short vEncl, SizingOption hSizing, SizingOption vSizing);
    ~CColourScalePane() override;

    virtual void CommonInit();
    virtual void SetColourMode(short mode);
    // Draws the pane at once when the base changes.
    virtual void SetHSVBase(UInt16 hue, UInt16 saturation, UInt16 value);
    virtual void SetDirection(short direction);
    // Holds a copy and takes its range 0 ... size; none fails -108, a table of one entry -50 (the pane then
    // holds none).
    virtual void SetColourTable(CTabHandle table);
    virtual void SetColourTable(long resourceID);
    virtual void SetRange(long minimum, long maximum);
    // Paints r in the colour of the level (0-65535) in the pane's colour mode.
    virtual void DrawOneBar(const Rect* r, UInt16 level);

    short GetColourMode() const { return colourMode; }
    short GetDirection() const { return direction; }
    // The pane's own copy; null when it has none.
    CTabHandle GetColourTable() const { return colourTable; }
    void GetRange(long* minimum, long* maximum) const;

    void Draw(const Rect* area) override;
    // Then the colour mode (offset 22) and the direction (offset 24).
    void IViewTemp(CView* enclosure, CBureaucrat* supervisor, const char* viewTemplate) override;

protected:
    // The rectangle of level j of n, in QuickDraw coordinates.
    Rect BarRect(long j, long n) const;
    // The bar split across into parts drawn in the modes 0, 1, ... parts - 1.
    void DrawSplitBar(const Rect& bar, short parts, UInt16 level);
    RGBColor ColourOf(short mode, UInt16 level) const;

    short direction;
    short colourMode;
    UInt16 baseHue;
    UInt16 baseSaturation;
    UInt16 baseValue;
    CTabHandle colourTable;
    long rangeMin;
    long rangeMax;
};

TCL_DECLARE_CLASS_INFO(CColourScalePane)
