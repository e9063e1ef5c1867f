/*
 * Lays the text out level in an image of its own size, in the style of the caller's port, and only
 * then turns the finished pixels.
 */
#include "image/RotatedText.h"

#include "foundation/Failure.h"
#include "image/CGWLocker.h"
#include "image/CGWorld.h"
#include "toolbox/base/MacErrors.h"
#include "toolbox/quickdraw/QuickDrawText.h"

namespace {

struct TextStyle {
    short font;
    Style face;
    short mode;
    short size;
};

TextStyle CurrentTextStyle()
{
    GrafPtr port;
    GetPort(&port);
    return TextStyle { GetPortTextFont(port), GetPortTextFace(port), GetPortTextMode(port), GetPortTextSize(port) };
}

void UseTextStyle(const TextStyle& style)
{
    TextFont(style.font);
    TextFace(style.face);
    TextMode(style.mode);
    TextSize(style.size);
}

} // namespace

short RotateString(const unsigned char* text, CGWorld& image, Rect* outBounds, short direction, bool /*useCGContext*/)
{
    // The text is drawn with the port's own font: there is no separate drawing path for a graphics context.
    if (!text || !outBounds)
        Failure(paramErr, 0);
    FontInfo info;
    GetFontInfo(&info);
    short height = short(info.ascent + info.descent + info.leading);
    short width = StringWidth(text);
    // Read while the caller's port is still current: inside the locker these getters would answer
    // for image, whose style the measurements above do not match.
    TextStyle style = CurrentTextStyle();

    outBounds->top = 0;
    outBounds->left = 0;
    // The sides are swapped for the turn: text 40 wide and 12 high gives bottom 40 and right 12.
    outBounds->bottom = width;
    outBounds->right = height;

    Rect unturned { 0, 0, height, width };
    image.SetSize(&unturned, false);
    {
        CGWLocker locker(image, true);
        UseTextStyle(style);
        EraseRect(&unturned);
        // The baseline lies descent above the bottom edge, so descenders stay inside and the
        // leading is left over at the top.
        MoveTo(unturned.left, short(unturned.bottom - info.descent));
        DrawString(text);
    }
    image.Rotate90(direction == 1 ? 1 : 0);
    return 0;
}
