/*
 * Draws a number as a row of glyphs copied from a shared strip. SetValue codes the number into
 * nibbles and hands them to SetDisplay, which stores them and paints the digits at once if the
 * pane is visible; other settings mostly store and ask for a refresh, which ends in Draw.
 * DigitRect places the digits and, through them, the decimal point and colons. The drawing helpers
 * expect the display colours to be set in the port already.
 */
#include "controls/CDigitalDisplay.h"

#include "controls/CDigitGraphic.h"
#include "views/CDrawingEnvironment.h"
#include "views/RedrawPane.h"

#include <algorithm>
#include <bit>

namespace {

constexpr short kDigitInfoID = 128;
constexpr short kMostDigits = 8;
constexpr unsigned long kBlankCode = 15;
constexpr short kEdge = 4;
constexpr short kColonGap = 4;
constexpr short kTopInset = 3;
constexpr RGBColor kBlueGreenFluorescent { 0x6666, 0xFFFF, 0xCCCC };
constexpr RGBColor kBlack { 0, 0, 0 };

unsigned long Nibble(unsigned long value, int i)
{
    // For 0x305, i = 2 gives 3.
    return (value >> (4 * i)) & 0xF;
}

Rect Dot(short h, short v)
{
    return Rect { v, h, short(v + 2), short(h + 2) };
}

} // namespace

CDigitalDisplay::CDigitalDisplay(CView* enclosure, CBureaucrat* supervisor, short aWidth, short aHeight, short hEncl,
    short vEncl, SizingOption aHSizing, SizingOption aVSizing, short digitCount)
    : CPane(enclosure, supervisor, aWidth, aHeight, hEncl, vEncl, aHSizing, aVSizing)
    , glyphs(CDigitGraphic::GetGlobal())
    , display(0)
    , blankMask(0xFFFFFFFF)
    , digitColour(kBlueGreenFluorescent)
    , backgroundColour(kBlack)
    , digits(std::min(digitCount, kMostDigits))
    , decimalPoint(0)
    , leftMargin(0)
    , colons(0)
    , blankLeadingZeros(true)
    , colonPhase(false)
{
    if (!glyphs)
        glyphs = new CDigitGraphic(kDigitInfoID);
    // Paired with RemoveUser in the destructor; the graphic is shared, so a display gives up its
    // use and does not delete it.
    glyphs->AddUser();
}

CDigitalDisplay::~CDigitalDisplay()
{
    glyphs->RemoveUser();
}

// ---- Settings ------------------------------------------------------------------------------------------------

void CDigitalDisplay::SetDigits(short count)
{
    // Only the upper end is limited; a count of 0 or less draws no digits.
    digits = std::min(count, kMostDigits);
    Refresh();
}

void CDigitalDisplay::SetValue(long value)
{
    SetDisplay(LongToBCD(value));
}

void CDigitalDisplay::SetDisplay(unsigned long raw)
{
    // Keeps the eight nibbles that can be shown, also where long has 64 bits.
    display = raw & 0xFFFFFFFF;
    if (!ReallyVisible())
        return;
    CDrawingEnvironment saved;
    Prepare(true);
    UseDisplayColours();
    // The whole frame is passed as the area, so that each digit is copied again over its old glyph
    // without an erase first.
    LongRect whole { frame.top, frame.left, frame.top + height, frame.left + width };
    Rect area;
    FrameToQDR(&whole, &area);
    DrawDisplay(&area);
}

void CDigitalDisplay::SetDecimalPoint(short position)
{
    if (position == decimalPoint)
        return;
    decimalPoint = position;
    Refresh();
}

void CDigitalDisplay::SetColon(unsigned char mask)
{
    if (mask == colons)
        return;
    colons = mask;
    Refresh();
}

void CDigitalDisplay::SetLZB(bool blank, unsigned long mask)
{
    if (Boolean(blank) == blankLeadingZeros)
        return;
    blankLeadingZeros = blank;
    blankMask = mask;
    Refresh();
}

void CDigitalDisplay::InvertColonPhase()
{
    colonPhase = !colonPhase;
    if (!ReallyVisible())
        return;
    CDrawingEnvironment saved;
    Prepare(true);
    UseDisplayColours();
    // Only the colons change with the phase, so the digits are left untouched.
    DrawColons();
}

void CDigitalDisplay::SetDigitColour(const RGBColor& colour)
{
    ChangeColour(digitColour, colour);
}

void CDigitalDisplay::SetBackgroundColour(const RGBColor& colour)
{
    ChangeColour(backgroundColour, colour);
}

// A display that is given its own colour again is not drawn again: subclasses set colours while they draw.
void CDigitalDisplay::ChangeColour(RGBColor& stored, const RGBColor& colour)
{
    if (stored.red == colour.red && stored.green == colour.green && stored.blue == colour.blue)
        return;
    stored = colour;
    Refresh();
}

void CDigitalDisplay::InvertDisplay()
{
    std::swap(digitColour, backgroundColour);
    RedrawPane(this);
}

void CDigitalDisplay::Increment()
{
    // From 99999999 the sum needs a ninth digit, which is dropped, so the display goes round to 0.
    SetValue(BCDToLong(display) + 1);
}

void CDigitalDisplay::Decrement()
{
    // At 0 this passes on -1, which is coded as 0, so the count stops there.
    SetValue(BCDToLong(display) - 1);
}

// ---- Number coding -------------------------------------------------------------------------------------------

unsigned long CDigitalDisplay::LongToBCD(long value)
{
    unsigned long bcd = 0;
    // 305 puts 5 in nibble 0, 0 in nibble 1 and 3 in nibble 2, giving 0x305.
    for (int i = 0; value > 0 && i < kMostDigits; ++i, value /= 10)
        bcd |= static_cast<unsigned long>(value % 10) << (4 * i);
    return bcd;
}

long CDigitalDisplay::BCDToLong(unsigned long bcd)
{
    long value = 0, power = 1;
    for (int i = 0; i < kMostDigits; ++i, power *= 10)
        value += long(Nibble(bcd, i)) * power;
    return value;
}

unsigned long CDigitalDisplay::StripOutLZB(unsigned long bcd)
{
    // Zero has no leading digit to stop at, so it goes back unblanked and shows a 0 in each
    // position.
    if (bcd == 0)
        return 0;
    // Works down from the top nibble to the first non-zero one. With a mask of all ones 0x305
    // becomes 0xFFFFF305; a zero nibble in the mask keeps that zero, so mask 0xFFFFFF00 shows 5 as
    // 05.
    for (int i = kMostDigits - 1; i >= 0 && Nibble(bcd, i) == 0; --i)
        bcd |= Nibble(blankMask, i) << (4 * i);
    return bcd;
}

// ---- Drawing -------------------------------------------------------------------------------------------------

Rect CDigitalDisplay::DigitRect(short i)
{
    Rect r;
    glyphs->GetDigitRect(&r);
    short pitch, rowOffset;
    glyphs->GetDigitOffsets(&pitch, &rowOffset);
    short step = short(pitch + 4);
    int colonCount = std::popcount(static_cast<unsigned>(colons));
    // Starts at the rightmost digit, with room for the colons, and walks left. Four digits with a
    // pitch of 10, a colon at digit 2 and frame.left 0 start at 4 + 4 + 14 × 3 = 50; digit 1 is at
    // 36, digit 2 at 18 and digit 3 at 4.
    SInt32 h = frame.left + kEdge + leftMargin + kColonGap * colonCount + step * (digits - 1);
    for (short k = 0; k <= i; ++k) {
        if (HasColon(k))
            h -= kColonGap;
        if (k < i)
            h -= step;
    }
    LongRect inFrame { frame.top + kTopInset + r.top, h + r.left, frame.top + kTopInset + r.bottom, h + r.right };
    Rect qd;
    FrameToQDR(&inFrame, &qd);
    return qd;
}

void CDigitalDisplay::UseDisplayColours()
{
    RGBForeColor(&digitColour);
    RGBBackColor(&backgroundColour);
}

void CDigitalDisplay::DrawDisplay(const Rect* area)
{
    if (!ReallyVisible())
        return;
    unsigned long shown = blankLeadingZeros ? StripOutLZB(display) : display;
    glyphs->PrepareToDraw();
    for (short i = 0; i < digits; ++i) {
        Rect r = DigitRect(i), overlap;
        if (SectRect(&r, area, &overlap)) {
            unsigned long code = Nibble(shown, i);
            // With blanking off, code 15 is copied from the strip like any other glyph.
            if (blankLeadingZeros && code == kBlankCode)
                EraseRect(&r);
            else
                glyphs->CopyDigit(char(code), &r);
        }
        // Position 0 means no point, so the rightmost digit can't carry one. A colon in the same
        // gap moves the point 2 pixels right.
        if (decimalPoint > 0 && decimalPoint == i) {
            Rect point = Dot(short(r.right + 1 + (HasColon(i) ? 2 : 0)), short(r.bottom - 1));
            PaintOval(&point);
        }
    }
    glyphs->FinishDrawing();
}

void CDigitalDisplay::DrawColons()
{
    if (!ReallyVisible())
        return;
    for (short i = 0; i < digits; ++i) {
        if (!HasColon(i))
            continue;
        // The colon sits in the middle of the gap to the right of the digit.
        Rect r = DigitRect(i);
        OffsetRect(&r, 2, 0);
        Rect upper = Dot(short(r.right + 1), short(r.top + 4));
        Rect lower = upper;
        OffsetRect(&lower, 0, 6);
        if (colonPhase) {
            PaintOval(&upper);
            PaintOval(&lower);
        } else {
            // In the off phase the dots are erased to the background colour, which also removes
            // those of the phase before.
            EraseOval(&upper);
            EraseOval(&lower);
        }
    }
}

void CDigitalDisplay::SetupThemeState()
{
    // Erasing paints with the background pattern; a white one leaves the plain background colour.
    Pattern white;
    GetQDGlobalsWhite(&white);
    BackPat(&white);
    UseDisplayColours();
}

void CDigitalDisplay::Draw(const Rect* area)
{
    if (!glyphs || !ReallyVisible())
        return;
    // The caller's colours are put back by hand at the end, as no CDrawingEnvironment is set up
    // here.
    RGBColor fore, back;
    GetForeColor(&fore);
    GetBackColor(&back);
    UseDisplayColours();
    EraseRect(area);
    DrawDisplay(area);
    DrawColons();
    RGBForeColor(&fore);
    RGBBackColor(&back);
}
