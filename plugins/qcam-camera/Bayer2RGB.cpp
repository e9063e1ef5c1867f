/*
 * Turns a mosaic of 8-bit or 16-bit samples into the colour pixels of a 32-bit image. The public
 * functions check the pattern and pass their arguments to Convert, which refuses unusable input,
 * packs gains, inversion and shift into a ChannelMap and runs Demosaic. Demosaic clips the output
 * to the image and goes row by row: border sites take EdgePixel, which counts the neighbours it
 * finds, and inner sites take the lane code or InnerPixel. The means are taken on the raw samples,
 * and the ChannelMap is applied to the finished means.
 */
#include "Bayer2RGB.h"

#include "foundation/CRect.h"
#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "image/CGWLocker.h"
#include "shared/cameras/BayerInteriorRows.h"
#include "toolbox/base/MacErrors.h"
#include "toolbox/base/PixelComponents.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace {

// These values index the rgb triples, the gains and the tables. Red and blue must add up so that
// kRed + kBlue - site gives the opposite colour: 2 - 0 is blue, 2 - 2 is red.
enum : int { kRed = 0, kGreen = 1, kBlue = 2 };

// The colour of the site (x, y) under the pattern of the cell at the origin.
constexpr int kSites[4][4] = { { kRed, kGreen, kGreen, kBlue }, { kGreen, kRed, kBlue, kGreen },
    { kGreen, kBlue, kRed, kGreen }, { kBlue, kGreen, kGreen, kRed } };

// Uses just the parity of x and y, so callers may ask about the column or row past the frame's
// end. For pattern 1 the site (1, 0) has index 1, which is red.
inline int SiteColour(int pattern, long x, long y)
{
    return kSites[pattern][(y & 1) * 2 + (x & 1)];
}

// The integer mean of count samples: pairs and fours by shifting, other counts by truncating division; none is 0.
inline unsigned Mean(unsigned sum, unsigned count)
{
    // A border site away from the corners has three direct neighbours and takes the division: a
    // sum of 10 gives 3.
    switch (count) {
    case 0:
        return 0;
    case 1:
        return sum;
    case 2:
        return sum >> 1;
    case 4:
        return sum >> 2;
    default:
        return sum / count;
    }
}

// Turns a gain into 16.16 fixed point, dropping what lies below 1/65536: 1.5 becomes 98304.
std::uint32_t FixedGain(double gain)
{
    const double fixed = gain * 65536.0;
    // The negated comparison also catches a NaN gain, which gives 0 here instead of reaching the
    // integer conversion.
    if (!(fixed > 0))
        return 0;
    // The limit is tested on the double, because converting one outside the integer's range is
    // undefined. Gains from about 65536 upwards all become 0xFFFFFFFF.
    return fixed >= 4294967295.0 ? 0xFFFFFFFFu : std::uint32_t(fixed);
}

// A channel value after inversion, shift and gain, limited to 255.
struct ChannelMap {
    // 16.16 fixed point, indexed by kRed, kGreen and kBlue.
    std::uint32_t gain[3];
    bool invert;
    unsigned complement; // 255 or 65535
    // Positive shifts right, negative shifts left by the opposite amount.
    int shift;

    unsigned operator()(int channel, unsigned value) const
    {
        // Inversion comes before the shift, within the full sample range. With 16-bit samples,
        // shift 8 and gain 1, the value 1000 becomes 64535, then 252.
        if (invert)
            value = complement - value;
        value = shift >= 0 ? value >> shift : value << -shift;
        // The product needs 64 bits: 255 times the largest gain already overflows 32.
        const std::uint64_t product = (std::uint64_t(value) * gain[channel]) >> 16;
        return unsigned(std::min<std::uint64_t>(product, 255));
    }
};

// The three channels of the site (x, y) with every neighbour looked for, for the rows and columns at the edges.
template <typename Sample>
void EdgePixel(const Sample* s, long width, long height, int pattern, long x, long y, unsigned rgb[3])
{
    // The rows are packed, so the width is also the step from one row to the next.
    const Sample* row = s + y * width;
    unsigned lr = 0, nlr = 0, ud = 0, nud = 0, diag = 0, nd = 0;
    const bool left = x > 0, right = x + 1 < width;
    if (left)
        lr += row[x - 1], ++nlr;
    if (right)
        lr += row[x + 1], ++nlr;
    // A row outside the frame is skipped before its address is formed. At a corner this leaves one
    // diagonal neighbour and two direct ones.
    for (long dy : { -1L, 1L }) {
        if (y + dy < 0 || y + dy >= height)
            continue;
        const Sample* other = row + dy * width;
        ud += other[x], ++nud;
        if (left)
            diag += other[x - 1], ++nd;
        if (right)
            diag += other[x + 1], ++nd;
    }
    const int site = SiteColour(pattern, x, y);
    // A green site's diagonal neighbours are green too, so its green is the mean of itself and
    // them. Its horizontal neighbours share one of the other colours and its vertical neighbours
    // the remaining one.
    if (site == kGreen) {
        rgb[kGreen] = Mean(row[x] + diag, 1 + nd);
        rgb[SiteColour(pattern, x + 1, y)] = Mean(lr, nlr);
        rgb[SiteColour(pattern, x, y + 1)] = Mean(ud, nud);
    } else {
        rgb[site] = row[x];
        rgb[kGreen] = Mean(lr + ud, nlr + nud);
        rgb[kRed + kBlue - site] = Mean(diag, nd);
    }
}

// An inner site: all eight neighbours exist.
template <typename Sample>
inline void InnerPixel(const Sample* up, const Sample* row, const Sample* down, long x, int site, int rowColour,
    int columnColour, unsigned rgb[3])
{
    // Even five 16-bit samples add up to no more than 327675, so these sums cannot overflow.
    const unsigned diag = unsigned(up[x - 1]) + up[x + 1] + down[x - 1] + down[x + 1];
    const unsigned lr = unsigned(row[x - 1]) + row[x + 1];
    const unsigned ud = unsigned(up[x]) + down[x];
    if (site == kGreen) {
        rgb[kGreen] = (row[x] + diag) / 5;
        rgb[rowColour] = lr >> 1;
        rgb[columnColour] = ud >> 1;
    } else {
        rgb[site] = row[x];
        rgb[kGreen] = (lr + ud) >> 2;
        rgb[kRed + kBlue - site] = diag >> 2;
    }
}

// Works in source coordinates throughout: x and y count from the mosaic's first sample, and left
// and top move them into the image. The output's size comes from sourceRect; destRect gives just
// its top-left corner.
template <typename Sample>
void Demosaic(const Sample* source, const Rect* sourceRect, const Rect* destRect, CGWorld& image, int pattern,
    const ChannelMap& map)
{
    const long width = sourceRect->right - sourceRect->left, height = sourceRect->bottom - sourceRect->top;
    Rect bounds;
    image.GetSize(&bounds);
    // The image's bounds need not begin at 0, so the position is taken relative to them.
    const long left = destRect->left - bounds.left, top = destRect->top - bounds.top;
    // Only the part of the output that lies inside the image is written.
    const long x0 = std::max(0L, -left), x1 = std::min<long>(width, bounds.right - bounds.left - left);
    // With top = -3, a height of 10 and an image 5 rows high, y runs from 3 to 7 and fills image
    // rows 0 to 4.
    const long y0 = std::max(0L, -top), y1 = std::min<long>(height, bounds.bottom - bounds.top - top);
    // Taken before the base address is read and held until the function returns, so all the
    // writing happens under the lock.
    CGWLocker lock(image, false);
    auto* base = reinterpret_cast<std::uint8_t*>(image.GetBaseAddress());
    const long rowBytes = image.GetRowBytes();
    // The bits of a pixel that belong to no colour component; put carries them over from the old
    // pixel.
    constexpr std::uint32_t kKept = ~toolbox::ComponentsMask(32);
    std::array<std::array<std::uint8_t, 256>, 3> table {};
    const bool tabled = sizeof(Sample) == 1;
    // A byte sample has 256 possible values and a mean of bytes is again a byte, so the map is
    // worked out once per value and colour. 16-bit samples go through the map at each pixel.
    if (tabled)
        for (int c = 0; c < 3; ++c)
            for (unsigned v = 0; v < 256; ++v)
                table[c][v] = std::uint8_t(map(c, v));
    const auto put = [&](std::uint32_t* out, const unsigned rgb[3]) {
        const unsigned r = tabled ? table[kRed][rgb[kRed]] : map(kRed, rgb[kRed]);
        const unsigned g = tabled ? table[kGreen][rgb[kGreen]] : map(kGreen, rgb[kGreen]);
        const unsigned b = tabled ? table[kBlue][rgb[kBlue]] : map(kBlue, rgb[kBlue]);
        *out = (*out & kKept) | toolbox::Pixel32(r, g, b);
    };
    for (long y = y0; y < y1; ++y) {
        // Points to where source column 0 would lie, which is left of the image when left is
        // negative. The loops start at x0, so that out + x begins at image column 0.
        auto* out = reinterpret_cast<std::uint32_t*>(base + (top + y) * rowBytes) + left;
        unsigned rgb[3];
        // The first and last rows lack a neighbouring row, so every site in them counts its
        // neighbours.
        if (y == 0 || y == height - 1) {
            for (long x = x0; x < x1; ++x) {
                EdgePixel(source, width, height, pattern, x, y, rgb);
                put(out + x, rgb);
            }
            continue;
        }
        const Sample* row = source + y * width;
        const Sample *up = row - width, *down = row + width;
        // The colours repeat every two columns, so two entries chosen by x & 1 serve the whole
        // row.
        const int sites[2] = { SiteColour(pattern, 0, y), SiteColour(pattern, 1, y) };
        // At a green site the colour of its row is that of the next column's site, of its column the next row's.
        const int rowColours[2] = { sites[1], sites[0] };
        const int columnColours[2] = { SiteColour(pattern, 0, y + 1), SiteColour(pattern, 1, y + 1) };
        // Inner columns have a neighbour on both sides and lie inside the clipped range. In a
        // frame two columns wide there are none.
        const long innerFrom = std::max(x0, 1L), innerTo = std::min(x1, width - 1);
        for (long x = x0; x < innerFrom; ++x) {
            EdgePixel(source, width, height, pattern, x, y, rgb);
            put(out + x, rgb);
        }
        long x = innerFrom;
        if constexpr (sizeof(Sample) == 1) {
            // The colour that shares this row with green: red in a row of red and green sites,
            // blue in the other rows.
            const int own = sites[0] == kGreen ? sites[1] : sites[0];
            const BayerInteriorRow lanes = { up, row, down, out, sites[0] == kGreen, own == kRed, map.invert, false,
                { LaneGainOf(map.gain[kRed]), LaneGainOf(map.gain[kGreen]), LaneGainOf(map.gain[kBlue]) } };
            // Returns the column at which the loop below takes over; that loop finishes what the
            // lanes leave, and does the whole inner row for 16-bit samples.
            x = DemosaicInteriorRow(lanes, innerFrom, innerTo);
        }
        for (; x < innerTo; ++x) {
            InnerPixel(up, row, down, x, sites[x & 1], rowColours[x & 1], columnColours[x & 1], rgb);
            put(out + x, rgb);
        }
        // Writes the frame's last column. If the image ends before it, innerTo equals x1 and
        // nothing is left to do here.
        for (long x = std::max(innerTo, x0); x < x1; ++x) {
            EdgePixel(source, width, height, pattern, x, y, rgb);
            put(out + x, rgb);
        }
    }
}

// Shared by both sample sizes. Every check comes before the image is locked or written, so refused
// input leaves it unchanged.
template <typename Sample>
void Convert(const Sample* source, const Rect* sourceRect, const Rect* destRect, CGWorld& destGW, short bayerPattern,
    double redGain, double greenGain, double blueGain, int shift, unsigned char invert)
{
    QX_ASSERT(destGW.GetDepth() == 32);
    if (!source)
        Failure(memFullErr, 0);
    // A single row or column would leave some means without any sample.
    if (!sourceRect || !destRect || sourceRect->right - sourceRect->left < 2
        || sourceRect->bottom - sourceRect->top < 2)
        Failure(paramErr, 0);
    // The sample type picks the value that inversion subtracts from, so 16-bit data is inverted
    // within 16 bits even if the camera delivers fewer.
    const ChannelMap map = { { FixedGain(redGain), FixedGain(greenGain), FixedGain(blueGain) }, invert != 0,
        sizeof(Sample) == 1 ? 255u : 65535u, shift };
    Demosaic(source, sourceRect, destRect, destGW, bayerPattern, map);
}

} // namespace

// Both branches end in the same Convert call with the pattern passed on; the two functions differ
// in the patterns they assert.
void BayerToGWorld8bit(const Rect* unused, const std::uint8_t* source, const Rect* sourceRect, const Rect* destRect,
    CGWorld& destGW, short bayerPattern, double redGain, double greenGain, double blueGain, unsigned char invert)
{
    QX_ASSERT(bayerPattern >= kBayerRGGB && bayerPattern <= kBayerBGGR);
    if (bayerPattern == kBayerRGGB || bayerPattern == kBayerBGGR)
        BayerToGWorld8bitRight(
            unused, source, sourceRect, destRect, destGW, bayerPattern, redGain, greenGain, blueGain, invert);
    else
        BayerToGWorld8bitLeft(
            unused, source, sourceRect, destRect, destGW, bayerPattern, redGain, greenGain, blueGain, invert);
}

void BayerToGWorld8bitRight(const Rect*, const std::uint8_t* source, const Rect* sourceRect, const Rect* destRect,
    CGWorld& destGW, short bayerPattern, double redGain, double greenGain, double blueGain, unsigned char invert)
{
    QX_ASSERT(bayerPattern == kBayerRGGB || bayerPattern == kBayerBGGR);
    // Byte samples already have the output's range, so the shift is 0.
    Convert(source, sourceRect, destRect, destGW, bayerPattern, redGain, greenGain, blueGain, 0, invert);
}

void BayerToGWorld8bitLeft(const Rect*, const std::uint8_t* source, const Rect* sourceRect, const Rect* destRect,
    CGWorld& destGW, short bayerPattern, double redGain, double greenGain, double blueGain, unsigned char invert)
{
    QX_ASSERT(bayerPattern == kBayerGRBG || bayerPattern == kBayerGBRG);
    Convert(source, sourceRect, destRect, destGW, bayerPattern, redGain, greenGain, blueGain, 0, invert);
}

// The shift brings samples down to the output's 8 bits: for 12-bit data a shift of 4 takes 4095 to
// 255. Results still above 255 after the gain are held there.
void BayerToGWorld16bit(const Rect* unused, const std::uint16_t* source, const Rect* sourceRect, const Rect* destRect,
    CGWorld& destGW, short bayerPattern, double redGain, double greenGain, double blueGain, signed char shift,
    unsigned char invert)
{
    QX_ASSERT(bayerPattern >= kBayerRGGB && bayerPattern <= kBayerBGGR);
    if (bayerPattern == kBayerRGGB || bayerPattern == kBayerBGGR)
        BayerToGWorld16bitRight(
            unused, source, sourceRect, destRect, destGW, bayerPattern, redGain, greenGain, blueGain, shift, invert);
    else
        BayerToGWorld16bitLeft(
            unused, source, sourceRect, destRect, destGW, bayerPattern, redGain, greenGain, blueGain, shift, invert);
}

void BayerToGWorld16bitRight(const Rect*, const std::uint16_t* source, const Rect* sourceRect, const Rect* destRect,
    CGWorld& destGW, short bayerPattern, double redGain, double greenGain, double blueGain, signed char shift,
    unsigned char invert)
{
    QX_ASSERT(bayerPattern == kBayerRGGB || bayerPattern == kBayerBGGR);
    Convert(source, sourceRect, destRect, destGW, bayerPattern, redGain, greenGain, blueGain, shift, invert);
}

void BayerToGWorld16bitLeft(const Rect*, const std::uint16_t* source, const Rect* sourceRect, const Rect* destRect,
    CGWorld& destGW, short bayerPattern, double redGain, double greenGain, double blueGain, signed char shift,
    unsigned char invert)
{
    QX_ASSERT(bayerPattern == kBayerGRBG || bayerPattern == kBayerGBRG);
    Convert(source, sourceRect, destRect, destGW, bayerPattern, redGain, greenGain, blueGain, shift, invert);
}
