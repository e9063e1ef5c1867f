/*
 * Wraps the Appearance Manager's text calls for strings in the Mac Roman encoding. Each call turns
 * its text into a temporary Core Foundation string, passes it to the theme function and raises a
 * non-zero status. The two drawing methods meet in DrawBox, and the width and height methods both
 * go through the measuring method that returns a rectangle, so asking for both measures the text
 * twice.
 */
#include "controls/MUtils.h"

#include "controls/MCGContext.h"
#include "foundation/Failure.h"
#include "foundation/LCFString.h"
#include "toolbox/base/MacErrors.h"
#include "toolbox/quickdraw/QuickDraw.h"

#include <memory>

namespace {

void FailIfStatus(OSStatus status)
{
    if (status != noErr)
        Failure(status, 0);
}

// The text as a Core Foundation string, released when it goes.
class ThemeString {
public:
    explicit ThemeString(const CBetterString& text)
        : string(CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(text.View().data()),
            CFIndex(text.View().size()), kCFStringEncodingMacRoman, false))
    {
    }
    ~ThemeString()
    {
        // CFRelease must not be given null, which is what a failed creation leaves here.
        if (string)
            CFRelease(string);
    }
    // A copy would release the same string a second time.
    ThemeString(const ThemeString&) = delete;
    ThemeString& operator=(const ThemeString&) = delete;

    CFStringRef Get() const { return string; }

private:
    CFStringRef string;
};

// Draws through a CoreGraphics context on the current port when asked.
void DrawBox(CFStringRef text, ThemeFontID font, ThemeDrawState state, bool wrap, const Rect& box, short just,
    bool useCoreGraphics)
{
    // Declared outside the if so that the context outlives the drawing call; left null, the text
    // is drawn by QuickDraw.
    std::unique_ptr<MCGContext> context;
    if (useCoreGraphics) {
        CGrafPtr port = nullptr;
        GDHandle device = nullptr;
        GetGWorld(&port, &device);
        context = std::make_unique<MCGContext>(port);
    }
    FailIfStatus(DrawThemeTextBox(text, font, state, wrap, &box, just, context ? context->Get() : nullptr));
}

} // namespace

CBetterString MUtils::GetTruncatedThemeText(
    const CBetterString& text, short width, short truncWhere, ThemeFontID font, ThemeDrawState state)
{
    ThemeString source(text);
    // Truncation edits its string in place, so it works on a mutable copy; the 0 sets no limit on
    // the length.
    CFMutableStringRef shortened = CFStringCreateMutableCopy(nullptr, 0, source.Get());
    if (!shortened)
        Failure(memFullErr, 0);
    // The result is read through held after shortened was edited, so held has to refer to that
    // same string and keep it alive past the CFRelease.
    LCFString held(shortened);
    CFRelease(shortened);
    Boolean truncated = false;
    FailIfStatus(TruncateThemeText(shortened, font, state, width, TruncCode(truncWhere), &truncated));
    return CBetterString(held);
}

void MUtils::DrawThemeText(const CBetterString& text, const CRect& box, short justification, ThemeFontID font,
    ThemeDrawState state, bool wrap, bool useCoreGraphics)
{
    ThemeString string(text);
    DrawBox(string.Get(), font, state, wrap, box, justification, useCoreGraphics);
}

void MUtils::DrawThemeText(const CBetterString& text, ThemeDrawState state, bool useCoreGraphics)
{
    ThemeString string(text);
    Point size { 0, 0 };
    SInt16 baseline = 0;
    FailIfStatus(GetThemeTextDimensions(string.Get(), kThemeCurrentPortFont, state, false, &size, &baseline));
    CGrafPtr port = nullptr;
    GDHandle device = nullptr;
    GetGWorld(&port, &device);
    Point pen;
    GetPortPenLocation(port, &pen);
    // The baseline is measured from the bottom of the text and is negative above it. With the pen
    // at v 100, a height of 16 and a baseline of -4 the top is 100 - 16 + 4 = 88, so the text ends
    // at 104 and its baseline falls on 100. The bottom, 116, leaves room to spare.
    Rect box { SInt16(pen.v - size.v - baseline), pen.h, SInt16(pen.v + size.v), SInt16(pen.h + size.h) };
    DrawBox(string.Get(), kThemeCurrentPortFont, state, false, box, 0, useCoreGraphics);
    // Moves on by the measured width, so that a second call continues on the same line.
    MoveTo(SInt16(pen.h + size.h), pen.v);
}

void MUtils::GetThemeTextSize(
    const CBetterString& text, CPoint& size, short& baseline, ThemeFontID font, ThemeDrawState state, bool wrap)
{
    ThemeString string(text);
    SInt16 offset = 0;
    // The call reads size.h as the wrap width before it overwrites size, so a caller that wraps
    // must set it first.
    FailIfStatus(GetThemeTextDimensions(string.Get(), font, state, wrap, &size, &offset));
    baseline = offset;
}

CRect MUtils::GetThemeTextSize(
    const CBetterString& text, ThemeFontID font, ThemeDrawState state, bool wrap, short wrapWidth)
{
    // Without wrapping, wrapWidth is ignored and the width starts at 0.
    CPoint size(wrap ? wrapWidth : 0, 0);
    short baseline = 0;
    GetThemeTextSize(text, size, baseline, font, state, wrap);
    return CRect(size.h, size.v);
}

short MUtils::GetThemeTextWidth(
    const CBetterString& text, ThemeFontID font, ThemeDrawState state, bool wrap, short wrapWidth)
{
    return GetThemeTextSize(text, font, state, wrap, wrapWidth).Width();
}

short MUtils::GetThemeTextHeight(
    const CBetterString& text, ThemeFontID font, ThemeDrawState state, bool wrap, short wrapWidth)
{
    return GetThemeTextSize(text, font, state, wrap, wrapWidth).Height();
}
