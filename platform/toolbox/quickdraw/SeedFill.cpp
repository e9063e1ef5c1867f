#include "toolbox/quickdraw/QuickDraw.h"

#include "toolbox/quickdraw/BitFlood.h"
#include "toolbox/quickdraw/Icons.h"
#include "toolbox/quickdraw/PixelAccess.h"

#include <unordered_map>
#include <vector>

// Seed fills: the pixels reached from a seed through horizontal and vertical neighbours.

namespace {

// Marks in reached (width x height) the pixels where belongs(x, y) holds that are connected to the
// seed, row run by row run, with a stack of runs to look above and below.
template <typename Belongs>
void Flood(int width, int height, int seedX, int seedY, Belongs belongs, std::vector<UInt8>& reached)
{
    reached.assign(size_t(width) * size_t(height), 0);
    auto at = [&](int x, int y) -> UInt8& { return reached[size_t(y) * size_t(width) + size_t(x)]; };
    if (!belongs(seedX, seedY))
        return;
    std::vector<std::pair<int, int>> stack { { seedX, seedY } };
    while (!stack.empty()) {
        auto [x, y] = stack.back();
        stack.pop_back();
        if (at(x, y) || !belongs(x, y))
            continue;
        int left = x;
        while (left > 0 && !at(left - 1, y) && belongs(left - 1, y))
            --left;
        int right = x;
        while (right + 1 < width && !at(right + 1, y) && belongs(right + 1, y))
            ++right;
        for (int i = left; i <= right; ++i)
            at(i, y) = 1;
        for (int ny : { y - 1, y + 1 }) {
            if (ny < 0 || ny >= height)
                continue;
            bool inRun = false;
            for (int i = left; i <= right; ++i) {
                bool open = !at(i, ny) && belongs(i, ny);
                if (open && !inRun)
                    stack.emplace_back(i, ny);
                inRun = open;
            }
        }
    }
}

bool Bit(const UInt8* row, int x)
{
    return (row[x >> 3] >> (7 - (x & 7))) & 1;
}

// Whether two one-bit images of height rows of words 16-bit words can hold that many rows; paramErr when not.
bool ValidBitImages(const void* srcPtr, void* dstPtr, short srcRow, short dstRow, short height, short words)
{
    bool valid = srcPtr && dstPtr && height > 0 && words > 0 && srcRow >= words * 2 && dstRow >= words * 2;
    if (!valid)
        toolbox::SetQDError(paramErr);
    return valid;
}

// Writes a one-bit image of height rows of words 16-bit words, rows dstRow bytes apart: the pixels where
// isSet(x, y) holds are set, the others cleared.
template <typename IsSet> void StoreBits(UInt8* dst, short dstRow, int height, int words, IsSet isSet)
{
    for (int y = 0; y < height; ++y) {
        UInt8* row = dst + long(y) * dstRow;
        for (int i = 0; i < words * 2; ++i)
            row[i] = 0;
        for (int x = 0; x < words * 16; ++x) {
            if (isSet(x, y))
                row[x >> 3] = UInt8(row[x >> 3] | (0x80 >> (x & 7)));
        }
    }
}

// Whether a pixel value belongs to a colour fill: asked of the match procedure once per value.
class ColorMatch {
public:
    ColorMatch(const toolbox::PixelAccess& src, UInt32 seedValue, ColorSearchUPP proc)
        : mSrc(src)
        , mSeed(seedValue)
        , mProc(proc)
    {
    }
    bool operator()(UInt32 value)
    {
        if (!mProc)
            return value == mSeed;
        auto found = mCache.find(value);
        if (found != mCache.end())
            return found->second;
        RGBColor color = mSrc.ColorOf(value);
        long position = 1;
        bool belongs = mProc(&color, &position) ? position == 0 : value == mSeed;
        mCache.emplace(value, belongs);
        return belongs;
    }

private:
    const toolbox::PixelAccess& mSrc;
    UInt32 mSeed;
    ColorSearchUPP mProc;
    std::unordered_map<UInt32, bool> mCache;
};

bool Inside(const Rect& r, int h, int v)
{
    return h >= r.left && h < r.right && v >= r.top && v < r.bottom;
}

bool Holds(const Rect& bounds, int left, int top, int width, int height)
{
    return left >= bounds.left && top >= bounds.top && left + width <= bounds.right && top + height <= bounds.bottom;
}

// The colour seed fill without a match procedure, from 8, 16 or 32 bits a pixel into a byte-aligned part of the
// mask, a word of pixels at a time; false, nothing done, for any other case.
bool FastSeedCFill(const toolbox::PixelAccess& src, const toolbox::PixelAccess& dst, const Rect& srcRect,
    const Rect& dstRect, int seedH, int seedV)
{
    const int width = srcRect.right - srcRect.left;
    const int height = srcRect.bottom - srcRect.top;
    if ((src.Depth() != 8 && src.Depth() != 16 && src.Depth() != 32)
        || !Holds(src.Bounds(), srcRect.left, srcRect.top, width, height)
        || !Holds(dst.Bounds(), dstRect.left, dstRect.top, width, height)
        || (dstRect.left - dst.Bounds().left) % 8 != 0)
        return false;
    toolbox::BitFlood flood(width, height);
    if (Inside(srcRect, seedH, seedV)) {
        flood.MatchValue(src, srcRect.left, srcRect.top, src.Get(seedH, seedV));
        flood.Fill(seedH - srcRect.left, seedV - srcRect.top);
    }
    flood.StoreReached(dst, dstRect.left, dstRect.top);
    return true;
}

} // namespace

void SeedFill(
    const void* srcPtr, void* dstPtr, short srcRow, short dstRow, short height, short words, short seedH, short seedV)
{
    int width = words * 16;
    if (!ValidBitImages(srcPtr, dstPtr, srcRow, dstRow, height, words))
        return;
    auto src = static_cast<const UInt8*>(srcPtr);
    auto dst = static_cast<UInt8*>(dstPtr);
    std::vector<UInt8> reached;
    if (seedH >= 0 && seedH < width && seedV >= 0 && seedV < height) {
        Flood(
            width, height, seedH, seedV, [&](int x, int y) { return !Bit(src + long(y) * srcRow, x); }, reached);
    }
    StoreBits(dst, dstRow, height, words,
        [&](int x, int y) { return !reached.empty() && reached[size_t(y) * size_t(width) + size_t(x)]; });
    toolbox::SetQDError(noErr);
}

void CalcMask(const void* srcPtr, void* dstPtr, short srcRow, short dstRow, short height, short words)
{
    int width = words * 16;
    if (!ValidBitImages(srcPtr, dstPtr, srcRow, dstRow, height, words))
        return;
    auto src = static_cast<const UInt8*>(srcPtr);
    auto dst = static_cast<UInt8*>(dstPtr);
    // Flooded from outside: the image within a clear frame one pixel wide, which reaches every edge pixel.
    std::vector<UInt8> outside;
    Flood(
        width + 2, height + 2, 0, 0,
        [&](int x, int y) {
            bool frame = x == 0 || y == 0 || x == width + 1 || y == height + 1;
            return frame || !Bit(src + long(y - 1) * srcRow, x - 1);
        },
        outside);
    StoreBits(dst, dstRow, height, words,
        [&](int x, int y) { return !outside[size_t(y + 1) * size_t(width + 2) + size_t(x + 1)]; });
    toolbox::SetQDError(noErr);
}

void SeedCFill(const BitMap* srcBits, const BitMap* dstBits, const Rect* srcRect, const Rect* dstRect, short seedH,
    short seedV, ColorSearchUPP matchProc, long matchData)
{
    if (!srcBits || !dstBits || !srcRect || !dstRect) {
        toolbox::SetQDError(paramErr);
        return;
    }
    toolbox::PixelAccess src(srcBits);
    toolbox::PixelAccess dst(dstBits);
    if (!src.IsValid() || !dst.IsValid() || dst.Depth() != 1) {
        toolbox::SetQDError(paramErr);
        return;
    }
    int width = srcRect->right - srcRect->left;
    int height = srcRect->bottom - srcRect->top;
    if (width <= 0 || height <= 0) {
        toolbox::SetQDError(noErr);
        return;
    }
    if (!matchProc && FastSeedCFill(src, dst, *srcRect, *dstRect, seedH, seedV)) {
        toolbox::SetQDError(noErr);
        return;
    }
    const Rect& sb = src.Bounds();
    auto belongsToSource = [&](int x, int y) { return Inside(sb, srcRect->left + x, srcRect->top + y); };
    std::vector<UInt8> reached;
    if (Inside(*srcRect, seedH, seedV) && Inside(sb, seedH, seedV)) {
        GDHandle device = GetGDevice();
        SInt32 savedRefCon = device ? (**device).gdRefCon : 0;
        if (device)
            (**device).gdRefCon = SInt32(matchData);
        ColorMatch match(src, src.Get(seedH, seedV), matchProc);
        Flood(
            width, height, seedH - srcRect->left, seedV - srcRect->top,
            [&](int x, int y) { return belongsToSource(x, y) && match(src.Get(srcRect->left + x, srcRect->top + y)); },
            reached);
        if (device)
            (**device).gdRefCon = savedRefCon;
    }
    const Rect& db = dst.Bounds();
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            int h = dstRect->left + x;
            int v = dstRect->top + y;
            if (Inside(db, h, v))
                dst.Set(h, v, !reached.empty() && reached[size_t(y) * size_t(width) + size_t(x)] ? 1 : 0);
        }
    }
    toolbox::SetQDError(noErr);
}
