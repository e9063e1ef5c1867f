/*
 * Draws and measures widget labels by turning each text into a temporary Core Foundation string
 * for the Appearance Manager's theme text calls. That string lives for one call, and a failing
 * create, draw or measure goes to the Failure routines.
 */
#include "controls/WidgetText.h"

#include "foundation/Failure.h"
#include "toolbox/CoreFoundation/CFString.h"

namespace {

// Owns a Core Foundation copy of a string for the length of one call.
class ThemeString {
public:
    explicit ThemeString(const CBetterString& text)
        : string(CFStringCreateWithCString(kCFAllocatorDefault, text, kCFStringEncodingMacRoman))
    {
        // A string that could not be made, for whatever reason, is reported as out of memory. The
        // destructor does not run when a constructor throws, so CFRelease is not reached with
        // null.
        if (!string)
            Failure(memFullErr, 0);
    }
    ~ThemeString() { CFRelease(string); }
    ThemeString(const ThemeString&) = delete;
    ThemeString& operator=(const ThemeString&) = delete;
    CFStringRef Get() const { return string; }

private:
    CFStringRef string;
};

} // namespace

void DrawWidgetText(
    const CBetterString& text, const Rect& box, short justification, ThemeDrawState state, ThemeFontID font)
{
    ThemeString string(text);
    FailIfOSErr(DrawThemeTextBox(string.Get(), font, state, false, &box, justification, nullptr));
}

short WidgetTextWidth(const CBetterString& text, ThemeFontID font)
{
    ThemeString string(text);
    Point size { 0, 0 };
    SInt16 baseline = 0;
    // Wrapping is off, so the size is that of one line; the baseline is asked for only because the
    // call takes it.
    FailIfOSErr(GetThemeTextDimensions(string.Get(), font, kThemeStateActive, false, &size, &baseline));
    return size.h;
}
