/*
 * Converts between offsets and points of an engine's text and draws the text in the engine's port.
 * Positions are worked out afresh at each call: line heights are summed down from the
 * destination's top, the alignment gives a line's left edge, and the characters' advances lead
 * along it. Drawing steps by the same advances. Sums are kept in 32 bits and narrowed when they
 * reach QuickDraw. Drawing and inverting run inside a PortScope, which puts the caller's port and
 * its settings back on every way out.
 */
#include "kits/waste/WEPainter.h"

#include "kits/waste/WEObjectRecord.h"
#include "toolbox/quickdraw/QuickDrawText.h"
#include "toolbox/quickdraw/Regions.h"

#include <algorithm>
#include <vector>

namespace {

// QuickDraw coordinates are 16 bits. A line far down a long text would wrap round to a visible
// place if it were cut to a short, so 40000 becomes 32767 and stays far away.
short ClampShort(SInt32 value)
{
    return short(std::clamp<SInt32>(value, -32767, 32767));
}

Rect MakeShortRect(SInt32 top, SInt32 left, SInt32 bottom, SInt32 right)
{
    return Rect { ClampShort(top), ClampShort(left), ClampShort(bottom), ClampShort(right) };
}

// Keeps the current port, its clip and its text settings and colours, and works in the engine's port.
class PortScope {
public:
    explicit PortScope(GrafPtr port)
    {
        GetPort(&mSaved);
        if (port)
            SetPort(port);
        // Read back because a null port means the current one; the settings below must come from
        // the port that will be drawn in.
        GetPort(&mPort);
        mClip = NewRgn();
        GetClip(mClip);
        GetForeColor(&mFore);
        mFont = GetPortTextFont(CGrafPtr(mPort));
        mFace = GetPortTextFace(CGrafPtr(mPort));
        mSize = GetPortTextSize(CGrafPtr(mPort));
    }
    // These calls act on the current port, so the saved port is set last. SetClip copies the
    // region, which can then be disposed of.
    ~PortScope()
    {
        SetClip(mClip);
        DisposeRgn(mClip);
        RGBForeColor(&mFore);
        TextFont(mFont);
        TextFace(mFace);
        TextSize(mSize);
        SetPort(mSaved);
    }
    PortScope(const PortScope&) = delete;
    PortScope& operator=(const PortScope&) = delete;
    RgnHandle Clip() const { return mClip; }

private:
    GrafPtr mSaved = nullptr;
    GrafPtr mPort = nullptr;
    RgnHandle mClip = nullptr;
    RGBColor mFore {};
    short mFont = 0;
    Style mFace = 0;
    short mSize = 0;
};

} // namespace

WEPainter::WEPainter(WEEngine& engine)
    : mEngine(engine)
{
}

Rect WEPainter::ViewRect() const
{
    const WELongRect& v = mEngine.view;
    return MakeShortRect(v.top, v.left, v.bottom, v.right);
}

SInt32 WEPainter::LineTop(SInt32 line)
{
    return mEngine.dest.top + mEngine.Lines().Height(0, line);
}

// Room is what the line leaves free of the destination's width. At width 200 a line of 150 has
// room 50 and moves right by 50 for 'rght' and by 25 for 'cent'. A line wider than the destination
// starts at its left edge under either.
SInt32 WEPainter::LineLeft(SInt32 line)
{
    WELineLayout& lines = mEngine.Lines();
    const SInt32 room = (mEngine.dest.right - mEngine.dest.left) - lines[line].width;
    switch (mEngine.AlignmentAt(lines[line].start)) {
    case 'rght':
        return mEngine.dest.left + std::max<SInt32>(room, 0);
    case 'cent':
        return mEngine.dest.left + std::max<SInt32>(room / 2, 0);
    default:
        return mEngine.dest.left;
    }
}

// Adds up the advances from the line's start to offset, which is clamped to the text first. An
// offset where a line wraps gives the start of the later line. The lineHeight pointer may be null.
WELongPt WEPainter::PointOf(SInt32 offset, SInt16* lineHeight)
{
    WELineLayout& lines = mEngine.Lines();
    offset = mEngine.Clamp(offset);
    const std::string& text = mEngine.Text();
    // After a final carriage return the caret stands on the empty line below the text.
    if (offset == mEngine.Length() && offset > 0 && text[size_t(offset - 1)] == '\r') {
        // The layout keeps no line for this place, so the last line lends its height and its left
        // edge.
        const SInt32 last = lines.Count() - 1;
        if (lineHeight)
            *lineHeight = lines[last].height;
        return WELongPt { mEngine.dest.top + lines.Height(0, lines.Count()), LineLeft(last) };
    }
    const SInt32 line = lines.LineOfOffset(offset);
    std::vector<SInt16> advances;
    lines.Advances(lines[line].start, offset, advances);
    SInt32 h = LineLeft(line);
    for (SInt16 a : advances)
        h += a;
    if (lineHeight)
        *lineHeight = lines[line].height;
    return WELongPt { LineTop(line), h };
}

// Points above the text give 0 and points below it give its length. Within a line, the character's
// middle decides: one of advance 10 at 100 gives its own offset up to 104 and the next one from
// 105.
SInt32 WEPainter::OffsetAt(const WELongPt& point)
{
    WELineLayout& lines = mEngine.Lines();
    const SInt32 v = point.v - mEngine.dest.top;
    if (v < 0)
        return 0;
    if (v >= lines.Height(0, lines.Count()))
        return mEngine.Length();
    const SInt32 line = lines.LineAtHeight(v);
    const SInt32 start = lines[line].start;
    SInt32 end = lines.LineEnd(line);
    // Leaves out the carriage return, so that a point right of the line gives the offset before it
    // and not the start of the next paragraph.
    if (end > start && mEngine.Text()[size_t(end - 1)] == '\r')
        --end;
    std::vector<SInt16> advances;
    lines.Advances(start, end, advances);
    SInt32 h = LineLeft(line);
    for (SInt32 i = start; i < end; ++i) {
        const SInt16 a = advances[size_t(i - start)];
        if (point.h < h + a / 2)
            return i;
        h += a;
    }
    return end;
}

WEObjectRecord* WEPainter::ObjectAt(const WELongPt& point, Rect* box)
{
    const SInt32 offset = OffsetAt(point);
    const WEStyleRuns& runs = mEngine.Runs();
    // OffsetAt rounds to the nearer edge, so a point in the right half of an object gives the
    // offset after it. Both neighbours are therefore tried, and the box decides.
    for (SInt32 at : { offset - 1, offset }) {
        if (at < 0 || at >= mEngine.Length())
            continue;
        const WERun& run = runs[runs.RunAt(at)];
        if (!run.object)
            continue;
        SInt16 height = 0;
        const WELongPt p = PointOf(at, &height);
        const SInt32 line = mEngine.Lines().LineOfOffset(at);
        const SInt32 baseline = p.v + mEngine.Lines()[line].ascent;
        const Rect r = MakeShortRect(baseline - run.object->size.v, p.h, baseline, p.h + run.object->size.h);
        if (point.v >= r.top && point.v < r.bottom && point.h >= r.left && point.h < r.right) {
            if (box)
                *box = r;
            // The run keeps ownership, so the pointer must not be kept past an edit that drops the
            // run.
            return run.object.get();
        }
    }
    return nullptr;
}

// The caller disposes of the region. An empty range gives a caret one pixel wide and as high as
// its line.
RgnHandle WEPainter::HiliteRegion(SInt32 start, SInt32 end)
{
    RgnHandle region = NewRgn();
    start = mEngine.Clamp(start);
    end = mEngine.Clamp(end);
    if (start == end) {
        SInt16 height = 0;
        const WELongPt p = PointOf(start, &height);
        const Rect caret = MakeShortRect(p.v, p.h, p.v + height, p.h + 1);
        RectRgn(region, &caret);
        return region;
    }
    WELineLayout& lines = mEngine.Lines();
    RgnHandle piece = NewRgn();
    for (SInt32 line = lines.LineOfOffset(start); line < lines.Count() && lines[line].start < end; ++line) {
        const SInt32 a = std::max(start, lines[line].start);
        const SInt32 b = std::min(end, lines.LineEnd(line));
        const WELongPt left = PointOf(a, nullptr);
        const SInt32 top = LineTop(line);
        SInt32 right = mEngine.dest.right;
        if (b < lines.LineEnd(line) || (b == end && mEngine.Text()[size_t(b - 1)] != '\r'))
            right = PointOf(b, nullptr).h;
        // A line that the range runs on beyond is filled to the destination's right edge, so that
        // a selection over several lines has no ragged gaps.
        if (b == lines.LineEnd(line) && b < end)
            right = mEngine.dest.right;
        const Rect r = MakeShortRect(top, left.h, top + lines[line].height, std::max(right, left.h + 1));
        RectRgn(piece, &r);
        UnionRgn(region, piece, region);
    }
    DisposeRgn(piece);
    return region;
}

// Inverting is its own reverse: a second call with nothing changed takes the highlight off again.
void WEPainter::InvertSelection()
{
    if (!mEngine.active)
        return;
    if (mEngine.SelStart() == mEngine.SelEnd() && !mEngine.caretShown)
        return;
    PortScope scope(mEngine.port);
    const Rect view = ViewRect();
    ClipRect(&view);
    RgnHandle region = HiliteRegion(mEngine.SelStart(), mEngine.SelEnd());
    InvertRgn(region);
    DisposeRgn(region);
}

void WEPainter::Draw(const Rect* area)
{
    Rect clip = ViewRect();
    // An area that misses the view ends the call before the port is touched.
    if (area && !SectRect(&clip, area, &clip))
        return;
    {
        PortScope scope(mEngine.port);
        RgnHandle bounds = NewRgn();
        RectRgn(bounds, &clip);
        // The new clip is cut to the one the port already had, so drawing stays within what the
        // caller allowed.
        SectRgn(bounds, scope.Clip(), bounds);
        SetClip(bounds);
        DisposeRgn(bounds);
        WELineLayout& lines = mEngine.Lines();
        SInt32 top = mEngine.dest.top;
        const SInt32 bottom = clip.bottom;
        for (SInt32 line = 0; line < lines.Count() && top < bottom; ++line) {
            const SInt32 next = top + lines[line].height;
            if (next > clip.top) {
                const Rect band = MakeShortRect(top, clip.left, next, clip.right);
                EraseRect(&band);
                DrawLine(line, top);
            }
            top = next;
        }
        // Clears what lies below the last line, where text may have stood before it got shorter.
        if (top < bottom) {
            const Rect rest = MakeShortRect(std::max<SInt32>(top, clip.top), clip.left, bottom, clip.right);
            EraseRect(&rest);
        }
    }
    // Called after the block has closed, so that the inner PortScope has restored the clip before
    // InvertSelection opens its own.
    InvertSelection();
}

// Draw passes top in, which saves summing the heights again for each line. All runs share one
// baseline, so fonts of different sizes and objects line up on it.
void WEPainter::DrawLine(SInt32 line, SInt32 top)
{
    WELineLayout& lines = mEngine.Lines();
    const WEStyleRuns& runs = mEngine.Runs();
    const std::string& text = mEngine.Text();
    const SInt32 start = lines[line].start;
    const SInt32 end = lines.LineEnd(line);
    const SInt32 baseline = top + lines[line].ascent;
    SInt32 h = LineLeft(line);
    std::vector<SInt16> advances;
    for (size_t r = runs.RunAt(start); r < runs.Count() && runs[r].start < end; ++r) {
        // A run can begin before the line and go on after it, so only the part inside the line is
        // drawn.
        const SInt32 a = std::max(start, runs[r].start);
        const SInt32 b = std::min(end, runs.RunEnd(r, mEngine.Length()));
        if (b <= a)
            continue;
        if (runs[r].object) {
            const WEObjectRecord& object = *runs[r].object;
            const Rect box = MakeShortRect(baseline - object.size.v, h, baseline, h + object.size.h);
            auto drawProc = reinterpret_cast<WEDrawObjectProcPtr>(WEFindObjectHandler(object.type, 'draw'));
            // An object without a 'draw' handler, or whose handler fails, shows as an empty frame
            // and still takes up its width.
            if (!drawProc || drawProc(&box, const_cast<WEObjectRecord*>(&object)) != noErr)
                FrameRect(&box);
            h += object.size.h;
            continue;
        }
        mEngine.Measurer().Use(runs[r].style);
        SInt32 visible = b;
        while (visible > a && text[size_t(visible - 1)] == '\r')
            --visible;
        MoveTo(ClampShort(h), ClampShort(baseline));
        // DrawText takes a short count and moves the pen on, so one MoveTo serves all the pieces:
        // 2500 characters go out as 1024, 1024 and 452.
        for (SInt32 at = a; at < visible; at += 1024)
            DrawText(text.data() + at, 0, short(std::min<SInt32>(1024, visible - at)));
        // The next run starts where the layout's advances put it, not where the pen stopped, which
        // keeps it in step with PointOf.
        lines.Advances(a, b, advances);
        for (SInt16 adv : advances)
            h += adv;
    }
}
