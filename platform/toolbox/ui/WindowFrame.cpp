/*
 * Works out a window's frame from its class, attributes and content rectangle, and paints it on
 * the screen. The rectangles build on one another from the content outwards: the widths give the
 * structure, the structure gives the title bar, and the title bar gives the boxes in it. Hit
 * testing and painting both ask for these same rectangles, so a click lands on the box the user
 * sees. Painting goes through regions cut to the caller's clip and then to what the window stack's
 * cover leaves free, and it runs from back to front: black frame, title fill, title text, boxes,
 * grow box.
 */
#include "toolbox/ui/WindowFrame.h"

#include "toolbox/quickdraw/OwnedRegion.h"
#include "toolbox/quickdraw/QuickDrawText.h"
#include "toolbox/quickdraw/Screen.h"
#include "toolbox/ui/WindowGeometry.h"
#include "toolbox/ui/WindowStack.h"

#include <cstring>

namespace {

constexpr UInt32 kBlack = 0x00000000;
constexpr UInt32 kWhite = 0x00FFFFFF;
constexpr UInt32 kActiveTitle = 0x00B4B4C8;
constexpr UInt32 kInactiveTitle = 0x00EEEEEE;
constexpr short kGrowBoxSize = 15;

bool HasTitleBar(WindowClass windowClass)
{
    switch (windowClass) {
    case kAlertWindowClass:
    case kModalWindowClass:
    case kPlainWindowClass:
    case kOverlayWindowClass:
    case kSheetWindowClass:
    case kHelpWindowClass:
        return false;
    default:
        return true;
    }
}

bool IsSmallTitle(WindowClass windowClass)
{
    return windowClass == kFloatingWindowClass || windowClass == kUtilityWindowClass
        || windowClass == kToolbarWindowClass;
}

Rect Outset(const Rect& r, short by)
{
    // The sign is turned round, so a positive amount grows the rectangle and Outset(r, -1) shrinks
    // it by one pixel on each side.
    return toolbox::RectInset(r, -by, -by);
}

void Fill(const Rect& r, RgnHandle clip, UInt32 value)
{
    toolbox::OwnedRegion area;
    RectRgn(area.get(), &r);
    SectRgn(area.get(), clip, area.get());
    toolbox::FillScreen(area.get(), value);
}

// A box: black outline, white inside.
void DrawBox(const Rect& r, RgnHandle clip)
{
    Fill(r, clip, kBlack);
    Fill(Outset(r, -1), clip, kWhite);
}

// The title, centred in the title bar, in black (grey while inactive), through a port over the screen.
void DrawTitle(const OpaqueWindowPtr& window, const Rect& inside, RgnHandle clip)
{
    // One port serves the titles of all windows. It is made when the first title is drawn, and its
    // visible region is replaced on each call.
    static GrafPtr screenPort = CreateNewPort();
    if (window.title.empty() || !screenPort)
        return;
    constexpr RGBColor kActiveText = { 0, 0, 0 };
    constexpr RGBColor kInactiveText = { 0x8000, 0x8000, 0x8000 };
    GrafPtr saved;
    GetPort(&saved);
    SetPort(screenPort);
    toolbox::OwnedRegion area;
    RectRgn(area.get(), &inside);
    SectRgn(area.get(), clip, area.get());
    SetPortVisibleRegion(screenPort, area.get());
    TextFont(systemFont);
    // The inside is two pixels lower than the bar: a 22-pixel bar leaves 20 and gets 12-point
    // text, a 16-pixel bar leaves 14 and gets 9-point text.
    TextSize(SInt16(inside.bottom - inside.top > 16 ? 12 : 9));
    TextFace(normal);
    TextMode(srcOr);
    RGBForeColor(window.hilited ? &kActiveText : &kInactiveText);
    Str255 title;
    // The length must fit one byte. TitleFrom builds titles from Pascal strings, so they hold at
    // most 255 characters.
    title[0] = UInt8(window.title.size());
    std::memcpy(title + 1, window.title.data(), window.title.size());
    FontInfo info;
    GetFontInfo(&info);
    int width = StringWidth(title);
    // Centres the ascent and descent together. With a top of 101, a height of 20, an ascent of 12
    // and a descent of 3 the baseline is 101 + 29 / 2 = 115.
    int baseline = inside.top + (inside.bottom - inside.top + info.ascent - info.descent) / 2;
    MoveTo(SInt16((inside.left + inside.right - width) / 2), SInt16(baseline));
    DrawString(title);
    SetPort(saved);
}

} // namespace

namespace toolbox {

Rect WindowFrame::Widths(WindowClass windowClass)
{
    if (HasTitleBar(windowClass))
        return Rect { SInt16(IsSmallTitle(windowClass) ? 16 : 22), 1, 1, 1 };
    if (windowClass == kPlainWindowClass || windowClass == kOverlayWindowClass || windowClass == kHelpWindowClass)
        return Rect { 1, 1, 1, 1 };
    // Left over here are the alert, modal and sheet classes.
    return Rect { 2, 2, 2, 2 };
}

Rect WindowFrame::Structure(const OpaqueWindowPtr& window)
{
    Rect widths = Widths(window.windowClass);
    const Rect& c = window.content;
    // A collapsed window keeps only its title bar.
    SInt16 bottom = window.collapsed ? c.top : SInt16(c.bottom + widths.bottom);
    // A document window with content top 100, left 50, bottom 300, right 450 has the structure 78,
    // 49, 301, 451.
    return Rect { SInt16(c.top - widths.top), SInt16(c.left - widths.left), bottom, SInt16(c.right + widths.right) };
}

Rect WindowFrame::TitleBar(const OpaqueWindowPtr& window)
{
    if (!HasTitleBar(window.windowClass))
        return Rect {};
    Rect bar = Structure(window);
    bar.bottom = window.content.top;
    return bar;
}

Rect WindowFrame::Box(const OpaqueWindowPtr& window, WindowPartCode part)
{
    // The grow box lies in the content, so it is settled before the title bar is looked at and
    // also exists for classes without one.
    if (part == inGrow) {
        if (!(window.attributes & kWindowResizableAttribute) || window.collapsed)
            return Rect {};
        const Rect& c = window.content;
        return Rect { SInt16(c.bottom - kGrowBoxSize), SInt16(c.right - kGrowBoxSize), c.bottom, c.right };
    }
    Rect bar = TitleBar(window);
    short size = IsSmallTitle(window.windowClass) ? 10 : 12;
    short top = SInt16(bar.top + (bar.bottom - bar.top - size) / 2);
    // In a document bar from 49 to 451 with 12-pixel boxes, the close box starts at 57, the zoom
    // box at 431 and the collapse box at 411.
    auto boxAt = [&](int left) { return Rect { top, SInt16(left), SInt16(top + size), SInt16(left + size) }; };
    if (bar.bottom <= bar.top)
        return Rect {};
    switch (part) {
    case inGoAway:
        return (window.attributes & kWindowCloseBoxAttribute) ? boxAt(bar.left + 8) : Rect {};
    case inZoomIn:
    case inZoomOut:
        return (window.attributes & kWindowFullZoomAttribute) ? boxAt(bar.right - 8 - size) : Rect {};
    case inCollapseBox:
        return (window.attributes & kWindowCollapseBoxAttribute) ? boxAt(bar.right - 2 * (8 + size)) : Rect {};
    case inProxyIcon:
        return window.hasProxy
            ? Rect { SInt16(bar.top + (bar.bottom - bar.top - 16) / 2), SInt16((bar.left + bar.right) / 2 - 8),
                  SInt16(bar.top + (bar.bottom - bar.top - 16) / 2 + 16), SInt16((bar.left + bar.right) / 2 + 8) }
            : Rect {};
    default:
        return Rect {};
    }
}

WindowPartCode WindowFrame::PartAt(const OpaqueWindowPtr& window, Point where)
{
    // The content is tested first, because the grow box overlaps it. The caller has already
    // checked that the point lies in the structure.
    if (RectHolds(window.content, where) && !window.collapsed)
        return RectHolds(Box(window, inGrow), where) ? inGrow : inContent;
    if (!IsMovable(window.windowClass))
        return inStructure;
    constexpr WindowPartCode kBoxes[] = { inGoAway, inZoomOut, inCollapseBox, inProxyIcon };
    for (WindowPartCode part : kBoxes) {
        if (RectHolds(Box(window, part), where)) {
            // Both zoom directions share one box; a window already in its standard state reports
            // zooming in. The cast is harmless to the record, since the call only reads it.
            if (part == inZoomOut && IsWindowInStandardState(const_cast<WindowRef>(&window), nullptr, nullptr))
                return inZoomIn;
            return part;
        }
    }
    // The thin side and bottom borders of a window with a title bar end up here too and drag it.
    return inDrag;
}

bool WindowFrame::IsMovable(WindowClass windowClass)
{
    return HasTitleBar(windowClass);
}

void WindowFrame::Draw(const OpaqueWindowPtr& window, RgnHandle clip)
{
    toolbox::OwnedRegion frame;
    toolbox::OwnedRegion content;
    Rect structure = Structure(window);
    RectRgn(frame.get(), &structure);
    if (!window.collapsed) {
        RectRgn(content.get(), &window.content);
        // Cutting the content out keeps the black fill below from wiping what the program has
        // drawn.
        DiffRgn(frame.get(), content.get(), frame.get());
    }
    SectRgn(frame.get(), clip, frame.get());
    // This must come before the first fill: it takes the covered part out of the frame and notes
    // it, so that SetCover can draw it later.
    WindowStack::Shared().Shield(frame.get());
    toolbox::FillScreen(frame.get(), kBlack);
    Rect bar = TitleBar(window);
    if (bar.bottom > bar.top) {
        // Leaving one pixel on each side keeps the black outline, including the line between title
        // bar and content.
        Rect inside = { SInt16(bar.top + 1), SInt16(bar.left + 1), SInt16(bar.bottom - 1), SInt16(bar.right - 1) };
        Fill(inside, frame.get(), window.hilited ? kActiveTitle : kInactiveTitle);
        DrawTitle(window, inside, frame.get());
        if (window.hilited) {
            for (WindowPartCode part : { inGoAway, inZoomOut, inCollapseBox, inProxyIcon }) {
                Rect box = Box(window, part);
                if (box.right > box.left)
                    DrawBox(box, frame.get());
            }
            Rect close = Box(window, inGoAway);
            // The mark of a modified window is what remains of the close box four pixels in: 4 x 4
            // in a 12-pixel box, 2 x 2 in a 10-pixel one.
            if (window.modified && close.right > close.left)
                Fill(Outset(close, -4), frame.get(), kBlack);
        }
    }
    // The original clip is passed on, because the frame region no longer contains the content
    // where the grow box lies.
    DrawGrowBox(window, clip);
}

void WindowFrame::DrawGrowBox(const OpaqueWindowPtr& window, RgnHandle clip)
{
    Rect box = Box(window, inGrow);
    if (box.right <= box.left)
        return;
    toolbox::OwnedRegion shown;
    // Shield changes the region it is given, so it works on a copy and the caller's clip stays
    // whole.
    CopyRgn(clip, shown.get());
    WindowStack::Shared().Shield(shown.get());
    DrawBox(box, shown.get());
    if (window.hilited) {
        // The mark is 15 - 4 - 3 = 8 pixels square, and the white fill leaves a one-pixel outline
        // of it.
        Rect mark = { SInt16(box.top + 4), SInt16(box.left + 4), SInt16(box.bottom - 3), SInt16(box.right - 3) };
        Fill(mark, shown.get(), kBlack);
        Fill(Outset(mark, -1), shown.get(), kWhite);
    }
}

} // namespace toolbox
