/*
 * Produces a batch of new stage points that share a template's style and colour, spread over an
 * area as a grid or at random. Place chooses the layout, and both layouts compute positions in
 * whole stage units and convert them with units only when a record is filled. The records are
 * returned by value and the settings stay unchanged.
 */
#include "XYAutoPlaceRec.h"

#include "foundation/Failure.h"
#include "toolbox/base/RandomNumbers.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace {

// Writes a Pascal string: a length byte, then at most 31 characters. A long prefix can therefore
// push out the number at the end of the name.
void SetName(XYPointInfoRec& record, const std::string& name)
{
    size_t length = std::min<size_t>(name.size(), 31);
    record.name[0] = static_cast<UInt8>(length);
    std::memcpy(record.name + 1, name.data(), length);
}

// A 32-bit value from two 16-bit draws, taken as unsigned so that every value, the most negative included,
// gives an offset inside the extent.
UInt32 Draw32(const std::function<SInt16()>& draw)
{
    UInt32 high = static_cast<UInt16>(draw());
    UInt32 low = static_cast<UInt16>(draw());
    return (high << 16) | low;
}

// The offset inside [minimum, maximum): the extent is computed in 64 bits, so the widest range cannot overflow.
SInt32 RandomWithin(SInt32 minimum, SInt32 maximum, const std::function<SInt16()>& draw)
{
    UInt64 extent = static_cast<UInt64>(static_cast<SInt64>(maximum) - minimum);
    return static_cast<SInt32>(minimum + static_cast<SInt64>(Draw32(draw) % extent));
}

} // namespace

// Copies only style and colour; the other fields keep the defaults of a new record.
XYPointInfoRec XYAutoPlaceRec::Template() const
{
    XYPointInfoRec record;
    record.style = point.style;
    record.colour = point.colour;
    return record;
}

std::vector<XYPointInfoRec> XYAutoPlaceRec::Place(const LongRect& area, double units,
    const std::function<SInt16()>& draw) const
{
    if (count <= 0)
        return {};
    if (random)
        return PlaceRandom(area, units, draw ? draw : std::function<SInt16()>(Random));
    return PlaceGrid(area, units);
}

std::vector<XYPointInfoRec> XYAutoPlaceRec::PlaceGrid(const LongRect& area, double units) const
{
    const std::string prefix(reinterpret_cast<const char*>(point.name + 1), point.name[0]);
    // The rounded square root makes the grid about as many columns wide as rows high. Ten points
    // give 3 columns and, as 3 times 3 is too few, 4 rows, the last one partly filled.
    const SInt64 columns = std::max<SInt64>(1, std::lround(std::sqrt(double(count))));
    SInt64 rows = count / columns;
    if (columns * rows < count)
        ++rows;
    const SInt64 stepX = (SInt64(area.right) - area.left) / columns;
    const SInt64 stepY = (SInt64(area.bottom) - area.top) / std::max<SInt64>(rows, 1);
    // Half a step in from the edge puts each point in the middle of its cell.
    const SInt64 x0 = area.left + stepX / 2;
    SInt64 x = x0;
    SInt64 y = area.top + stepY / 2;
    int column = 0;
    int row = 0;
    std::vector<XYPointInfoRec> placed;
    for (int i = 0; i < count; ++i) {
        XYPointInfoRec record = Template();
        record.x = double(x) * units;
        record.y = double(y) * units;
        SetName(record, prefix + " " + std::to_string(column) + ", " + std::to_string(row));
        placed.push_back(record);
        x += stepX;
        ++column;
        // The row ends once x has passed the right edge. With an area from 0 to 100 and 3 columns,
        // the step is 33 and x runs 16, 49, 82; 115 then starts the next row.
        if (x > area.right) {
            ++row;
            x = x0;
            column = 0;
            y += stepY;
        }
    }
    return placed;
}

std::vector<XYPointInfoRec> XYAutoPlaceRec::PlaceRandom(const LongRect& area, double units,
    const std::function<SInt16()>& draw) const
{
    // Checked before any draw, because an empty side would make the extent 0 and RandomWithin
    // would divide by it.
    if (area.right <= area.left || area.bottom <= area.top)
        Failure(kErrNoRandomArea, 0);
    const std::string prefix(reinterpret_cast<const char*>(point.name + 1), point.name[0]);
    std::vector<XYPointInfoRec> placed;
    for (int i = 0; i < count; ++i) {
        XYPointInfoRec record = Template();
        SInt32 x = RandomWithin(area.left, area.right, draw);
        SInt32 y = RandomWithin(area.top, area.bottom, draw);
        record.x = double(x) * units;
        record.y = double(y) * units;
        SetName(record, prefix + " " + std::to_string(i + 1));
        placed.push_back(record);
    }
    return placed;
}
