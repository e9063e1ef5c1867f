#include "views/NeoTextBox.h"

#include "foundation/ScopeGuard.h"
#include "toolbox/quickdraw/OwnedRegion.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/quickdraw/QuickDrawText.h"
#include "toolbox/quickdraw/Regions.h"
#include "toolbox/quickdraw/ScriptText.h"
#include "toolbox/ui/Appearance.h"
#include "toolbox/ui/TextEdit.h"
#include "views/CDrawingEnvironment.h"
#include "views/DrawingUtilities.h"

#include <algorithm>
#include <climits>
#include <vector>

namespace {

constexpr UInt8 kReturn = 13;
constexpr short kWorldDepth = 32;

struct Line {
    long start;
    long visible; // without the return and the spaces at its end
    bool endsParagraph; // the text's last line, or one ending in a return
};

struct Layout {
    std::vector<Line> lines;
    short height = 0;
    short firstBaseline = 0;
};

// The lines of the text at the box's width in the current port's font, and their spacing.
Layout LayOut(const UInt8* text, long length, const Rect& box, short lineHeightCode)
{
    Layout layout;
    FontInfo info;
    GetFontInfo(&info);
    if (lineHeightCode > 0) {
        layout.height = lineHeightCode;
        layout.firstBaseline = short(box.top + lineHeightCode + info.leading);
    } else {
        // The system's fonts are outline fonts whose ascent and descent hold every glyph: a negative code measures
        // the same as 0.
        layout.height = short(info.ascent + info.descent + info.leading);
        layout.firstBaseline = short(box.top + info.ascent + info.leading);
    }
    Fixed width = Fixed(std::max(box.right - box.left, 1)) << 16;
    for (long start = 0; start < length;) {
        Fixed left = width;
        long next = 1; // the line's first run: it may break inside a word
        StyledLineBreak(Ptr(text), length, start, length, 0, &left, &next);
        next = std::clamp(next, start + 1, length);
        bool endsParagraph = next >= length || text[next - 1] == kReturn;
        layout.lines.push_back({ start, VisibleLength(Ptr(text + start), next - start), endsParagraph });
        start = next;
    }
    return layout;
}

short LineLeft(const Rect& box, short justification, short textWidth)
{
    switch (justification) {
    case kNeoJustCentre:
        return short(box.left + (box.right - box.left - textWidth) / 2);
    case kNeoJustRight:
        return short(box.right - textWidth);
    default:
        return box.left;
    }
}

void DrawLine(const UInt8* text, const Line& line, const Rect& box, short justification, short baseline)
{
    short count = short(std::min<long>(line.visible, SHRT_MAX));
    short textWidth = TextWidth(text, short(line.start), count);
    if (justification == kNeoJustFull && !line.endsParagraph) {
        MoveTo(box.left, baseline);
        Fixed slop = Fixed(std::max(box.right - box.left - textWidth, 0)) << 16;
        DrawJustified(Ptr(text + line.start), count, slop, onlyStyleRun, Point { 1, 1 }, Point { 1, 1 });
        return;
    }
    // The last line of a fully justified paragraph follows the system's direction.
    short just = justification == kNeoJustFull ? short(kNeoJustSystem) : justification;
    MoveTo(LineLeft(box, just, textWidth), baseline);
    DrawText(text, short(line.start), count);
}

// Draws the laid-out lines (when draw) and reports the last baseline and the height.
short Finish(const UInt8* text, const Layout& layout, const Rect& box, short justification, bool draw,
    short* endBaseline, short* lineHeight)
{
    short baseline = layout.firstBaseline;
    short last = box.top;
    for (const Line& line : layout.lines) {
        if (draw)
            DrawLine(text, line, box, justification, baseline);
        last = baseline;
        baseline = short(baseline + layout.height);
    }
    if (endBaseline)
        *endBaseline = last;
    if (lineHeight)
        *lineHeight = layout.height;
    return short(std::min<size_t>(layout.lines.size(), SHRT_MAX));
}

// The current clip limited to the box.
toolbox::OwnedRegion ClipWithin(const Rect& box)
{
    toolbox::OwnedRegion clip;
    GetClip(clip.get());
    toolbox::OwnedRegion boxRegion;
    RectRgn(boxRegion.get(), &box);
    SectRgn(clip.get(), boxRegion.get(), clip.get());
    return clip;
}

// An off-screen world of the box in the port's text settings and colours, made current; none when there is no
// memory for it.
GWorldPtr MakeTextWorld(const Rect& box, CGrafPtr port)
{
    GWorldPtr world = nullptr;
    if (NewGWorld(&world, kWorldDepth, &box, nullptr, nullptr, 0) != noErr || !world)
        return nullptr;
    RGBColor fore, back;
    GetForeColor(&fore);
    GetBackColor(&back);
    SetGWorld(world, nullptr);
    LockPixels(GetGWorldPixMap(world));
    TextFont(GetPortTextFont(port));
    TextSize(GetPortTextSize(port));
    TextFace(GetPortTextFace(port));
    RGBForeColor(&fore);
    RGBBackColor(&back);
    return world;
}

} // namespace

short NeoTextBox(const void* text, long length, const Rect* box, short justification, short lineHeightCode,
    short* endBaseline, short* lineHeight)
{
    if (!box)
        return 0;
    const UInt8* bytes = static_cast<const UInt8*>(text);
    Layout layout = LayOut(bytes, bytes ? length : 0, *box, lineHeightCode);
    ClipSaver savedClip;
    toolbox::OwnedRegion clip = ClipWithin(*box);
    SetClip(clip.get());
    return Finish(bytes, layout, *box, justification, true, endBaseline, lineHeight);
}

short NeoNeoTextBox(const void* text, long length, const Rect* box, short justification, short lineHeightCode,
    short* endBaseline, short* lineHeight, Boolean draw, Boolean erase)
{
    if (!box)
        return 0;
    CDrawingEnvironment saved;
    const UInt8* bytes = static_cast<const UInt8*>(text);
    if (!draw) {
        Layout layout = LayOut(bytes, bytes ? length : 0, *box, lineHeightCode);
        return Finish(bytes, layout, *box, justification, false, endBaseline, lineHeight);
    }
    toolbox::OwnedRegion clip = ClipWithin(*box);
    if (EmptyRgn(clip.get()))
        return 0;
    CGrafPtr port = nullptr;
    GDHandle device = nullptr;
    GetGWorld(&port, &device);
    bool eraseFirst = erase || GetPortTextMode(port) == srcCopy;
    if (!eraseFirst) {
        SetClip(clip.get());
        return NeoTextBox(text, length, box, justification, lineHeightCode, endBaseline, lineHeight);
    }
    GWorldPtr world = QDIsPortBuffered(port) ? nullptr : MakeTextWorld(*box, port);
    ScopeGuard freeWorld([world] {
        if (world)
            DisposeGWorld(world);
    });
    EraseRect(box);
    TextMode(srcOr);
    short lines = NeoTextBox(text, length, box, justification, lineHeightCode, endBaseline, lineHeight);
    if (world) {
        SetGWorld(port, device);
        SetClip(clip.get());
        NormalizeThemeDrawingState();
        CopyBits(GetPortBitMapForCopyBits(world), GetPortBitMapForCopyBits(port), box, box, srcCopy, nullptr);
    }
    return lines;
}
