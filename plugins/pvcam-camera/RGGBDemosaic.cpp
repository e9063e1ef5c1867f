/*
 * Turns an 8-bit mosaic of red-green and green-blue rows into 32-bit colour pixels by averaging
 * the neighbours that carry each missing colour. DemosaicRGGB builds a lookup table for each gain
 * and then walks the rows: Site serves the pixels at the frame's edges and averages only the
 * neighbours that exist, while InteriorRow does the middle of a row with fixed offsets. Both round
 * down alike, so no seam shows where they meet. Indices run inverted, 0 being the brightest, and
 * become levels only when a pixel is stored.
 */
#include "RGGBDemosaic.h"

#include "toolbox/base/PixelComponents.h"

#include <algorithm>

namespace {

// The mean of count values; counts of 4 and 2 divide by shifting, as the sums are never negative.
inline UInt32 Mean(UInt32 sum, UInt32 count)
{
    // A count of 0 arises in a frame one pixel wide or high and must not reach the division.
    // Counts of 1 and 3 come from corners and edges.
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
    // The gain is fixed point with 16 fraction bits: 65536 shows index 55 as 200, and 131072 would
    // make it 400, held to 255. The product needs 64 bits, as a gain above 16843009 would overflow
    // 32.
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
        // The test is against the frame and not the clipped output, so a smaller output still
        // averages real neighbours beyond its own edge.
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
    // Bits outside the components mask keep what the word held before, so the output is read as
    // well as written.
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

// A row whose pixels all have every neighbour, without the bounds tests, two sites at a time.
void InteriorRow(const TMosaicFrame& f, long y, long last, bool evenRow, UInt32* out, const GainTables& t)
{
    const UInt8* up = f.pixels + (y - 1) * f.rowBytes;
    const UInt8* row = up + f.rowBytes;
    const UInt8* down = row + f.rowBytes;
    const auto first = evenRow ? EvenRowRed : OddRowGreen;
    const auto second = evenRow ? EvenRowGreen : OddRowBlue;
    long x = 1;
    // x is an even column when the frame starts on an odd one.
    const bool firstIsEven = ((1 + f.oddColumn) & 1) == 0;
    // One leading site brings x to an even column, so that the pairs below start with the right
    // function. With last 7 and an even start, column 1 goes alone, then 2-3 and 4-5 as pairs, and
    // 6 is left for the final test.
    if (!firstIsEven && x < last) {
        second(up, row, down, x, out[x], t);
        ++x;
    }
    for (; x + 1 < last; x += 2) {
        first(up, row, down, x, out[x], t);
        second(up, row, down, x + 1, out[x + 1], t);
    }
    if (x < last)
        first(up, row, down, x, out[x], t);
}

} // namespace

void DemosaicRGGB(
    const TMosaicFrame& frame, long width, long height, UInt32* out, long outRowBytes, const UInt32 gains[3])
{
    const GainTables tables(gains);
    width = std::min(width, frame.width);
    height = std::min(height, frame.height);
    for (long y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<UInt32*>(reinterpret_cast<UInt8*>(out) + y * outRowBytes);
        const bool evenRow = ((y + frame.oddRow) & 1) == 0;
        // InteriorRow covers columns 1 to width - 2, after which x jumps so that the loop goes on
        // with the last column. Without width > 2 a row of two pixels would set x back to 0 and
        // never end. A clipped width sends the whole row through Site, with the same values.
        const bool interior = y > 0 && y < frame.height - 1 && width == frame.width && width > 2;
        for (long x = 0; x < width; ++x) {
            if (interior && x == 1) {
                InteriorRow(frame, y, width - 1, evenRow, line, tables);
                x = width - 2;
                continue;
            }
            UInt32 r = 0, g = 0, b = 0;
            Colours(Site(frame, x, y), evenRow, ((x + frame.oddColumn) & 1) == 0, r, g, b);
            Put(line[x], tables, r, g, b);
        }
    }
}
