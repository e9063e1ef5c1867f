#pragma once

// The fine-focus read-out: six LCD digits with two decimals, in units of 0.01 µm relative to the zero offset, red
// when the value lies outside the top and the bottom, with a small range finder whose marker shows where the value
// lies between them.

#include "controls/CDigitalDisplay.h"

class CPositionDisplay : public CDigitalDisplay {
public:
    enum : long { kLowest = -99999, kHighest = 999999 };
    enum : short { kInRangeMarker = 15002, kOutOfRangeMarker = 15003 };

    CPositionDisplay(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl, short vEncl,
        SizingOption hSizing, SizingOption vSizing, short rangeFinderIcon);

    virtual void SetUpperLimit(long value);
    virtual void SetLowerLimit(long value);
    virtual void SetZOffset(long value);
    virtual void SetUnitsString(const unsigned char* text);
    virtual void DrawRangeFinder();

    // Held to [-99999, 999999]; shown with at most two leading blanks before "0.00" and a minus sign before the
    // first digit shown.
    void SetValue(long value) override;
    void Draw(const Rect* area) override;

    long GetValue() const { return itsValue; }
    bool IsOutOfRange() const { return itsOutOfRange; }
    short GetMarkerPosition() const { return itsLastMarker; }
    // The six digit codes of a value, leftmost first in the highest nibble.
    static unsigned long DigitPattern(long value);
    // Where the marker stands (1 at the lower limit, 19 at the upper); 0 when the limits leave no range.
    static short MarkerPosition(long value, long lower, long upper);

private:
    void UseRangeColour();

    long itsUpper = 99999;
    long itsLower = -99999;
    long itsValue = 0;
    long itsZOffset = 0;
    short itsRangeFinderIcon;
    short itsLastMarker = -1;
    bool itsOutOfRange = false;
    Str255 itsUnits = { 0 };
};
