#include "shared/cameras/RGGBDemosaic.h"

#include "shared/cameras/BayerInteriorRows.h"
#include "toolbox/base/PixelComponents.h"

#include <algorithm>

namespace {

// The mean of count values; counts of 4 and 2 divide by shifting, as the sums are never negative.
inline UInt32 Mean(UInt32 sum, UInt32 count)
{
    switch (count) {
    case 0:
        return 0;
    case 2:
        return sum >> 1;
    case 4:
        return sum >> 2;
    default:
        return sum / count;
    }
}

inline UInt32 Scaled(UInt32 gain, UInt32 index)
{
    return std::min<UInt32>(UInt32((UInt64(gain) * (255 - index)) >> 16), 255);
}

class Site {
public:
    Site(const TMosaicFrame& frame, long x, long y)
        : f(frame)
        , x(x)
        , y(y)
        , row(frame.pixels + y * frame.rowBytes)
    {
    }

    UInt32 Self() const { return row[x]; }
    UInt32 Horizontal() const
    {
        UInt32 sum = 0, count = 0;
        Add(sum, count, -1, 0);
        Add(sum, count, 1, 0);
        return Mean(sum, count);
    }
    UInt32 Vertical() const
    {
        UInt32 sum = 0, count = 0;
        Add(sum, count, 0, -1);
        Add(sum, count, 0, 1);
        return Mean(sum, count);
    }
    UInt32 Cross() const
    {
        UInt32 sum = 0, count = 0;
        Add(sum, count, 0, -1);
        Add(sum, count, 0, 1);
        Add(sum, count, -1, 0);
        Add(sum, count, 1, 0);
        return Mean(sum, count);
    }
    UInt32 Diagonal() const
    {
        UInt32 sum = 0, count = 0;
        Add(sum, count, -1, -1);
        Add(sum, count, 1, -1);
        Add(sum, count, -1, 1);
        Add(sum, count, 1, 1);
        return Mean(sum, count);
    }

private:
    void Add(UInt32& sum, UInt32& count, long dx, long dy) const
    {
        const long nx = x + dx, ny = y + dy;
        if (nx < 0 || ny < 0 || nx >= f.width || ny >= f.height)
            return;
        sum += f.pixels[ny * f.rowBytes + nx];
        ++count;
    }

    const TMosaicFrame& f;
    long x, y;
    const UInt8* row;
};

// Red, green and blue indices of one pixel, by its site.
inline void Colours(const Site& s, bool evenRow, bool evenColumn, UInt32& r, UInt32& g, UInt32& b)
{
    if (evenRow && evenColumn) {
        r = s.Self(), g = s.Cross(), b = s.Diagonal();
    } else if (evenRow) {
        r = s.Horizontal(), g = s.Self(), b = s.Vertical();
    } else if (evenColumn) {
        r = s.Vertical(), g = s.Self(), b = s.Horizontal();
    } else {
        r = s.Diagonal(), g = s.Cross(), b = s.Self();
    }
}

// The shown byte of every index for each gain.
struct GainTables {
    explicit GainTables(const UInt32 gains[3])
    {
        for (int c = 0; c < 3; ++c)
            for (UInt32 index = 0; index < 256; ++index)
                bytes[c][index] = UInt8(Scaled(gains[c], index));
    }
    UInt32 Pixel(UInt32 r, UInt32 g, UInt32 b) const { return toolbox::Pixel32(bytes[0][r], bytes[1][g], bytes[2][b]); }
    UInt8 bytes[3][256];
};

inline void Put(UInt32& word, const GainTables& tables, UInt32 r, UInt32 g, UInt32 b)
{
    word = (word & ~toolbox::ComponentsMask(32)) | tables.Pixel(r, g, b);
}

// The two sites of a row that alternate along it: red and green on an even row, green and blue on an odd one.
inline void EvenRowRed(const UInt8* up, const UInt8* row, const UInt8* down, long x, UInt32& out, const GainTables& t)
{
    Put(out, t, row[x], (row[x - 1] + row[x + 1] + up[x] + down[x]) >> 2,
        (up[x - 1] + up[x + 1] + down[x - 1] + down[x + 1]) >> 2);
}

inline void EvenRowGreen(const UInt8* up, const UInt8* row, const UInt8* down, long x, UInt32& out, const GainTables& t)
{
    Put(out, t, (row[x - 1] + row[x + 1]) >> 1, row[x], (up[x] + down[x]) >> 1);
}

inline void OddRowGreen(const UInt8* up, const UInt8* row, const UInt8* down, long x, UInt32& out, const GainTables& t)
{
    Put(out, t, (up[x] + down[x]) >> 1, row[x], (row[x - 1] + row[x + 1]) >> 1);
}

inline void OddRowBlue(const UInt8* up, const UInt8* row, const UInt8* down, long x, UInt32& out, const GainTables& t)
{
    Put(out, t, (up[x - 1] + up[x + 1] + down[x - 1] + down[x + 1]) >> 2,
        (row[x - 1] + row[x + 1] + up[x] + down[x]) >> 2, row[x]);
}

// The sites from..to of a row whose pixels all have every neighbour: as many as fit in the processor's vector lanes
// first, the rest two sites at a time without the bounds tests.
void InteriorRow(const TMosaicFrame& f, long y, long from, long to, bool evenRow, UInt32* out, const UInt32 gains[3],
    const GainTables& t)
{
    const UInt8* up = f.pixels + (y - 1) * f.rowBytes;
    const UInt8* row = up + f.rowBytes;
    const UInt8* down = row + f.rowBytes;
    // A red row's green sites lie on odd sensor columns, a blue row's on even ones.
    const bool evenSitesGreen = evenRow == f.oddColumn;
    const BayerInteriorRow lanes = { up, row, down, out, evenSitesGreen, evenRow, true, true,
        { LaneGainOf(gains[0]), LaneGainOf(gains[1]), LaneGainOf(gains[2]) } };
    long x = DemosaicInteriorRow(lanes, from, to);
    const auto first = evenRow ? EvenRowRed : OddRowGreen;
    const auto second = evenRow ? EvenRowGreen : OddRowBlue;
    // The first of the two sites lies on an even sensor column.
    if (((x + f.oddColumn) & 1) != 0 && x < to) {
        second(up, row, down, x, out[x], t);
        ++x;
    }
    for (; x + 1 < to; x += 2) {
        first(up, row, down, x, out[x], t);
        second(up, row, down, x + 1, out[x + 1], t);
    }
    if (x < to)
        first(up, row, down, x, out[x], t);
}

} // namespace

void DemosaicRGGB(
    const TMosaicFrame& frame, long width, long height, UInt32* out, long outRowBytes, const UInt32 gains[3])
{
    const GainTables tables(gains);
    width = std::min(width, frame.width);
    height = std::min(height, frame.height);
    // The columns whose neighbours all lie in the frame.
    const long innerTo = std::min(width, frame.width - 1);
    for (long y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<UInt32*>(reinterpret_cast<UInt8*>(out) + y * outRowBytes);
        const bool evenRow = ((y + frame.oddRow) & 1) == 0;
        const auto edge = [&](long from, long to) {
            for (long x = from; x < to; ++x) {
                UInt32 r = 0, g = 0, b = 0;
                Colours(Site(frame, x, y), evenRow, ((x + frame.oddColumn) & 1) == 0, r, g, b);
                Put(line[x], tables, r, g, b);
            }
        };
        if (y == 0 || y >= frame.height - 1 || innerTo <= 1) {
            edge(0, width);
            continue;
        }
        edge(0, 1);
        InteriorRow(frame, y, 1, innerTo, evenRow, line, gains, tables);
        edge(innerTo, width);
    }
}
