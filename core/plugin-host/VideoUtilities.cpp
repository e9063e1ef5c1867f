/*
 * Fits video frames to each other and turns 16-bit camera samples into 8-bit pixels for the
 * screen, next to small helpers for menus, time texts, waits, sliders and panes. The 48-bit copies
 * share one path: the public BGR and RGB entries pass their sample order to CopyRawBits48, which
 * fetches three tables from GetLUTs and looks up each sample in bands of rows. GetLUTs refills the
 * one shared table cache through GenerateLUT when a setting differs from the last call. A copy
 * therefore fetches its tables before its bands start, and the bands only read them.
 */
#include "plugin-host/VideoUtilities.h"

#include "foundation/CBetterString.h"
#include "foundation/CThread.h"
#include "foundation/FailureReporting.h"
#include "foundation/LongCoordinates.h"
#include "image/CDeepGrayGWorld.h"
#include "image/CGWLocker.h"
#include "toolbox/base/ParallelFor.h"
#include "toolbox/base/PixelComponents.h"
#include "toolbox/storage/MacMemory.h"
#include "views/CPane.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <type_traits>

namespace {

// Cuts the larger of two extents down to the smaller one, about its centre.
void CentreExtents(short& nearA, short& farA, short& nearB, short& farB)
{
    // Only the larger extent moves. With 0..640 against 0..1000 the second becomes 180..820: it
    // starts (1000 - 640) / 2 = 180 further in and takes the first one's length. An odd difference
    // leaves the extra unit on the far side.
    const int a = farA - nearA;
    const int b = farB - nearB;
    if (a <= b) {
        nearB = short(nearB + (b - a) / 2);
        farB = short(nearB + a);
    } else {
        nearA = short(nearA + (a - b) / 2);
        farA = short(nearA + b);
    }
}

// A sample times a gain, truncated to 32 bits (and held to their range).
int32_t ScaledSample(long index, double gain)
{
    // The product is range-checked as a double, because converting an out-of-range double to an
    // integer is undefined in C++.
    const double scaled = std::trunc(double(index) * gain);
    // Written as a negated comparison so that a NaN, such as 0 times an infinite gain, lands here
    // too and becomes INT32_MIN.
    if (!(scaled >= double(INT32_MIN)))
        return scaled > 0 ? INT32_MAX : INT32_MIN;
    return scaled > double(INT32_MAX) ? INT32_MAX : int32_t(scaled);
}

// Maps one scaled sample to 0..255: shift, clip against black and white, stretch to 0..65535,
// apply gamma, keep the top eight bits. With shift 0, black 0, white 4000 and gamma 1, a value of
// 1000 gives 1000 * 65535 / 4000 = 16383, and 16383 >> 8 is 63. With gamma 0.5 the same value
// comes out at 127.
unsigned char TableEntry(int32_t v, int shift, int black, int white, double gamma)
{
    // Zero skips the left shift, so that a sample that was dark from the start is not taken for
    // one whose bits were all shifted out.
    if (shift >= 0) {
        if (v != 0) {
            // Every bit shifted out counts as white, also for shifts past the word.
            v = shift >= 32 ? 0 : int32_t(uint32_t(v) << shift);
            if (v == 0)
                return 255;
        }
    } else {
        // C++ leaves shifts by 32 or more undefined for a 32-bit value, so their result is spelled
        // out: -1 for negative values, 0 for the others.
        v = shift <= -32 ? (v < 0 ? -1 : 0) : v >> -shift;
    }
    // Black is tested first, so a value equal to both limits is 0. Past both tests v lies strictly
    // between black and white, which keeps the divisor below above zero even when white <= black.
    if (v <= black)
        return 0;
    if (v >= white)
        return 255;
    // The 64-bit arithmetic is needed: a difference of up to 32 bits times 65535 does not fit an
    // int32_t.
    int64_t t = (int64_t(v) - black) * 65535 / (int64_t(white) - black);
    if (gamma != 1.0)
        t = int64_t(std::trunc(std::pow(double(t) / 65535.0, gamma) * 65535.0));
    t >>= 8;
    return t < 0 ? 0 : t > 255 ? 255 : (unsigned char)(t);
}

// The settings and the tables made from them, which must change together. The zero start is
// consistent too: with all settings 0 each entry computes to 0, so a first call with just those
// settings may take the tables as they are.
struct LUTCache {
    int shift = 0;
    int black = 0;
    int white = 0;
    double gamma = 0;
    double redGain = 0;
    double greenGain = 0;
    double blueGain = 0;
    unsigned char red[kVideoLUTSize] = {};
    unsigned char green[kVideoLUTSize] = {};
    unsigned char blue[kVideoLUTSize] = {};
};

// One instance for the whole program, made at the first call. Its tables take 3 * 65536 bytes,
// which static storage keeps off the stack.
LUTCache& TheLUTCache()
{
    static LUTCache cache;
    return cache;
}

// The fewest pixels of a 48-bit copy worth a thread of their own: a quarter of a million take about a
// millisecond, far more than waking a thread.
constexpr long kBandPixels = 1L << 18;

// A sample position known only when the copy runs.
struct Position {
    // Has the same member name as std::integral_constant, so the generic lambda in CopyRawBits48
    // can read .value from either.
    int value;
};

// The three sample positions of a 48-bit pixel.
struct SampleOrder {
    // Each is an index from 0 to 2 into the three samples of a pixel.
    int red;
    int green;
    int blue;
};

// Does the work of both public copies. Pixels go over one to one, without scaling, from the top
// left corners of the clipped rectangles. The gains stay in the order red, green, blue whatever
// the sample order is.
void CopyRawBits48(unsigned short* buffer, const CRect& bounds, const CRect& source, const CRect& destination,
    CGWorld& image, int shift, const double gains[3], int black, int white, double gamma, SampleOrder order)
{
    QX_ASSERT(image.GetDepth() == 32);
    CGWLocker locker(image, false);
    unsigned char *red, *green, *blue;
    // Must come before the parallel part: this call may rewrite the shared tables, which the bands
    // then read at the same time.
    GetLUTs(shift, gains[0], gains[1], gains[2], black, white, gamma, red, green, blue);

    Rect imageBounds;
    image.GetSize(&imageBounds);
    auto* pixels = reinterpret_cast<unsigned char*>(image.GetBaseAddress());
    const long rowBytes = image.GetRowBytes();
    // Filling comes before the clipping below, so an image that receives no pixel at all still
    // ends up white.
    if (!EqualRect(&destination, &imageBounds))
        std::memset(pixels, 0xFF, size_t(rowBytes) * size_t(imageBounds.bottom - imageBounds.top));

    // Source in buffer coordinates and destination in image coordinates, both cut to what exists.
    const Rect bufferRect = { 0, 0, short(bounds.bottom - bounds.top), short(bounds.right - bounds.left) };
    Rect from = source;
    OffsetRect(&from, short(-bounds.left), short(-bounds.top));
    Rect to = destination;
    Rect image0 = imageBounds;
    OffsetRect(&to, short(-imageBounds.left), short(-imageBounds.top));
    OffsetRect(&image0, short(-imageBounds.left), short(-imageBounds.top));
    if (!SectRect(&from, &bufferRect, &from) || !SectRect(&to, &image0, &to))
        return;
    // The two rectangles were cut separately and can differ in size; the smaller count per axis
    // keeps the loops inside both.
    const long rows = std::min(from.bottom - from.top, to.bottom - to.top);
    const long columns = std::min(from.right - from.left, to.right - to.left);
    const long bufferWidth = bufferRect.right;

    // Three table lookups a pixel keep one processor busy well below the memory's speed: a large frame is shared
    // among threads in bands of rows.
    const long bandRows = std::max(1L, kBandPixels / std::max(columns, 1L));
    const auto convert = [&](auto redAt, auto greenAt, auto blueAt) {
        toolbox::ParallelFor(rows, bandRows, [&](long begin, long end) {
            for (long row = begin; row < end; ++row) {
                // Steps by the full buffer width, not by the copied columns, since a cropped
                // source still skips whole buffer rows. The factor 3 counts samples, not bytes.
                const unsigned short* in = buffer + ((from.top + row) * bufferWidth + from.left) * 3;
                auto* out = reinterpret_cast<uint32_t*>(pixels + (to.top + row) * rowBytes) + to.left;
                for (long column = 0; column < columns; ++column, in += 3) {
                    toolbox::StorePixel32(out + column,
                        toolbox::Pixel32(red[in[redAt.value]], green[in[greenAt.value]], blue[in[blueAt.value]]));
                }
            }
        });
    };
    // The sample positions as constants, so that each pixel is three loads at fixed offsets.
    if (order.red == 2 && order.green == 1 && order.blue == 0)
        convert(std::integral_constant<int, 2>(), std::integral_constant<int, 1>(), std::integral_constant<int, 0>());
    else if (order.red == 0 && order.green == 1 && order.blue == 2)
        convert(std::integral_constant<int, 0>(), std::integral_constant<int, 1>(), std::integral_constant<int, 2>());
    else
        convert(Position { order.red }, Position { order.green }, Position { order.blue });
}

} // namespace

// The axes are handled apart, so each rectangle may lose something. 640 by 480 against 512 by 512
// ends as 512 by 480 for both: the first loses 64 columns at each side, the second 16 rows at top
// and bottom.
void CentreVideoRects(Rect* a, Rect* b)
{
    CentreExtents(a->left, a->right, b->left, b->right);
    CentreExtents(a->top, a->bottom, b->top, b->bottom);
}

bool RectInRect(const Rect* a, const Rect* b)
{
    return a->top >= b->top && a->bottom <= b->bottom && a->left >= b->left && a->right <= b->right;
}

void EnableMenuFromFlags(MenuRef menu, unsigned long flags)
{
    if (!menu)
        return;
    const UInt16 count = CountMenuItems(menu);
    for (UInt16 item = 1; item <= count; ++item) {
        // The modulo makes the mask repeat every 32 items: flags of 5 enable items 1 and 3, and
        // also 33 and 35.
        if ((flags >> ((item - 1) % 32)) & 1)
            EnableMenuItem(menu, item);
        else
            DisableMenuItem(menu, item);
    }
}

void ShiftBits(CDeepGrayGWorld* image, long n)
{
    if (!image || n == 0)
        return;
    CGWLocker locker(image, false);
    Handle pixels = image->GetPixels();
    if (!pixels)
        return;
    const short bits = image->GetBitsDepth();
    // The ceiling for left shifts: 4095 for 12 bits, so a sample of 3000 shifted by 1 stops there
    // instead of reaching 6000. Depths outside 9 to 16 are treated as 16 bits.
    const uint32_t maximum = (1u << (bits >= 9 && bits <= 16 ? bits : 16)) - 1;
    auto* samples = reinterpret_cast<uint16_t*>(*pixels);
    const long count = GetHandleSize(pixels) / 2;
    // Shifts of 16 or more are answered without shifting: to the left any sample but 0 becomes the
    // maximum, to the right all become 0. Below 16 the 32-bit intermediate cannot overflow.
    for (long i = 0; i < count; ++i) {
        if (n > 0)
            samples[i] = uint16_t(n >= 16 ? (samples[i] ? maximum : 0) : std::min(uint32_t(samples[i]) << n, maximum));
        else
            samples[i] = uint16_t(-n >= 16 ? 0 : samples[i] >> -n);
    }
    // Comes after the loop so that it works from the shifted samples.
    image->DeepBufferToGWorld();
}

// Picks one of three forms by size: 999 gives "999 ms", 59999 gives "59.999 s", and 3723456 splits
// into 1 h, 2 min and 3.456 s. The wholeSeconds flag matters only from one minute up, and it
// truncates, so 59.999 shows as 59 and never as 60.
void MakeMilliSecText(unsigned long milliseconds, CBetterString& text, unsigned char wholeSeconds)
{
    char buffer[64];
    if (milliseconds <= 999) {
        std::snprintf(buffer, sizeof buffer, "%lu ms", milliseconds);
    } else if (milliseconds < 60000) {
        std::snprintf(buffer, sizeof buffer, "%g s", double(milliseconds) / 1000.0);
    } else {
        const unsigned long hours = milliseconds / 3600000;
        const unsigned long minutes = (milliseconds % 3600000) / 60000;
        const double seconds = double(milliseconds % 60000) / 1000.0;
        char secondsText[32];
        if (wholeSeconds)
            std::snprintf(secondsText, sizeof secondsText, "%d", int(seconds));
        else
            std::snprintf(secondsText, sizeof secondsText, "%g", seconds);
        // The leading zeros are put in by hand, because the seconds arrive as text that may have a
        // fraction.
        std::snprintf(buffer, sizeof buffer, "%s%lu:%s%lu:%s%s", hours < 10 ? "0" : "", hours, minutes < 10 ? "0" : "",
            minutes, seconds < 10 ? "0" : "", secondsText);
    }
    text = buffer;
}

void DelayMS(unsigned long milliseconds)
{
    timespec wait = { time_t(milliseconds / 1000), long(milliseconds % 1000) * 1000000 };
    // An interrupted nanosleep stores the time left in its second argument; passing the same
    // struct makes the next round wait only for the rest.
    while (nanosleep(&wait, &wait) != 0) { }
}

void SleepMS(long milliseconds)
{
    CThread::SleepMS((unsigned long)(milliseconds));
}

long AlignRectSize(Rect* rect, long n)
{
    // The top left corner stays and the remainder comes off the far edges: a width of 645 with n =
    // 8 becomes 640, and the answer is 80.
    rect->right = short(rect->right - (rect->right - rect->left) % n);
    rect->bottom = short(rect->bottom - (rect->bottom - rect->top) % n);
    return (rect->right - rect->left) / n;
}

double LogToLin(double value, double minimum, double maximum)
{
    const double range = maximum - minimum;
    // Each side of zero has its own curve, scaled by its own limit. For a negative value the
    // product with the negative minimum is positive, so the root exists: in -100..100, -25 gives
    // -50.
    if (minimum < 0 && maximum > 0)
        return value >= 0 ? std::sqrt(value * maximum) : -std::sqrt(value * minimum);
    if (minimum >= 0)
        return minimum + std::sqrt((value - minimum) * range);
    return maximum - std::sqrt((maximum - value) * range);
}

// The ends of the range map to themselves. In 0..100 position 50 gives 2500 / 100 = 25, and
// LogToLin(25) leads back to 50. A range wholly below zero is measured from its maximum, so the
// fine steps are again at the end nearest zero.
double LinToLog(double x, double minimum, double maximum)
{
    const double range = maximum - minimum;
    if (minimum < 0 && maximum > 0)
        return x >= 0 ? x * x / maximum : x * x / minimum;
    if (minimum >= 0)
        return minimum + (x - minimum) * (x - minimum) / range;
    return maximum - (maximum - x) * (maximum - x) / range;
}

// The index is the raw 16-bit sample. The gain comes before the shift, so its fraction is cut off
// first: sample 3 at gain 1.5 is 4, and shifted left by 1 it is 8, not 9.
void GenerateLUT(int shift, double gain, int black, int white, double gamma, unsigned char* table)
{
    for (long index = 0; index < kVideoLUTSize; ++index)
        table[index] = TableEntry(ScaledSample(index, gain), shift, black, white, gamma);
}

void GetLUTs(int shift, double redGain, double greenGain, double blueGain, int black, int white, double gamma,
    unsigned char*& red, unsigned char*& green, unsigned char*& blue)
{
    LUTCache& cache = TheLUTCache();
    // Done before the comparison, so that calls whose white lies at different depths below the
    // same black share one set of tables.
    if (white < black)
        white = black;
    const bool same = shift == cache.shift && black == cache.black && white == cache.white && gamma == cache.gamma
        && redGain == cache.redGain && greenGain == cache.greenGain && blueGain == cache.blueGain;
    // One changed setting refills all three tables in place. Pointers from an earlier call stay
    // the same but then show the new contents.
    if (!same) {
        cache.shift = shift;
        cache.black = black;
        cache.white = white;
        cache.gamma = gamma;
        cache.redGain = redGain;
        cache.greenGain = greenGain;
        cache.blueGain = blueGain;
        GenerateLUT(shift, redGain, black, white, gamma, cache.red);
        GenerateLUT(shift, greenGain, black, white, gamma, cache.green);
        GenerateLUT(shift, blueGain, black, white, gamma, cache.blue);
    }
    red = cache.red;
    green = cache.green;
    blue = cache.blue;
}

void CopyRawBits48BitBGR(unsigned short* buffer, const CRect& bounds, const CRect& source, const CRect& destination,
    CGWorld& image, int shift, double redGain, double greenGain, double blueGain, int black, int white, double gamma)
{
    const double gains[3] = { redGain, greenGain, blueGain };
    // Red is the third sample of each pixel and blue the first.
    CopyRawBits48(buffer, bounds, source, destination, image, shift, gains, black, white, gamma, { 2, 1, 0 });
}

void CopyRawBits48BitRGB(unsigned short* buffer, const CRect& bounds, const CRect& source, const CRect& destination,
    CGWorld& image, int shift, double redGain, double greenGain, double blueGain, int black, int white, double gamma)
{
    const double gains[3] = { redGain, greenGain, blueGain };
    CopyRawBits48(buffer, bounds, source, destination, image, shift, gains, black, white, gamma, { 0, 1, 2 });
}

void FitPaneToSubviews(CPane* pane)
{
    if (!pane || pane->CountSubviews() == 0)
        return;
    // Starting from an empty rectangle at 0, 0 is what brings the origin into the union.
    Rect all = { 0, 0, 0, 0 };
    for (long n = 1; n <= pane->CountSubviews(); ++n) {
        // A pane's frame starts at its own origin: its place in the pane is its frame in the pane's coordinates.
        auto* subview = dynamic_cast<CPane*>(pane->GetNthSubview(n));
        if (!subview)
            continue;
        LongRect frame;
        subview->GetFrame(&frame);
        subview->FrameToEnclR(&frame);
        all.top = short(std::min<long>(all.top, frame.top));
        all.left = short(std::min<long>(all.left, frame.left));
        all.bottom = short(std::max<long>(all.bottom, frame.bottom));
        all.right = short(std::max<long>(all.right, frame.right));
    }
    LongRect own;
    pane->GetFrame(&own);
    const long growWidth = (all.right - all.left) - (own.right - own.left);
    const long growHeight = (all.bottom - all.top) - (own.bottom - own.top);
    if (growWidth <= 0 && growHeight <= 0)
        return;
    // Holds changes of the edges, not a position. An axis that is already large enough gets 0:
    // with 50 missing in width and 20 to spare in height, only the right edge moves, by 50.
    const Rect delta = { 0, 0, short(std::max(growHeight, 0L)), short(std::max(growWidth, 0L)) };
    pane->ChangeSize(&delta, true);
}
