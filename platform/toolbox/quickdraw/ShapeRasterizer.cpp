/*
 * Builds shapes row by row as horizontal spans gathered into regions, and makes frames by
 * subtracting or intersecting those regions. Ovals, round rectangles and wedges ask OvalCut how
 * far each row is indented; a wedge then searches the row for the pixels whose angles fit, while a
 * line walks its points first and sweeps the pen over them afterwards. Spans pass through a
 * builder that cuts them to the rasterizer's window, and polygons go to an edge list made with the
 * same window. The caller supplies an existing region, whose contents are replaced.
 */
#include "toolbox/quickdraw/ShapeRasterizer.h"

#include "toolbox/base/MacErrors.h"
#include "toolbox/quickdraw/EdgeList.h"
#include "toolbox/quickdraw/OwnedRegion.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/quickdraw/RegionBuilder.h"
#include "toolbox/storage/MacMemory.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <numbers>

namespace toolbox {

namespace {

bool IsEmpty(const Rect& r)
{
    return r.right <= r.left || r.bottom <= r.top;
}

// A pen at least half as thick as the shape makes the edges meet or cross, which IsEmpty reports:
// a width of 10 with a pen 5 wide leaves nothing, and the frame is then the whole shape.
Rect Inset(const Rect& r, Point pen)
{
    return Rect { SInt16(r.top + pen.v), SInt16(r.left + pen.h), SInt16(r.bottom - pen.v), SInt16(r.right - pen.h) };
}

// rgn = outer less inner, both made by make(rect, region).
template <typename Make> OSErr Frame(const Rect& r, const Rect& inner, RgnHandle rgn, Make make)
{
    OSErr err = make(r, rgn);
    if (err != noErr || IsEmpty(inner))
        return err;
    toolbox::OwnedRegion hole;
    if (!hole)
        return memFullErr;
    // Outer and inner shape are cut to the same window, so their difference is the frame cut to
    // that window, with no extra edge along the window's border.
    err = make(inner, hole.get());
    if (err == noErr) {
        DiffRgn(rgn, hole.get(), rgn);
        err = QDError();
    }
    return err;
}

// A RegionBuilder that keeps only what lies inside a window.
class ClippedBuilder {
public:
    explicit ClippedBuilder(const Rect& window)
        : mWindow(window)
    {
    }
    void StartRow(int v)
    {
        mActive = v >= mWindow.top && v < mWindow.bottom;
        if (mActive)
            mBuilder.StartRow(v);
    }
    void AddSpan(int left, int right)
    {
        // A span wholly left or right of the window goes on with right <= left, as does an oval
        // row without pixels; the code counts on RegionBuilder adding nothing for it.
        if (mActive)
            mBuilder.AddSpan(std::max<int>(left, mWindow.left), std::min<int>(right, mWindow.right));
    }
    OSErr Finish(RgnHandle rgn) { return mBuilder.Finish(rgn); }

private:
    Rect mWindow;
    RegionBuilder mBuilder;
    bool mActive = false;
};

// The first x in [lo, hi) where the monotone predicate (false, then true) holds, or hi.
template <typename Pred> int FirstTrue(int lo, int hi, Pred pred)
{
    // Everything before lo is known false and everything from hi on is true. With [0, 8) and a
    // predicate true from 5, mid is 4, 6, 5 and the result 5. An empty range gives lo.
    while (lo < hi) {
        int mid = lo + (hi - lo) / 2;
        if (pred(mid))
            hi = mid;
        else
            lo = mid + 1;
    }
    return lo;
}

struct WedgeSpec {
    double start; // 0 .. 360
    double arc; // 0 .. 360
};

bool InWedge(double angle, const WedgeSpec& w)
{
    // Adding 720 keeps the dividend positive, since fmod keeps its sign. For start 350 and arc 20,
    // angle 5 gives 15 and is inside; angle 10 gives 20 and is outside, as the end angle is
    // excluded.
    double d = std::fmod(angle - w.start + 720.0, 360.0);
    return d < w.arc;
}

// Adds the pixels of row y within [left, right) that lie in the wedge.
void WedgeRow(ClippedBuilder& builder, const Rect& r, int y, int left, int right, const WedgeSpec& w)
{
    double py = y + 0.5;
    double cy = (r.top + r.bottom) / 2.0;
    // Happens when the height is odd. The row then has only the angles 270, 90 and, at the exact
    // centre, 0, which do not fit the searches below, so each pixel is tested alone.
    if (py == cy) {
        for (int x = left; x < right; ++x) {
            if (InWedge(ShapeRasterizer::Angle(r, x + 0.5, py), w))
                builder.AddSpan(x, x + 1);
        }
        return;
    }
    // Along a row above the centre the angle grows from the left (270) through 0 to the right (90); below
    // it, it grows from the right (90) through 180 to the left (270). Measured from that row's starting
    // direction it runs monotonically through 0 .. 180, so each part of the wedge is one run of pixels.
    bool above = py < cy;
    double base = above ? 270.0 : 90.0;
    auto key = [&](int x) {
        double k = ShapeRasterizer::Angle(r, x + 0.5, py) - base;
        return k < 0 ? k + 360.0 : k;
    };
    // The wedge's start measured from base; a wedge that runs past 360 on this scale is split in
    // two. Above the centre, start 60 and arc 240 give s = 150 and the parts [150, 360) and [0,
    // 30), so the row gets pixels at both ends with a gap between.
    double s = std::fmod(w.start - base + 360.0, 360.0);
    double parts[2][2] = { { s, std::min(s + w.arc, 360.0) }, { 0.0, std::max(0.0, s + w.arc - 360.0) } };
    for (const auto& part : parts) {
        double lo = part[0];
        double hi = part[1];
        if (hi <= lo)
            continue;
        // Above the centre key rises with x, so a run begins at the first key >= lo; below it key
        // falls, so a run begins at the first key < hi. Both keep lo inside and hi outside.
        if (above) {
            builder.AddSpan(FirstTrue(left, right, [&](int x) { return key(x) >= lo; }),
                FirstTrue(left, right, [&](int x) { return key(x) >= hi; }));
        } else {
            builder.AddSpan(FirstTrue(left, right, [&](int x) { return key(x) < hi; }),
                FirstTrue(left, right, [&](int x) { return key(x) < lo; }));
        }
    }
}

} // namespace

double ShapeRasterizer::Angle(const Rect& r, double h, double v)
{
    // Scaling each offset by the other side's length puts the corners on the diagonals: in a
    // rectangle 20 wide and 10 high the top-right corner gives dx = 10 * 10 and dy = -5 * 20,
    // hence 45 degrees.
    double dx = (h - (r.left + r.right) / 2.0) * double(r.bottom - r.top);
    double dy = (v - (r.top + r.bottom) / 2.0) * double(r.right - r.left);
    if (dx == 0 && dy == 0)
        return 0;
    double degrees = std::atan2(dx, -dy) * 180.0 / std::numbers::pi;
    return degrees < 0 ? degrees + 360.0 : degrees;
}

// How many pixels row `row` of an oval width x height leaves out on each side: the pixel k belongs when
// its centre is inside, (2k + 1 - width)^2 * height^2 + (2 row + 1 - height)^2 * width^2 <= width^2 height^2.
int ShapeRasterizer::OvalCut(long long row, long long width, long long height)
{
    using Wide = unsigned __int128;
    long long dy = 2 * row + 1 - height;
    Wide whole = Wide(width * width) * Wide(height * height);
    Wide used = Wide(dy * dy) * Wide(width * width);
    if (used > whole)
        return int(width);
    unsigned long long limit = (unsigned long long)((whole - used) / Wide(height * height)); // dx^2 <= limit
    // The square root of a rounded double may miss slightly, so the two loops move dxMax to the
    // largest whole number whose square is within limit.
    auto dxMax = (long long)std::sqrt(double(limit));
    while (dxMax > 0 && (unsigned long long)(dxMax * dxMax) > limit)
        --dxMax;
    while ((unsigned long long)((dxMax + 1) * (dxMax + 1)) <= limit)
        ++dxMax;
    // Half of width - 1 - dxMax, rounded up. In a 5 x 5 oval, row 0 has limit 225 / 25 = 9, dxMax
    // 3 and cut 1, leaving the middle three pixels; row 1 has limit 21, dxMax 4 and cut 0.
    long long cut = (width - 1 - dxMax + 1) / 2; // the smallest k with width - 1 - 2k <= dxMax
    return int(std::clamp<long long>(cut, 0, width));
}

OSErr ShapeRasterizer::Rows(const Rect& r, int ovalWidth, int ovalHeight, RgnHandle rgn) const
{
    if (IsEmpty(r)) {
        SetEmptyRgn(rgn);
        return noErr;
    }
    int width = r.right - r.left;
    int height = r.bottom - r.top;
    ovalWidth = std::min(ovalWidth, width);
    ovalHeight = std::min(ovalHeight, height);
    if (ovalWidth <= 0 || ovalHeight <= 0)
        return Rectangle(r, rgn);
    ClippedBuilder builder(mWindow);
    // The top rows use the upper half of the corner oval and the bottom rows its lower half, with
    // full width between. For height 20 and oval height 8, rows 0 .. 3 use oval rows 0 .. 3 and
    // rows 16 .. 19 use oval rows 4 .. 7.
    int half = ovalHeight / 2;
    for (int i = FirstRow(r.top), end = EndRow(r.top, height); i < end; ++i) {
        int cut = 0;
        if (i < half)
            cut = OvalCut(i, ovalWidth, ovalHeight);
        else if (i >= height - half)
            cut = OvalCut(i - (height - ovalHeight), ovalWidth, ovalHeight);
        builder.StartRow(r.top + i);
        builder.AddSpan(r.left + cut, r.right - cut);
    }
    return builder.Finish(rgn);
}

OSErr ShapeRasterizer::Rectangle(const Rect& r, RgnHandle rgn) const
{
    Rect visible = { std::max(r.top, mWindow.top), std::max(r.left, mWindow.left), std::min(r.bottom, mWindow.bottom),
        std::min(r.right, mWindow.right) };
    if (IsEmpty(visible))
        SetEmptyRgn(rgn);
    else
        RectRgn(rgn, &visible);
    return noErr;
}

int ShapeRasterizer::FirstRow(int top) const
{
    return std::max(0, mWindow.top - top);
}

int ShapeRasterizer::EndRow(int top, int count) const
{
    // Zero or negative when the shape starts at or below the window's bottom; the callers' loops
    // then add no rows.
    return std::min(count, mWindow.bottom - top);
}

OSErr ShapeRasterizer::Oval(const Rect& r, RgnHandle rgn) const
{
    return Rows(r, r.right - r.left, r.bottom - r.top, rgn);
}

OSErr ShapeRasterizer::RoundRect(const Rect& r, int ovalWidth, int ovalHeight, RgnHandle rgn) const
{
    return Rows(r, ovalWidth, ovalHeight, rgn);
}

OSErr ShapeRasterizer::Wedge(const Rect& r, int startAngle, int arcAngle, RgnHandle rgn) const
{
    if (arcAngle <= -360 || arcAngle >= 360)
        return Oval(r, rgn);
    // A counterclockwise arc is the clockwise one from its other end: start 30 and arc -60 become
    // -30 and 60, and the start is then brought to 330.
    if (arcAngle < 0) {
        startAngle += arcAngle;
        arcAngle = -arcAngle;
    }
    if (arcAngle == 0 || IsEmpty(r)) {
        SetEmptyRgn(rgn);
        return noErr;
    }
    WedgeSpec w { double(((startAngle % 360) + 360) % 360), double(arcAngle) };
    int width = r.right - r.left;
    int height = r.bottom - r.top;
    ClippedBuilder builder(mWindow);
    for (int i = FirstRow(r.top), end = EndRow(r.top, height); i < end; ++i) {
        int cut = OvalCut(i, width, height);
        builder.StartRow(r.top + i);
        WedgeRow(builder, r, r.top + i, r.left + cut, r.right - cut, w);
    }
    return builder.Finish(rgn);
}

OSErr ShapeRasterizer::PenLine(Point from, Point to, Point penSize, RgnHandle rgn) const
{
    if (penSize.h <= 0 || penSize.v <= 0) {
        SetEmptyRgn(rgn);
        return noErr;
    }
    // The leftmost and rightmost points of the line on each of its rows, by Bresenham's walk from one end
    // to the other, both ends included.
    int top = std::min(from.v, to.v);
    int pointRows = std::abs(to.v - from.v) + 1;
    std::vector<int> first(size_t(pointRows), INT_MAX);
    std::vector<int> last(size_t(pointRows), INT_MIN);
    int x = from.h;
    int y = from.v;
    int dx = std::abs(to.h - from.h);
    int dy = -std::abs(to.v - from.v);
    int sx = from.h < to.h ? 1 : -1;
    int sy = from.v < to.v ? 1 : -1;
    int err = dx + dy;
    for (;;) {
        size_t row = size_t(y - top);
        first[row] = std::min(first[row], x);
        last[row] = std::max(last[row], x);
        if (x == to.h && y == to.v)
            break;
        // e2 is taken once for both tests, so one step can move diagonally. From (0, 0) to (4, 2),
        // horizontal first, the points are (0, 0), (1, 1), (2, 1), (3, 2), (4, 2).
        int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
    // Row j is covered by the pen at the points of rows j - penHeight + 1 .. j. Along a line x only grows
    // or only shrinks, so the extremes of that window lie on its end rows.
    ClippedBuilder builder(mWindow);
    int rows = pointRows + penSize.v - 1;
    for (int j = FirstRow(top), end = EndRow(top, rows); j < end; ++j) {
        // For a line from (0, 0) to (4, 2) and a 2 x 2 pen, row 2 has a = 1 and b = 2 and spans 1
        // to 4 + 2 = 6. Row 3, below the last point, has a = b = 2 and spans 3 to 6.
        size_t a = size_t(std::max(0, j - penSize.v + 1));
        size_t b = size_t(std::min(j, pointRows - 1));
        builder.StartRow(top + j);
        builder.AddSpan(std::min(first[a], first[b]), std::max(last[a], last[b]) + penSize.h);
    }
    return builder.Finish(rgn);
}

OSErr ShapeRasterizer::Polygon(const std::vector<Point>& points, RgnHandle rgn) const
{
    EdgeList edges(mWindow);
    for (size_t i = 0; i < points.size(); ++i)
        edges.Add(points[i], points[(i + 1) % points.size()]);
    return edges.Finish(rgn);
}

OSErr ShapeRasterizer::PolyLines(const std::vector<Point>& points, Point penSize, RgnHandle rgn) const
{
    SetEmptyRgn(rgn);
    if (points.empty())
        return noErr;
    toolbox::OwnedRegion line;
    if (!line)
        return memFullErr;
    OSErr err = noErr;
    // A single point makes one turn with both ends the same and leaves one pen-sized mark;
    // otherwise n points make n - 1 lines.
    for (size_t i = 0; i + 1 < points.size() || (i == 0 && points.size() == 1); ++i) {
        err = PenLine(points[i], points[std::min(i + 1, points.size() - 1)], penSize, line.get());
        if (err != noErr)
            break;
        UnionRgn(rgn, line.get(), rgn);
        if ((err = QDError()) != noErr)
            break;
    }
    return err;
}

OSErr ShapeRasterizer::FrameRect(const Rect& r, Point penSize, RgnHandle rgn) const
{
    return Frame(r, Inset(r, penSize), rgn, [this](const Rect& shape, RgnHandle out) { return Rectangle(shape, out); });
}

OSErr ShapeRasterizer::FrameOval(const Rect& r, Point penSize, RgnHandle rgn) const
{
    return Frame(r, Inset(r, penSize), rgn, [this](const Rect& shape, RgnHandle out) { return Oval(shape, out); });
}

OSErr ShapeRasterizer::FrameRoundRect(const Rect& r, int ovalWidth, int ovalHeight, Point penSize, RgnHandle rgn) const
{
    OSErr err = RoundRect(r, ovalWidth, ovalHeight, rgn);
    Rect inner = Inset(r, penSize);
    if (err != noErr || IsEmpty(inner))
        return err;
    toolbox::OwnedRegion hole;
    if (!hole)
        return memFullErr;
    // Corners of 16 x 16 under a 3 x 3 pen give a hole with corners of 10 x 10. Once twice the pen
    // reaches the corner size, the value is zero or negative and Rows makes the hole a plain
    // rectangle.
    err = RoundRect(inner, ovalWidth - 2 * penSize.h, ovalHeight - 2 * penSize.v, hole.get());
    if (err == noErr) {
        DiffRgn(rgn, hole.get(), rgn);
        err = QDError();
    }
    return err;
}

OSErr ShapeRasterizer::FrameArc(const Rect& r, int startAngle, int arcAngle, Point penSize, RgnHandle rgn) const
{
    OSErr err = FrameOval(r, penSize, rgn);
    if (err != noErr)
        return err;
    toolbox::OwnedRegion wedge;
    if (!wedge)
        return memFullErr;
    // The wedge is measured in the outer r, so its angles match those of a painted arc. Cutting
    // the finished ring with it draws no lines along the radii.
    err = Wedge(r, startAngle, arcAngle, wedge.get());
    if (err == noErr) {
        SectRgn(rgn, wedge.get(), rgn);
        err = QDError();
    }
    return err;
}

OSErr ShapeRasterizer::FrameRegion(RgnHandle shape, Point penSize, RgnHandle rgn) const
{
    toolbox::OwnedRegion hole;
    if (!hole)
        return memFullErr;
    // InsetRgn changes its region in place, so it gets a copy. The window is not applied here.
    CopyRgn(shape, hole.get());
    InsetRgn(hole.get(), penSize.h, penSize.v);
    DiffRgn(shape, hole.get(), rgn);
    OSErr err = QDError();
    return err;
}

bool ShapeRasterizer::ReadPolygon(PolyHandle poly, std::vector<Point>* points)
{
    points->clear();
    if (!poly || !*poly)
        return false;
    Size size = GetHandleSize(reinterpret_cast<Handle>(poly));
    constexpr Size kHeader = sizeof(SInt16) + sizeof(Rect);
    if (size < kHeader)
        return false;
    // The point count comes from polySize, which may not exceed the block, so no read passes its
    // end. With a header of 10 bytes and points of 4, a polySize of 22 means 3 points.
    SInt16 polySize = (**poly).polySize;
    if (polySize < kHeader || polySize > size || (polySize - kHeader) % Size(sizeof(Point)) != 0)
        return false;
    const Point* first = (**poly).polyPoints;
    points->assign(first, first + (polySize - kHeader) / Size(sizeof(Point)));
    return true;
}

} // namespace toolbox
