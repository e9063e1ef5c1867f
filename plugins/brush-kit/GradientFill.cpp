/*
 * Renders a gradient record into a new 32-bit image. CalcFillImage rejects what cannot be drawn,
 * allocates the image at a zero origin, locks it and sends types 1 to 4 to CalcLinearFill, type 5
 * to CalcDirectionalFill and the rest to RegionFill. The linear and outline-ring fills compute
 * pixel values and write whole rows into memory, while the others draw with QuickDraw calls, all
 * of it inside the lock. Blends between key colours come from a ColourRamp, read with Current and
 * then stepped with Advance.
 */
#include "GradientFill.h"

#include "ColourRamp.h"
#include "RingDistanceMap.h"

#include "image/CGWLocker.h"
#include "image/CGWorld.h"
#include "image/SpareImageBlock.h"
#include "toolbox/base/FixMath.h"
#include "toolbox/base/RandomNumbers.h"
#include "toolbox/quickdraw/OwnedRegion.h"
#include "toolbox/quickdraw/PixelAccess.h"
#include "toolbox/quickdraw/PointMapping.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/quickdraw/Regions.h"
#include "views/BusyCursors.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

PaintParamRec DefaultPaintParams()
{
    // Value-initialising clears the whole record, so the colours after the first are already black
    // and colourIndex is zero.
    PaintParamRec params {};
    params.gradType = 5;
    params.gradAngle = 45;
    params.numColours = 2;
    params.colours[0] = { 65535, 65535, 65535 };
    return params;
}

namespace {

constexpr RGBColor kBlack { 0, 0, 0 };
constexpr RGBColor kWhite { 65535, 65535, 65535 };

short Width(const Rect& r)
{
    return short(r.right - r.left);
}

short Height(const Rect& r)
{
    return short(r.bottom - r.top);
}

// count lines from first, each moved by step after it is drawn, in segments of steps + 1 lines per key colour
// pair; the line runs on across the segments.
void DrawLines(const PaintParamRec& params, Point from, Point to, Point step, short count)
{
    // With 3 key colours and a count of 300 there are 2 segments of 150 steps, so 302 lines are
    // drawn, one more per segment than its steps. Fewer than 2 colours would divide by zero here;
    // Drawable keeps them out.
    const short segments = short(params.numColours - 1);
    const short steps = short(count / segments);
    if (steps < 0)
        return;
    for (short k = 0; k < segments; ++k) {
        ColourRamp ramp(params.colours[k], params.colours[k + 1], steps);
        for (short i = 0; i <= steps; ++i) {
            const RGBColor colour = ramp.Current();
            RGBForeColor(&colour);
            MoveTo(from.h, from.v);
            LineTo(to.h, to.v);
            from.h += step.h;
            from.v += step.v;
            to.h += step.h;
            to.v += step.v;
            ramp.Advance();
        }
    }
}

// The pixel of each line DrawLines would draw for count lines, in order, at the image's depth; none when steps
// come out negative.
std::vector<UInt32> LineValues(const PaintParamRec& params, short count, const toolbox::PixelAccess& access)
{
    // Splits the lines as DrawLines does. Each segment rounds down and then adds a line, so the
    // total exceeds count: 103 lines in 4 segments give 25 steps and 104 values.
    const short segments = short(params.numColours - 1);
    const short steps = short(count / segments);
    std::vector<UInt32> values;
    if (steps < 0)
        return values;
    values.reserve(size_t(segments) * size_t(steps + 1));
    for (short k = 0; k < segments; ++k) {
        ColourRamp ramp(params.colours[k], params.colours[k + 1], steps);
        for (short i = 0; i <= steps; ++i) {
            values.push_back(access.DirectValueOf(ramp.Current()));
            ramp.Advance();
        }
    }
    return values;
}

// Writes count pixels of row at (h, v) of a 32-bit image with the processor's streaming stores where it has them:
// a gradient sets every pixel of an image often larger than the caches, and fetching each line of it only to
// overwrite it would double the memory traffic. FinishStreamedRows follows the last row.
void StreamSpan(const toolbox::PixelAccess& access, int h, int v, int count, const UInt32* row)
{
    // The pointer arithmetic below assumes four bytes a pixel, so other depths go through
    // WriteSpan.
    if (access.Depth() != 32) {
        access.WriteSpan(h, v, count, row);
        return;
    }
    auto* to = reinterpret_cast<UInt32*>(access.RowAddress(v)) + (h - access.Bounds().left);
    int done = 0;
#if defined(__SSE2__)
    // _mm_stream_si128 needs a 16-byte aligned destination, while the source may lie anywhere. A
    // row that starts elsewhere is copied whole by the memcpy below, which also takes the
    // remainder: of 10 aligned pixels 8 are streamed and 2 copied.
    if (reinterpret_cast<std::uintptr_t>(to) % sizeof(__m128i) == 0) {
        for (; done + 4 <= count; done += 4)
            _mm_stream_si128(
                reinterpret_cast<__m128i*>(to + done), _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + done)));
    }
#endif
    std::memcpy(to + done, row + done, size_t(count - done) * sizeof(UInt32));
}

// Makes the streamed rows visible to whoever reads the image next.
void FinishStreamedRows()
{
#if defined(__SSE2__)
    // Streaming stores are weakly ordered; the fence completes them ahead of any later store.
    _mm_sfence();
#endif
}

// Types 1-4 write whole rows: line i of a vertical fill is column i (type 1) or width - i (type 2), of a
// horizontal fill row i (type 3) or height - i (type 4). Pixels no line reaches keep the erased white.
void CalcLinearFill(const PaintParamRec& params, CGWorld& image)
{
    const toolbox::PixelAccess access(reinterpret_cast<const BitMap*>(*image.GetPixMap(false)));
    const Rect& bounds = access.Bounds();
    const int width = Width(bounds);
    const int height = Height(bounds);
    if (width <= 0 || height <= 0)
        return;
    const bool vertical = params.gradType == 1 || params.gradType == 2;
    const bool fromEnd = params.gradType == 2 || params.gradType == 4;
    const int extent = vertical ? width : height;
    const std::vector<UInt32> values = LineValues(params, short(fromEnd ? extent + 1 : extent), access);
    const UInt32 white = access.DirectValueOf(kWhite);
    const auto valueAt = [&](int position) {
        const size_t line = size_t(fromEnd ? extent - position : position);
        return line < values.size() ? values[line] : white;
    };
    if (!vertical) {
        for (int v = 0; v < height; ++v)
            access.FillSpan(bounds.left, bounds.top + v, width, valueAt(v));
        return;
    }
    // The rows of a vertical fill are all alike, so one is built and written height times.
    std::vector<UInt32> row(static_cast<size_t>(width));
    for (int h = 0; h < width; ++h)
        row[size_t(h)] = valueAt(h);
    for (int v = 0; v < height; ++v)
        StreamSpan(access, bounds.left, bounds.top + v, width, row.data());
    FinishStreamedRows();
}

// Draws parallel slanted lines, each one pixel further along an edge, from one corner to the
// opposite one. SlopeFromAngle gives dh/dv with v growing downwards, so d is zero or negative up
// to 90 degrees and positive beyond. Up to 45 degrees and past 135 the lines run from top to
// bottom and shift sideways; in between they run from left to right and shift vertically. For
// angles below 180 this keeps d within one side of the rectangle, and the zero slope of angle 0 is
// never a divisor.
void CalcDirectionalFill(const Rect& rect, const PaintParamRec& params)
{
    const short a = short(std::abs(params.gradAngle));
    const Fixed slope = SlopeFromAngle(a);
    const short w = Width(rect);
    const short h = Height(rect);
    const auto byHeight = [&] { return FixRound(FixMul(Fixed(h) << 16, slope)); };
    const auto byWidth = [&] { return FixRound(FixDiv(Fixed(w) << 16, slope)); };
    if (a <= 45) {
        const short d = byHeight();
        // At 45 degrees in a rectangle 200 wide and 100 high the slope is -1 and d is -100. The
        // first line touches only the top left corner, and 200 + 100 = 300 steps carry it to the
        // bottom right.
        DrawLines(params, { rect.top, rect.left }, { rect.bottom, short(rect.left + d) }, { 0, 1 }, short(w - d));
    } else if (a <= 90) {
        const short d = byWidth();
        DrawLines(params, { rect.top, rect.left }, { short(rect.top + d), rect.right }, { 1, 0 }, short(h - d));
    } else if (a <= 135) {
        const short d = byWidth();
        // Starting d above the top lets the first line end exactly at the top right corner; h + d
        // steps later it reaches the bottom left.
        DrawLines(params, { short(rect.top - d), rect.left }, { rect.top, rect.right }, { 1, 0 }, short(h + d));
    } else {
        const short d = byHeight();
        DrawLines(params, { rect.top, rect.right }, { rect.bottom, short(rect.right + d) }, { 0, -1 }, short(w + d));
    }
}

void CentreOn(Rect* square, const Rect& on)
{
    OffsetRect(square, short(on.left + (Width(on) - Width(*square)) / 2 - square->left),
        short(on.top + (Height(on) - Height(*square)) / 2 - square->top));
}

// Grows only to the right and downwards, so MakeEnclosingSquare centres the square again after
// each call.
void MakeSquare(Rect* r)
{
    const short side = std::max(Width(*r), Height(*r));
    r->right = short(r->left + side);
    r->bottom = short(r->top + side);
}

// Triples the side, 100 to 300, about the same centre. PaintArc fills only the oval inside its
// rectangle, and the larger circle takes in the corners of the area to fill.
void GrowBySide(Rect* square)
{
    const short side = Width(*square);
    InsetRect(square, short(-side), short(-side));
}

void PaintWedge(const Rect& square, short angle, const RGBColor& colour)
{
    RGBForeColor(&colour);
    PaintArc(&square, angle, 1);
}

// steps one-degree wedges from from to to, starting at *angle.
void SweepSegment(const Rect& square, const RGBColor& from, const RGBColor& to, short steps, short* angle)
{
    ColourRamp ramp(from, to, steps);
    // Takes one colour fewer than a segment of DrawLines, because the next segment opens with the
    // colour this one leads to.
    for (short i = 0; i < steps; ++i) {
        PaintWedge(square, *angle, ramp.Current());
        ++*angle;
        ramp.Advance();
    }
}

void AngularSweep(Rect square, const PaintParamRec& params)
{
    GrowBySide(&square);
    const short n = params.numColours;
    // For 2 to 5 colours the division is exact (180, 120, 90, 72), so the n segments close the
    // circle; the last one leads back to the first colour.
    const short span = short(360 / n);
    short angle = params.gradAngle;
    for (short k = 0; k + 1 < n; ++k)
        SweepSegment(square, params.colours[k], params.colours[k + 1], span, &angle);
    SweepSegment(square, params.colours[n - 1], params.colours[0], span, &angle);
}

RGBColor RandomHue(const PaintParamRec& params)
{
    // Random returns a signed 16-bit value, and the cast maps its negative half to the upper hues.
    // Lightness grows with the colour count, from 20000 for 2 to 50000 for 5, which still fits 16
    // bits.
    const HSLColor hsl { UInt16(Random()), 65535, UInt16(params.numColours * 10000) };
    RGBColor colour;
    HSL2RGB(&hsl, &colour);
    return colour;
}

void PsychedelicFill(Rect square, const PaintParamRec& params)
{
    GrowBySide(&square);
    const RGBColor first = RandomHue(params);
    RGBColor previous = first;
    short angle = 0;
    // 35 segments of 10 degrees leave 10 for the closing one, which blends back to the first hue:
    // 350 + 10 = 360.
    for (short i = 0; i < 35; ++i) {
        const RGBColor next = RandomHue(params);
        SweepSegment(square, previous, next, 10, &angle);
        previous = next;
    }
    SweepSegment(square, previous, first, 10, &angle);
}

void HSVFill(const Rect& rect)
{
    SetBeachBallCursor();
    const Rect map { 0, 0, 256, 256 };
    UInt16 lightness = 65535;
    for (short y = 0; y < 256; ++y) {
        for (short x = 0; x < 256; ++x) {
            // 255 * 257 is 65535, so x spans the full range of hues.
            const HSLColor hsl { UInt16(x * 257), 65535, lightness };
            RGBColor colour;
            HSL2RGB(&hsl, &colour);
            Point pt { y, x };
            MapPt(&pt, &map, &rect);
            SetCPixel(pt.h, pt.v, &colour);
        }
        lightness = UInt16(65535 - 257 * y);
    }
}

// The colour of each ring, outermost first. Rings beyond the last whole segment go on with the last pair of
// key colours; with fewer rings than segments there are none.
std::vector<RGBColor> RingColours(const PaintParamRec& params, int ringCount)
{
    const int segments = params.numColours - 1;
    // With 10 rings and 4 key colours there are 3 segments of 3 rings: pairs 0, 1 and 2 start at
    // rings 0, 3 and 6, and ring 9 starts pair 2 again because index is clamped.
    const int perSegment = ringCount / segments;
    std::vector<RGBColor> colours;
    if (perSegment == 0)
        return colours;
    colours.reserve(size_t(ringCount));
    int index = 0;
    // Only a placeholder: ring 0 is a multiple of perSegment and replaces it before it is read.
    ColourRamp ramp(params.colours[0], params.colours[1], 0);
    for (int ring = 0; ring < ringCount; ++ring) {
        if (ring % perSegment == 0) {
            const int pair = std::min(index, segments - 1);
            ramp = ColourRamp(params.colours[pair], params.colours[pair + 1], short(perSegment));
            ++index;
        }
        colours.push_back(ramp.Current());
        ramp.Advance();
    }
    return colours;
}

void CircleRings(Rect square, const PaintParamRec& params, const Rect& localBounds)
{
    // Ovals leave corners uncovered, so the background takes the first key colour, the one the
    // outermost ring starts with.
    RGBForeColor(&params.colours[0]);
    PaintRect(&localBounds);
    // Each ring insets the square by one pixel on every side, so half the width brings it to the
    // centre.
    const std::vector<RGBColor> colours = RingColours(params, Width(square) / 2);
    for (const RGBColor& colour : colours) {
        if (EmptyRect(&square))
            break;
        RGBForeColor(&colour);
        FrameOval(&square);
        InsetRect(&square, 1, 1);
    }
}

void OutlineRings(const PaintParamRec& params, const RingDistanceMap& rings, CGWorld& image)
{
    const std::vector<RGBColor> colours = RingColours(params, rings.RingCount());
    PixMapHandle pixels = image.GetPixMap(false);
    const toolbox::PixelAccess access(reinterpret_cast<const BitMap*>(*pixels));
    // The pixel of each ring, from 0 outside the region; rings without a colour keep the first key colour.
    std::vector<UInt32> ringPixels(size_t(rings.RingCount()) + 1, access.DirectValueOf(params.colours[0]));
    for (size_t ring = 1; ring < ringPixels.size() && ring <= colours.size(); ++ring)
        ringPixels[ring] = access.DirectValueOf(colours[ring - 1]);
    // The map and the image can differ in size; the smaller extent keeps both reads and writes in
    // range.
    const int width = std::min(rings.Width(), int(Width(access.Bounds())));
    const int height = std::min(rings.Height(), int(Height(access.Bounds())));
    std::vector<UInt32> row(static_cast<size_t>(std::max(width, 0)));
    for (int v = 0; v < height; ++v) {
        const std::uint16_t* ring = rings.Row(v);
        for (int h = 0; h < width; ++h)
            row[size_t(h)] = ringPixels[ring[h]];
        StreamSpan(access, access.Bounds().left, access.Bounds().top + v, width, row.data());
    }
    FinishStreamedRows();
}

void RegionFill(const PaintParamRec& params, RgnHandle rgn, Point where, CGWorld& image)
{
    // A copy, since the region lives in a relocatable block and later calls may move memory.
    const Rect bounds = (**rgn).rgnBBox;
    Rect localBounds = bounds;
    OffsetRect(&localBounds, short(-bounds.left), short(-bounds.top));
    if (params.gradType == 8) {
        // The shift to the origin is made on a copy, so the caller's region stays where it is.
        toolbox::OwnedRegion work;
        CopyRgn(rgn, work.get());
        OffsetRgn(work.get(), short(-bounds.left), short(-bounds.top));
        OutlineRings(params, RingDistanceMap(work.get()), image);
        return;
    }
    where.h = short(where.h - bounds.left);
    where.v = short(where.v - bounds.top);
    Rect square;
    MakeEnclosingSquare(&localBounds, &square, where);
    switch (params.gradType) {
    case 6:
        AngularSweep(square, params);
        break;
    case 7:
        CircleRings(square, params, localBounds);
        break;
    case 9:
        PsychedelicFill(square, params);
        break;
    // Type 10, as CalcFillImage sends only types 6 to 10 here.
    default:
        HSVFill(localBounds);
        break;
    }
}

// The linear types, and the outline rings of a region as large as the image, set every pixel themselves.
bool WritesEveryPixel(const PaintParamRec& params, RgnHandle rgn, const Rect& local)
{
    // These tests must come before rgn is touched, because types 1 to 5 may come without a region.
    // Only type 8 dereferences it, and CalcFillImage has checked it by then.
    if (params.gradType <= 4)
        return true;
    if (params.gradType != 8)
        return false;
    const Rect& box = (**rgn).rgnBBox;
    return Width(box) == Width(local) && Height(box) == Height(local);
}

// A 32-bit image of local's size; one whose pixels the gradient sets every one of skips clearing them first.
std::unique_ptr<CGWorld> NewFillImage(const Rect& local, bool everyPixelWritten)
{
    if (!everyPixelWritten)
        return std::make_unique<CGWorld>(&local, 32, nullptr, 0);
    // Has to stay in scope while the image is constructed, though nothing refers to it.
    EveryPixelWritten written;
    return std::make_unique<CGWorld>(&local, 32, nullptr, 0);
}

bool Drawable(const PaintParamRec& params)
{
    // The lower colour limit keeps numColours - 1 from being a zero divisor, the upper one keeps
    // indexes inside colours.
    return params.gradType > kGradientNone && params.gradType <= kGradientLast
        && params.numColours >= kMinGradientColours && params.numColours <= kMaxGradientColours;
}

} // namespace

void MakeEnclosingSquare(const Rect* bounds, Rect* square, Point where)
{
    // A ten-pixel square around the click that serves only as a target for CentreOn: a click at h
    // 20 gives 15 to 25.
    const Rect near { short(where.v - 5), short(where.h - 5), short(where.v + 5), short(where.h + 5) };
    *square = *bounds;
    // Bounds 100 wide and 60 high, placed at the origin, become a 100-pixel square that centring
    // moves to -20..80 vertically.
    MakeSquare(square);
    CentreOn(square, *bounds);
    if (!PtInRect(where, bounds))
        return;
    const Rect copy = *square;
    CentreOn(square, near);
    UnionRect(&copy, square, square);
    MakeSquare(square);
    CentreOn(square, near);
}

CGWorld* CalcFillImage(const Rect* r, const PaintParamRec& params, RgnHandle rgn, Point where)
{
    // The handle, its master pointer and the region's emptiness are tested in that order, as each
    // test relies on the one before.
    if (!Drawable(params) || (params.gradType >= 6 && (!rgn || !*rgn || EmptyRgn(rgn))))
        return nullptr;
    Rect local = *r;
    OffsetRect(&local, short(-r->left), short(-r->top));
    const bool everyPixel = WritesEveryPixel(params, rgn, local);
    // The unique_ptr frees the image if a fill throws. The locker lives in the inner block, so it
    // is gone before release hands the image to the caller.
    std::unique_ptr<CGWorld> image = NewFillImage(local, everyPixel);
    {
        CGWLocker lock(image.get(), true);
        // EraseRect paints in the background colour, so white has to be set first.
        RGBBackColor(&kWhite);
        if (!everyPixel)
            EraseRect(&local);
        if (params.gradType >= 6)
            RegionFill(params, rgn, where, *image);
        else if (params.gradType == 5)
            CalcDirectionalFill(local, params);
        else
            CalcLinearFill(params, *image);
        // The fills leave their last colour in the port, so black on white is set again.
        RGBForeColor(&kBlack);
        RGBBackColor(&kWhite);
    }
    return image.release();
}
