/*
 * Draws a string with its own text settings over the background or placard of a colour pane. Draw
 * sets the port's font first, then shortens the text if asked, then draws it, because both
 * measuring and drawing use the port's current font. Shortening writes back into the stored text,
 * so GetText can return less than SetText was given.
 */
#include "controls/CColourTextPane.h"

#include "foundation/Failure.h"
#include "foundation/LCFString.h"
#include "toolbox/ui/Appearance.h"
#include "views/RedrawPane.h"

CColourTextPane::CColourTextPane(CView* enclosure, CBureaucrat* supervisor, short aWidth, short aHeight, short hEncl,
    short vEncl, SizingOption aHSizing, SizingOption aVSizing, bool hasPlacard)
    : CColourPane(enclosure, supervisor, aWidth, aHeight, hEncl, vEncl, aHSizing, aVSizing, hasPlacard)
{
}

void CColourTextPane::SetText(const CBetterString& newText, TruncParam newTruncation, bool drawNow)
{
    text = newText;
    truncation = newTruncation;
    if (drawNow)
        RedrawPane(this);
    else
        Refresh();
}

const CBetterString& CColourTextPane::GetText() const
{
    // The reference is to the member itself, so its content changes with SetText or a draw that
    // truncates.
    return text;
}

void CColourTextPane::SetAlign(short value)
{
    align = value;
}

short CColourTextPane::GetAlign() const
{
    return align;
}

void CColourTextPane::SetStyle(short value)
{
    style = value;
}

short CColourTextPane::GetStyle() const
{
    return style;
}

void CColourTextPane::SetFont(short value)
{
    font = value;
}

short CColourTextPane::GetFont() const
{
    return font;
}

void CColourTextPane::SetSize(short value)
{
    size = value;
}

short CColourTextPane::GetSize() const
{
    return size;
}

void CColourTextPane::SetMode(short value)
{
    mode = value;
}

short CColourTextPane::GetMode() const
{
    return mode;
}

void CColourTextPane::SetIndent(short h, short v)
{
    hIndent = h;
    vIndent = v;
}

void CColourTextPane::SetForeColour(const RGBColor* colour)
{
    textColour = *colour;
}

void CColourTextPane::SetForeColour(short red, short green, short blue)
{
    // The casts keep the bits, so -1 stands for full intensity, 65535.
    textColour = RGBColor { UInt16(red), UInt16(green), UInt16(blue) };
}

void CColourTextPane::TruncateToWidth(short boxWidth, UInt32 drawState)
{
    LCFString source(static_cast<const char*>(text), kCFStringEncodingMacRoman);
    // A maximum length of 0 sets no limit on the mutable copy.
    CFMutableStringRef shortened = CFStringCreateMutableCopy(nullptr, 0, source.GetStringRef());
    FailIfNull(shortened);
    // The holder keeps its own retain.
    LCFString held(shortened);
    // This gives up the reference from the create call; held keeps the string alive until the
    // method ends.
    CFRelease(shortened);
    Boolean truncated = false;
    if (OSStatus error = TruncateThemeText(shortened, kThemeCurrentPortFont, drawState, boxWidth,
            truncation == kTruncateAtEnd ? truncEnd : truncMiddle, &truncated))
        Failure(error, 0);
    // A text that fits stays as it is. A cut one replaces the full text, so widening the pane
    // later does not bring the rest back.
    if (truncated)
        text = CBetterString(held);
}

void CColourTextPane::Draw(const Rect* area)
{
    if (!ReallyVisible())
        return;
    // An inactive or disabled pane draws its text dimmed and its placard inactive.
    bool live = IsActive() && IsViewEnabled();
    if (!placard) {
        EraseRect(area);
    } else {
        Rect box;
        FrameToQDR(&frame, &box);
        DrawThemePlacard(&box, live ? kThemeStateActive : kThemeStateInactive);
    }
    RGBForeColor(&textColour);
    TextMode(live ? srcOr : grayishTextOr);
    TextFace(0);
    TextFace(Style(style));
    TextFont(font);
    TextSize(size);
    Rect box;
    FrameToQDR(&frame, &box);
    // The indent comes off both sides: 4 leaves 92 of a width of 100, and truncation measures
    // against that.
    InsetRect(&box, hIndent, vIndent);
    UInt32 drawState = GetThemeDrawState();
    if (truncation != kNoTruncation)
        TruncateToWidth(short(box.right - box.left), drawState);
    LCFString shown(static_cast<const char*>(text), kCFStringEncodingMacRoman);
    if (OSStatus error
        = DrawThemeTextBox(shown.GetStringRef(), kThemeCurrentPortFont, drawState, true, &box, align, nullptr))
        Failure(error, 0);
}
