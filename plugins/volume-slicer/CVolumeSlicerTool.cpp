/*
 * Copies pixels from a stack of images along one displaced line into the rows of a slice. Both
 * BuildSlice forms lock the slice, describe sources and target rows with RowOf, and hand them to
 * Fill, which turns the line into points, points into indices and indices into pixels. The line
 * must already be in the sources' coordinates, so any MapCoordinates call comes before BuildSlice.
 * Building leaves the line unchanged, so one tool can serve many offsets.
 */
#include "CVolumeSlicerTool.h"

#include "foundation/FailureReporting.h"
#include "image/CDeepGrayGWorld.h"
#include "image/CGWLocker.h"
#include "image/CGWorld.h"
#include "image/ImageKinds.h"
#include "toolbox/base/ParallelFor.h"
#include "toolbox/base/PixelComponents.h"

#include <algorithm>

#include <cmath>

// Components keep their high byte. The grey blank is taken from red alone and inverted: red 0xFFFF
// gives 255 - 255 = 0, red 0 gives 255.
CVolumeSlicerTool::CVolumeSlicerTool(const X2Vector<double>& start, const X2Vector<double>& end,
    const X2Vector<double>& normal, const RGBColor& blankColour)
    : itsStart(start)
    , itsEnd(end)
    , itsNormal(normal)
    , itsBlankPixel(toolbox::Pixel32(blankColour.red >> 8, blankColour.green >> 8, blankColour.blue >> 8))
    , itsBlankGrey(UInt16(255 - (blankColour.red >> 8)))
{
}

// An x of 80 in a rectangle from 0 to 320 becomes 80 / 320 * 512 = 128 in one from 0 to 512. Both
// sides of from are divisors and must not be zero.
void CVolumeSlicerTool::MapCoordinates(const CRect& from, const CRect& to)
{
    const auto map = [&](X2Vector<double>& p) {
        p = X2Vector<double>((p.X() - from.left) / from.Width() * to.Width() + to.left,
            (p.Y() - from.top) / from.Height() * to.Height() + to.top);
    };
    map(itsStart);
    map(itsEnd);
}

namespace {

// Rows of the slice filled together, at least this many samples: one loop on the pool per slice of a deep stack.
constexpr long kSamplesPerPiece = 16384;

// Where each sample of a row lies in a source of bounds and stride: the value's index, or -1 outside it.
std::vector<long> IndicesIn(const std::vector<double>& xs, const std::vector<double>& ys, const Rect& bounds, long stride)
{
    std::vector<long> indices(xs.size());
    for (size_t i = 0; i < xs.size(); ++i) {
        // Compared before the conversion, so that far points and NaN stay blank.
        const double x = xs[i], y = ys[i];
        // Right and bottom are exclusive. With bounds starting at 0, 0 and a stride of 104, point
        // 12, 3 gives 3 * 104 + 12 = 324.
        const bool inside = x >= bounds.left && x < bounds.right && y >= bounds.top && y < bounds.bottom;
        indices[i] = inside ? (long(y) - bounds.top) * stride + (long(x) - bounds.left) : -1;
    }
    return indices;
}

template <class Value> void Gather(const Value* source, const long* indices, Value* row, long width, Value blank)
{
    for (long i = 0; i < width; ++i)
        row[i] = indices[i] >= 0 ? source[indices[i]] : blank;
}

// The stride counts too, as it is worked into the indices: equal bounds with other row padding
// need their own table.
bool SameGeometry(const Rect& a, long aStride, const Rect& b, long bStride)
{
    return aStride == bStride && a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

} // namespace

void CVolumeSlicerTool::BuildSlice(const CGWorld& source, double offset, CGWorld& slice, long row)
{
    CGWLocker sliceLock(slice, false);
    std::vector<Row> rows;
    rows.push_back(RowOf(source, slice, row));
    Rect bounds;
    slice.GetSize(&bounds);
    Fill(rows, bounds.right - bounds.left, offset);
}

void CVolumeSlicerTool::BuildSlice(CPtrArray<CGWorld>& sources, double offset, CGWorld& slice)
{
    CGWLocker sliceLock(slice, false);
    std::vector<Row> rows;
    // The array counts from 1, the slice's rows from 0.
    for (long k = 1; k <= sources.GetNumItems(); ++k)
        rows.push_back(RowOf(*sources.NthItem(k), slice, k - 1));
    Rect bounds;
    slice.GetSize(&bounds);
    Fill(rows, bounds.right - bounds.left, offset);
}

CVolumeSlicerTool::Row CVolumeSlicerTool::RowOf(const CGWorld& source, const CGWorld& slice, long row) const
{
    Rect bounds;
    slice.GetSize(&bounds);
    QX_ASSERT(row < CRect(bounds).Height());
    QX_ASSERT(row >= 0);
    Row scan;
    source.GetSize(&scan.bounds);
    if (IsDeepGrayGW(&source)) {
        const auto& from = dynamic_cast<const CDeepGrayGWorld&>(source);
        // A slice that is not deep grey makes this reference cast throw std::bad_cast.
        const auto& to = dynamic_cast<const CDeepGrayGWorld&>(slice);
        // Locked before the address is read. The lock moves with the Row, so pixels stays valid
        // until the caller's rows are destroyed, after Fill.
        scan.lock = std::make_unique<CGWLocker>(from, false);
        scan.pixels = reinterpret_cast<const UInt8*>(*from.GetPixels());
        scan.stride = from.GetDeepRowBytes() / 2;
        scan.bytes = 2;
        scan.target = reinterpret_cast<UInt8*>(*to.GetPixels()) + row * to.GetDeepRowBytes();
        return scan;
    }
    const short depth = source.GetDepth();
    QX_ASSERT(depth == 8 || depth == 32);
    QX_ASSERT(slice.GetDepth() == depth);
    scan.lock = std::make_unique<CGWLocker>(source, false);
    scan.pixels = reinterpret_cast<const UInt8*>(source.GetBaseAddress());
    scan.bytes = depth / 8;
    // Indices count values, not bytes: 400 row bytes of 32-bit pixels are a stride of 100.
    scan.stride = source.GetRowBytes() / scan.bytes;
    scan.target = reinterpret_cast<UInt8*>(slice.GetBaseAddress()) + row * slice.GetRowBytes();
    return scan;
}

void CVolumeSlicerTool::Fill(std::vector<Row>& rows, long width, double offset) const
{
    if (rows.empty() || width <= 0)
        return;
    std::vector<double> xs(static_cast<size_t>(width)), ys(static_cast<size_t>(width));
    // With the end at x 100, the start at 0, no offset and a width of 4, the step is -25 and the
    // columns sample 100, 75, 50 and 25, stopping one step short of the start.
    X2Vector<double> p = itsEnd + itsNormal * offset;
    const X2Vector<double> step = (itsStart - itsEnd) / double(width);
    for (long i = 0; i < width; ++i, p += step) {
        xs[size_t(i)] = std::trunc(p.X());
        ys[size_t(i)] = std::trunc(p.Y());
    }
    // The sources of a stack are mostly of one size: their indices are worked out once for each run of them.
    std::vector<std::vector<long>> tables;
    std::vector<size_t> tableOf(rows.size());
    for (size_t k = 0; k < rows.size(); ++k) {
        // Compared with the row before only, so sizes alternating A, B, A make three tables.
        const bool same = k > 0 && SameGeometry(rows[k].bounds, rows[k].stride, rows[k - 1].bounds, rows[k - 1].stride);
        if (!same)
            tables.push_back(IndicesIn(xs, ys, rows[k].bounds, rows[k].stride));
        tableOf[k] = tables.size() - 1;
    }
    const UInt8 grey8 = UInt8(itsBlankGrey);
    const UInt16 grey16 = itsBlankGrey;
    const UInt32 pixel = itsBlankPixel;
    // A width of 500 gives 16384 / 500 = 32 rows a piece, a width above 16384 one row. Rows write
    // separate targets and share only tables that are no longer changed, so the pieces may run in
    // any order.
    toolbox::ParallelFor(long(rows.size()), std::max(1L, kSamplesPerPiece / width), [&](long begin, long end) {
        for (long k = begin; k < end; ++k) {
            const Row& row = rows[size_t(k)];
            const long* indices = tables[tableOf[size_t(k)]].data();
            if (row.bytes == 1)
                Gather(row.pixels, indices, row.target, width, grey8);
            else if (row.bytes == 2)
                Gather(reinterpret_cast<const UInt16*>(row.pixels), indices, reinterpret_cast<UInt16*>(row.target),
                    width, grey16);
            else
                Gather(reinterpret_cast<const UInt32*>(row.pixels), indices, reinterpret_cast<UInt32*>(row.target),
                    width, pixel);
        }
    });
}
