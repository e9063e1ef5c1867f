/*
 * Paints the parts of a menu in two ways. Frames, backgrounds and check marks are plain rectangles
 * filled straight on the screen, while text goes through one port that is created at first use and
 * then shared by drawing, measuring and custom definitions. The text methods put the caller's port
 * back before they return; UseScreenPort leaves that to its caller.
 */
#include "toolbox/ui/MenuPainter.h"

#include "toolbox/quickdraw/Fonts.h"
#include "toolbox/quickdraw/OwnedRegion.h"
#include "toolbox/quickdraw/PixelAccess.h"
#include "toolbox/quickdraw/QuickDrawText.h"
#include "toolbox/quickdraw/Screen.h"

#include <algorithm>
#include <cstring>

namespace toolbox {

namespace {

void ToPascal(const std::string& text, Str255 out)
{
    // The length byte holds 255 at most, so a text of 300 bytes is drawn and measured by its first
    // 255.
    size_t length = std::min<size_t>(text.size(), 255);
    out[0] = UInt8(length);
    std::memcpy(out + 1, text.data(), length);
}

} // namespace

void MenuPainter::Fill(const Rect& r, UInt32 pixel)
{
    if (r.right > r.left && r.bottom > r.top)
        FillScreenRect(r, pixel);
}

void MenuPainter::Box(const Rect& r)
{
    Fill(r, kMenuBlack);
    // The white is laid one pixel inside the black and leaves the frame; a box two pixels wide has
    // no inside and stays black.
    Fill(Rect { SInt16(r.top + 1), SInt16(r.left + 1), SInt16(r.bottom - 1), SInt16(r.right - 1) }, kMenuWhite);
}

void MenuPainter::Text(
    const std::string& text, short h, const Rect& clip, UInt32 ink, UInt32 paper, const MenuFont& font)
{
    GrafPtr port = Port();
    if (text.empty() || !port)
        return;
    GrafPtr saved;
    GetPort(&saved);
    SetPort(port);
    // Narrowing the visible region to clip cuts off text that is too long. The shared port keeps
    // this region afterwards, so UseScreenPort has to open it again.
    toolbox::OwnedRegion area;
    RectRgn(area.get(), &clip);
    SetPortVisibleRegion(port, area.get());
    UseFont(font);
    TextMode(srcCopy);
    RGBColor foreground = ColorOf(ink);
    RGBColor background = ColorOf(paper);
    RGBForeColor(&foreground);
    RGBBackColor(&background);
    FontInfo info;
    GetFontInfo(&info);
    Str255 s;
    ToPascal(text, s);
    // Centres ascent plus descent and gives the baseline: a clip from 100 to 116 with ascent 12
    // and descent 3 puts it at 100 + 25 / 2 = 112.
    MoveTo(h, SInt16(clip.top + (clip.bottom - clip.top + info.ascent - info.descent) / 2));
    DrawString(s);
    SetPort(saved);
}

short MenuPainter::Width(const std::string& text, const MenuFont& font)
{
    GrafPtr port = Port();
    if (text.empty() || !port)
        return 0;
    GrafPtr saved;
    GetPort(&saved);
    SetPort(port);
    UseFont(font);
    Str255 s;
    ToPascal(text, s);
    short width = StringWidth(s);
    SetPort(saved);
    return width;
}

void MenuPainter::Check(short h, const Rect& clip, UInt32 ink)
{
    // A short stroke down to the right, then a long one up to the right, two pixels thick.
    short base = SInt16((clip.top + clip.bottom) / 2 + 3);
    for (short step = 0; step < 9; ++step) {
        // Steps 0 to 2 run from base - 2 down to base, steps 3 to 8 from base - 1 up to base - 6.
        short v = SInt16(step < 3 ? base - 2 + step : base - (step - 2));
        Fill(Rect { SInt16(v - 1), SInt16(h + step), SInt16(v + 1), SInt16(h + step + 1) }, ink);
    }
}

GrafPtr MenuPainter::UseScreenPort()
{
    GrafPtr saved;
    GetPort(&saved);
    GrafPtr port = Port();
    if (!port)
        return saved;
    SetPort(port);
    // SetOrigin shifts portRect, so it comes before both regions are made from that rectangle.
    SetOrigin(0, 0);
    OwnedRegion whole;
    RectRgn(whole.get(), &port->portRect);
    SetPortVisibleRegion(port, whole.get());
    ClipRect(&port->portRect);
    return saved;
}

GrafPtr MenuPainter::Port()
{
    static GrafPtr screenPort = CreateNewPort();
    return screenPort;
}

void MenuPainter::UseFont(const MenuFont& font)
{
    TextFont(font.id);
    TextSize(font.size > 0 ? font.size : 12);
    TextFace(font.face);
}

RGBColor MenuPainter::ColorOf(UInt32 pixel)
{
    return DirectColorOf(32, pixel);
}

} // namespace toolbox
