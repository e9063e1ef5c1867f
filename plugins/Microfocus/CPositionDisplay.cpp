/*
 * Draws the focus read-out: the digits, their colour, a range-finder icon with a marker, and the
 * units. A value is first held to the displayable range, then turned into a pattern of 4-bit digit
 * codes, which the base class shows. The colour and the marker depend on the limits, so a new
 * limit or offset has no visible effect until the next SetValue or Draw. Both of these choose the
 * colour before the digits are drawn and finish with the range finder.
 */
#include "CPositionDisplay.h"

#include "toolbox/quickdraw/Icons.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/quickdraw/QuickDrawText.h"
#include "views/CDrawingEnvironment.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// Digits are numbered from 1 at the left. Only the first three may be blanked, which leaves at
// least "0.00" showing.
enum : short { kDigits = 6, kBlankable = 3, kBlank = 15, kMinus = 14 };
enum : short {
    kMarkerSide = 9,
    kMarkerLeft = 14,
    kMarkerBase = 18,
    kScaleLeft = 2,
    kScaleTop = 1,
    kScaleWidth = 11,
    kScaleHeight = 23
};
enum : short { kUnitsFont = 3, kUnitsSize = 9 };
constexpr RGBColor kBlack { 0, 0, 0 };
constexpr RGBColor kRed { 0xFFFF, 0, 0 };

// Position 1 is the highest nibble, a shift of 20 bits; position 6 is the lowest, a shift of 0.
unsigned long Nibble(unsigned long pattern, int position)
{
    return (pattern >> (4 * (kDigits - position))) & 0xF;
}

unsigned long WithNibble(unsigned long pattern, int position, unsigned long code)
{
    const int shift = 4 * (kDigits - position);
    return (pattern & ~(0xFUL << shift)) | (code << shift);
}

void PlotIcon(short id, const Rect& box)
{
    // Each call loads its own copy of the icon, so it has to be disposed of here. An icon that
    // cannot be loaded is left undrawn.
    CIconHandle icon = GetCIcon(id);
    if (!icon)
        return;
    PlotCIconHandle(&box, kAlignAbsoluteCenter, kTransformNone, icon);
    DisposeCIcon(icon);
}

} // namespace

CPositionDisplay::CPositionDisplay(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl,
    short vEncl, SizingOption hSizing, SizingOption vSizing, short rangeFinderIcon)
    : CDigitalDisplay(enclosure, supervisor, width, height, hEncl, vEncl, hSizing, vSizing, kDigits)
    , itsRangeFinderIcon(rangeFinderIcon)
{
}

unsigned long CPositionDisplay::DigitPattern(long value)
{
    const long clamped = std::clamp(value, long(kLowest), long(kHighest));
    unsigned long pattern = 0;
    for (long rest = std::labs(clamped), position = kDigits; position >= 1; --position, rest /= 10)
        pattern = WithNibble(pattern, int(position), static_cast<unsigned long>(rest % 10));
    int first = 1;
    // Blanking stops at the first digit that is not zero: 1000 is 001000 and becomes FF1000, shown
    // as 10.00.
    while (first <= kBlankable && Nibble(pattern, first) == 0)
        pattern = WithNibble(pattern, first++, kBlank);
    // The sign takes the place of the last blank, so -150 goes from FFF150 to FFE150. The lowest
    // value, -99999, has five digits, which leaves a blank for the sign in front of any negative
    // number.
    if (clamped < 0 && first > 1)
        pattern = WithNibble(pattern, first - 1, kMinus);
    return pattern;
}

short CPositionDisplay::MarkerPosition(long value, long lower, long upper)
{
    if (upper <= lower)
        return 0;
    // For 900 between 0 and 1800 this gives 1 + 900 * 18 / 1800 = 10; the ends give 1 and 19.
    const long long within = std::clamp(value, lower, upper) - lower;
    return short(1 + within * 18 / (static_cast<long long>(upper) - lower));
}

// Both callers draw the digits next, so the colour is only stored: asking for a redraw from Draw would draw the
// read-out again on every pass of the event loop.
void CPositionDisplay::UseRangeColour()
{
    // The limits are shifted by the zero offset before the comparison: with an upper limit of 1000
    // and an offset of 200, values above 800 are red.
    itsOutOfRange = itsValue < itsLower - itsZOffset || itsValue > itsUpper - itsZOffset;
    digitColour = itsOutOfRange ? kRed : kBlack;
}

void CPositionDisplay::SetValue(long value)
{
    itsValue = std::clamp(value, long(kLowest), long(kHighest));
    UseRangeColour();
    SetDisplay(DigitPattern(itsValue));
    // A hidden read-out keeps its value and digits, and Draw adds the marker once it is visible.
    if (!ReallyVisible())
        return;
    CDrawingEnvironment saved;
    Prepare(true);
    DrawRangeFinder();
}

void CPositionDisplay::SetUpperLimit(long value)
{
    itsUpper = value;
    itsLastMarker = -1;
}

void CPositionDisplay::SetLowerLimit(long value)
{
    itsLower = value;
    itsLastMarker = -1;
}

void CPositionDisplay::SetZOffset(long value)
{
    itsZOffset = value;
}

void CPositionDisplay::SetUnitsString(const unsigned char* text)
{
    // The first byte is the length, so at most 256 bytes are copied, which is the size of
    // itsUnits.
    std::memcpy(itsUnits, text, size_t(text[0]) + 1);
}

void CPositionDisplay::DrawRangeFinder()
{
    const short marker = MarkerPosition(itsValue, itsLower, itsUpper);
    // The old square is erased only when the marker moves; -1 means that there is no known marker
    // to erase.
    if (marker != itsLastMarker && itsLastMarker >= 0) {
        Rect old { short(kMarkerBase - itsLastMarker), kMarkerLeft, short(kMarkerBase - itsLastMarker + kMarkerSide),
            short(kMarkerLeft + kMarkerSide) };
        RGBBackColor(&backgroundColour);
        EraseRect(&old);
    }
    itsLastMarker = marker;
    PlotIcon(itsRangeFinderIcon,
        Rect { kScaleTop, kScaleLeft, short(kScaleTop + kScaleHeight), short(kScaleLeft + kScaleWidth) });
    if (marker <= 0)
        return;
    Rect square { short(kMarkerBase - marker), kMarkerLeft, short(kMarkerBase - marker + kMarkerSide),
        short(kMarkerLeft + kMarkerSide) };
    PlotIcon(itsOutOfRange ? kOutOfRangeMarker : kInRangeMarker, square);
}

void CPositionDisplay::Draw(const Rect* area)
{
    UseRangeColour();
    // The marker is forgotten so that DrawRangeFinder plots it afresh without erasing.
    itsLastMarker = -1;
    CDigitalDisplay::Draw(area);
    if (!ReallyVisible())
        return;
    DrawRangeFinder();
    RGBForeColor(&kBlack);
    TextFont(kUnitsFont);
    TextSize(kUnitsSize);
    TextFace(0);
    MoveTo(short(width - 2 - StringWidth(itsUnits)), short(height - 4));
    DrawString(itsUnits);
}
