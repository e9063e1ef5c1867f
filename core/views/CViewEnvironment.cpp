/*
 * Keeps a set of drawing settings and lays the marked ones over the current port. Each setter
 * stores a value and marks it in flags, and Apply passes on just what is marked. Apply takes the
 * plain settings before the themed ones, so where both are marked the themed one has the last
 * word.
 */
#include "views/CViewEnvironment.h"

#include "foundation/Failure.h"
#include "toolbox/ui/Appearance.h"
#include "views/CView.h"

namespace {

constexpr short kGeneva = 3;
constexpr RGBColor kGreyGreen { 0x9999, 0xBBBB, 0x9999 };

} // namespace

CViewEnvironment::CViewEnvironment(long presets)
{
    // Marking the flag is enough here, because backColour already starts out white.
    if (presets & kPresetWhiteBack)
        flags = kBackColour;
    struct FontPreset {
        long bit;
        short size;
        unsigned char face;
    };
    // Later presets overwrite earlier ones: 2 and 16 together end as size 10, plain face.
    for (FontPreset preset : { FontPreset { kPresetSmall, 9, normal }, FontPreset { kPresetSmallBold, 9, bold },
             FontPreset { kPresetMedium, 10, normal } }) {
        if (presets & preset.bit) {
            SetFont(kGeneva);
            SetFontSize(preset.size);
            SetFontFace(preset.face);
        }
    }
    if (presets & kPresetGreyBack)
        SetBackColour(kGreyGreen);
}

void CViewEnvironment::SetTextSetting(long flag)
{
    // A plain text setting drops the themed font, which Apply would otherwise lay over it: flags
    // 128 followed by SetFontSize become (128 | 2) & ~128 = 2.
    flags = (flags | flag) & ~kThemedFont;
}

void CViewEnvironment::SetFont(short newFont)
{
    font = newFont;
    SetTextSetting(kFont);
}

void CViewEnvironment::SetFontSize(short newSize)
{
    size = newSize;
    SetTextSetting(kSize);
}

void CViewEnvironment::SetFontFace(unsigned char newFace)
{
    face = newFace;
    SetTextSetting(kFace);
}

void CViewEnvironment::SetFontMode(short mode)
{
    textMode = mode;
    SetTextSetting(kTextMode);
}

void CViewEnvironment::SetForeColour(const RGBColor& colour)
{
    foreColour = colour;
    flags = (flags | kForeColour) & ~(kThemedPen | kThemedTextColour);
}

void CViewEnvironment::SetBackColour(const RGBColor& colour)
{
    backColour = colour;
    flags = (flags | kBackColour) & ~kThemedBack;
}

void CViewEnvironment::SetThemedPen(short brush)
{
    themedPen = brush;
    flags |= kThemedPen;
}

void CViewEnvironment::SetThemedBack(short brush)
{
    themedBack = brush;
    flags |= kThemedBack;
}

void CViewEnvironment::SetThemedInactiveBack(short brush)
{
    themedInactiveBack = brush;
    flags |= kThemedBack;
}

void CViewEnvironment::SetThemedFont(unsigned short newFont)
{
    themedFont = newFont;
    flags |= kThemedFont;
}

void CViewEnvironment::SetThemedTextColour(short colour)
{
    themedTextColour = colour;
    flags |= kThemedTextColour;
}

void CViewEnvironment::Apply(Boolean active)
{
    const short depth = CView::sBitDepth;
    const Boolean colour = CView::sDeviceHasColor;
    if (flags & kFont)
        TextFont(font);
    if (flags & kSize)
        TextSize(size);
    if (flags & kFace)
        TextFace(face);
    if (flags & kTextMode)
        TextMode(textMode);
    if (flags & kForeColour)
        RGBForeColor(&foreColour);
    if (flags & kBackColour) {
        // The theme call comes first because it sets the port's background itself and would
        // replace a plain colour set before it.
        SetThemeBackground(-2, depth, colour);
        RGBBackColor(&backColour);
    }
    if (flags & kThemedPen)
        SetThemePen(themedPen, depth, colour);
    // Both themed backgrounds share one flag, so setting either one also puts the other's stored
    // value in use.
    if (flags & kThemedBack)
        SetThemeBackground(active ? themedBack : themedInactiveBack, depth, colour);
    if (flags & kThemedFont)
        UseThemeFont(themedFont, -1);
    if (flags & kThemedTextColour)
        SetThemeTextColor(themedTextColour, depth, colour);
}
