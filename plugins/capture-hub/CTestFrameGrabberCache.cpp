#include "CTestFrameGrabberCache.h"

#include "foundation/CRegion.h"
#include "foundation/ScopeGuard.h"
#include "image/CDeepGrayGWorld.h"
#include "image/CGWLocker.h"
#include "image/CGWorld.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/storage/MacMemory.h"

#include <algorithm>
#include <cstring>
#include <span>

// How the deep values follow a display row (GWorldToDeepBuffer's rule): a deep value that its display pixel no
// longer shows becomes the largest value shown as the pixel, or as the next darker display value that has one.
struct CTestFrameGrabberCache::DeepCarry {
    const UInt8* lut = nullptr;
    UInt16 mask = 0;
    UInt16 inverse[256] = {};

    void Pixels(const UInt8* shown, UInt16* deep, long from, long to) const
    {
        for (long column = from; column < to; ++column) {
            if (shown[column] != lut[deep[column] & mask])
                deep[column] = inverse[shown[column]];
        }
    }
};

namespace {

std::vector<ColorSpec> ColoursOf(const CGWorld& image)
{
    CTabHandle table = image.GetColours();
    if (image.GetDepth() > 8 || !table || !*table)
        return {};
    return std::vector<ColorSpec>((**table).ctTable, (**table).ctTable + (**table).ctSize + 1);
}

bool SameColours(const std::vector<ColorSpec>& a, const std::vector<ColorSpec>& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](const ColorSpec& x, const ColorSpec& y) {
        return x.rgb.red == y.rgb.red && x.rgb.green == y.rgb.green && x.rgb.blue == y.rgb.blue;
    });
}

// A new image of the target's size, depth and colours; the target's own table is left as it is.
std::unique_ptr<CGWorld> ImageLike(const CGWorld& image, const Rect& bounds)
{
    Handle colours = image.GetDepth() <= 8 ? Handle(image.GetColours()) : nullptr;
    if (colours && HandToHand(&colours) != noErr)
        colours = nullptr;
    ScopeGuard dispose([&colours] {
        if (colours)
            DisposeHandle(colours);
    });
    return std::make_unique<CGWorld>(&bounds, image.GetDepth(), CTabHandle(colours), 0);
}

void InvertLUT(const UInt8* lut, long size, UInt16* inverse)
{
    long largest[256];
    std::fill(std::begin(largest), std::end(largest), -1L);
    for (long value = 0; value < size; ++value)
        largest[lut[value]] = value;
    for (long d = 255; d >= 0; --d)
        inverse[d] = largest[d] >= 0 ? UInt16(largest[d]) : d == 255 ? 0 : inverse[d + 1];
}

// A block of kBlock pixels whose display pixels are all one value and whose deep values are all one value is worked
// out once, compared a vector at a time; a frame of the test grabber is mostly such blocks.
constexpr long kBlock = 32;

// One row: the display row first copied from source unless source is the display row itself.
template <typename Carry>
__attribute__((target_clones("avx2", "default"))) void CarryRow(
    const Carry& carry, const UInt8* source, UInt8* shown, UInt16* deep, long width)
{
    typedef UInt8 ShownBlock __attribute__((vector_size(kBlock)));
    typedef UInt16 DeepHalf __attribute__((vector_size(kBlock)));
    long column = 0;
    for (; column + kBlock <= width; column += kBlock) {
        ShownBlock s;
        DeepHalf low, high;
        std::memcpy(&s, source + column, sizeof s);
        if (source != shown)
            std::memcpy(shown + column, &s, sizeof s);
        std::memcpy(&low, deep + column, sizeof low);
        std::memcpy(&high, deep + column + kBlock / 2, sizeof high);
        const UInt8 one = source[column];
        const UInt16 old = deep[column];
        const ShownBlock otherShown = s ^ one;
        const DeepHalf otherDeep = (low ^ old) | (high ^ old);
        UInt64 words[2 * kBlock / 8];
        std::memcpy(words, &otherShown, sizeof otherShown);
        std::memcpy(words + kBlock / 8, &otherDeep, sizeof otherDeep);
        UInt64 differ = 0;
        for (UInt64 word : words)
            differ |= word;
        if (differ != 0)
            carry.Pixels(shown, deep, column, column + kBlock);
        else if (one != carry.lut[old & carry.mask])
            std::fill_n(deep + column, kBlock, carry.inverse[one]);
    }
    if (source != shown)
        std::memcpy(shown + column, source + column, size_t(width - column));
    carry.Pixels(shown, deep, column, width);
}

// Whether drawing in the current port reaches every pixel of bounds.
bool DrawsEverywhere(const Rect& bounds)
{
    CGrafPtr port;
    GDHandle device;
    GetGWorld(&port, &device);
    CRegion clip;
    CRegion visible;
    GetPortClipRegion(port, clip);
    GetPortVisibleRegion(port, visible);
    const CRegion whole(bounds);
    return EqualRgn(clip & visible & whole, whole);
}

} // namespace

CTestFrameGrabberCache::CTestFrameGrabberCache() = default;

CTestFrameGrabberCache::~CTestFrameGrabberCache() = default;

void CTestFrameGrabberCache::MakeFrame(
    CGWorld& image, const Figure& figure, UInt16 level, const std::function<void()>& draw)
{
    Rect bounds;
    image.GetSize(&bounds);
    UpdateFigure(bounds, figure, draw);
    UpdateWeighed(image, bounds, level);
    CopyInto(image, bounds, level);
}

void CTestFrameGrabberCache::UpdateFigure(const Rect& bounds, const Figure& figure, const std::function<void()>& draw)
{
    Rect kept = {};
    if (figureImage)
        figureImage->GetSize(&kept);
    const bool sameSize = figureImage && EqualRect(&kept, &bounds);
    if (sameSize && EqualRect(&drawn.square, &figure.square) && drawn.counter == figure.counter
        && drawn.blink == figure.blink)
        return;
    if (!sameSize) {
        figureImage.reset();
        figureImage = std::make_unique<CGWorld>(&bounds, 32, nullptr, 0);
    }
    ++figureVersion; // before drawing: a drawing that fails halfway is never taken for a finished one
    drawn = Figure { { 0, 0, 0, 0 }, -1, -1 };
    {
        CGWLocker drawing(*figureImage, true);
        EraseRect(&bounds);
        draw();
        ForeColor(blackColor);
    }
    drawn = figure;
}

bool CTestFrameGrabberCache::WeighedFits(CGWorld& image, const Rect& bounds) const
{
    if (!weighed || weighed->GetDepth() != image.GetDepth())
        return false;
    Rect kept;
    weighed->GetSize(&kept);
    return EqualRect(&kept, &bounds) && SameColours(weighedColours, ColoursOf(image));
}

void CTestFrameGrabberCache::UpdateWeighed(CGWorld& image, const Rect& bounds, UInt16 level)
{
    if (!WeighedFits(image, bounds)) {
        weighedValid = false;
        weighed.reset();
        weighed = ImageLike(image, bounds);
        weighedColours = ColoursOf(image);
    }
    if (weighedValid && weighedVersion == figureVersion && weighedLevel == level)
        return;
    weighedValid = false;
    {
        CGWLocker drawing(*weighed, true);
        BackColor(blackColor);
        EraseRect(&bounds);
        BackColor(whiteColor);
        const RGBColor weight = { level, level, level };
        OpColor(&weight);
        CGWLocker source(*figureImage, false);
        weighed->CopyIn(figureImage.get(), &bounds, &bounds, blend, nullptr);
    }
    weighedVersion = figureVersion;
    weighedLevel = level;
    weighedValid = true;
}

// A plain copy of the weighed frame's own pixels (black on white, so that nothing colours them on the way). The
// target's port is left with the back and op colours that weighing the frame in place leaves.
void CTestFrameGrabberCache::CopyInto(CGWorld& image, const Rect& bounds, UInt16 level)
{
    CGWLocker target(image, true);
    RGBColor fore;
    GetForeColor(&fore);
    ScopeGuard restoreFore([&fore] { RGBForeColor(&fore); });
    ForeColor(blackColor);
    BackColor(whiteColor);
    const RGBColor weight = { level, level, level };
    OpColor(&weight);
    CGWLocker source(*weighed, false);
    auto* deep = dynamic_cast<CDeepGrayGWorld*>(&image);
    DeepCarry carry;
    // The copy and the deep values in one pass over the rows when the copy reaches every pixel.
    const bool together = deep && PrepareCarry(*deep, carry) && DrawsEverywhere(bounds);
    if (!together)
        image.CGWorld::CopyIn(weighed.get(), &bounds, &bounds, srcCopy, nullptr);
    if (deep && carry.lut)
        CarryRows(image, *deep, carry, bounds, together);
    if (together)
        image.SetStatus(dirtyNotCached);
}

// What GWorldToDeepBuffer needs: false when the image has no deep values or no look-up table to follow.
bool CTestFrameGrabberCache::PrepareCarry(CDeepGrayGWorld& image, DeepCarry& carry)
{
    Handle values = image.GetPixels();
    std::span<const UInt8> entries = image.GetDeepLUT();
    const long lutSize = image.GetLUTSize();
    if (!values || !*values || long(entries.size()) <= long(image.GetMaxValue())
        || GetHandleSize(values) < image.GetDeepBufSize())
        return false;
    const UInt8* lut = entries.data();
    if (long(invertedLUT.size()) != lutSize || std::memcmp(invertedLUT.data(), lut, invertedLUT.size()) != 0) {
        invertedLUT.clear();
        InvertLUT(lut, lutSize, inverse);
        invertedLUT.assign(lut, lut + lutSize);
    }
    std::copy(std::begin(inverse), std::end(inverse), carry.inverse);
    carry.mask = image.GetMaxValue();
    carry.lut = lut;
    return true;
}

// The deep values follow the display, each row copied from the weighed frame first when copy is set.
void CTestFrameGrabberCache::CarryRows(
    CGWorld& image, CDeepGrayGWorld& deep, const DeepCarry& carry, const Rect& bounds, bool copy)
{
    auto* shown = reinterpret_cast<UInt8*>(image.GetBaseAddress());
    const long rowBytes = image.GetRowBytes();
    const auto* from = copy ? reinterpret_cast<const UInt8*>(weighed->GetBaseAddress()) : shown;
    const long fromRowBytes = copy ? weighed->GetRowBytes() : rowBytes;
    auto* values = reinterpret_cast<UInt16*>(*deep.GetPixels());
    const long deepRow = deep.GetDeepRowBytes() / 2;
    for (long row = 0; row < bounds.bottom - bounds.top; ++row) {
        CarryRow(carry, from + row * fromRowBytes, shown + row * rowBytes, values + row * deepRow,
            bounds.right - bounds.left);
    }
}
