/*
 * Fills a pane with one background colour or draws it as a theme placard. SetupThemeState puts the
 * background into the port and Draw erases with it, so a stored colour does not show until both
 * have run again. A placard ignores the stored colour.
 */
#include "controls/CColourPane.h"

#include "foundation/Failure.h"
#include "toolbox/ui/Appearance.h"

namespace {

// The theme background of placards.
constexpr UInt32 kPlacardBackground = 2;
constexpr short kPlacardBrush = 2;
constexpr short kPlacardDepth = 32;

bool SameColour(const RGBColor& a, const RGBColor& b)
{
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

} // namespace

CColourPane::CColourPane()
    : backColour(kNoColour)
    , placard(false)
{
}

CColourPane::CColourPane(CView* enclosure, CBureaucrat* supervisor, short aWidth, short aHeight, short hEncl,
    short vEncl, SizingOption aHSizing, SizingOption aVSizing, bool hasPlacard)
    : CPane(enclosure, supervisor, aWidth, aHeight, hEncl, vEncl, aHSizing, aVSizing)
    , backColour(kNoColour)
    , placard(hasPlacard)
{
}

void CColourPane::SetColour(const RGBColor* colour)
{
    backColour = *colour;
}

void CColourPane::SetColour(short red, short green, short blue)
{
    // The casts keep the bits, so components above 32767 arrive as negative numbers: -4370 becomes
    // 0xEEEE.
    backColour = RGBColor { UInt16(red), UInt16(green), UInt16(blue) };
}

void CColourPane::SetupThemeState()
{
    CPane::SetupThemeState();
    if (!placard) {
        // A colour equal to kNoColour counts as unset and leaves the background the base class has
        // set.
        if (SameColour(backColour, kNoColour))
            return;
        Pattern white;
        // Erasing fills with the background pattern; plain white makes that the solid background
        // colour.
        BackPat(GetQDGlobalsWhite(&white));
        RGBBackColor(&backColour);
        return;
    }
    Rect inWindow;
    FrameToWindR(&frame, &inWindow);
    if (OSStatus error = ApplyThemeBackground(kPlacardBackground, &inWindow, GetThemeDrawState(), kPlacardDepth, true))
        Failure(error, 0);
    SetThemeBackground(kPlacardBrush, kPlacardBrush);
}

void CColourPane::Draw(const Rect* area)
{
    if (!placard) {
        EraseRect(area);
        return;
    }
    Rect box;
    FrameToQDR(&frame, &box);
    DrawThemePlacard(&box, GetThemeDrawState());
}
