#include "image/MagicWand.h"

#include "foundation/CRect.h"
#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "image/CGWorld.h"
#include "image/CLayer.h"
#include "image/CLayerLocker.h"
#include "image/CWandFill.h"
#include "toolbox/events/Events.h"
#include "toolbox/quickdraw/OwnedRegion.h"
#include "toolbox/quickdraw/Regions.h"
#include "toolbox/storage/MacMemory.h"

CLayer* gCurTopLayer = nullptr;

namespace {

WandMatchRecord gWandMatch = { { 0, 0, 0 }, 0 };

constexpr RGBColor kWhite = { 0xFFFF, 0xFFFF, 0xFFFF };

// A cleared 1-bit bit map of the size of a rectangle at the origin, rows padded to whole 16-bit words.
class OneBitMask {
public:
    explicit OneBitMask(const Rect* area)
    {
        short width = short(area->right - area->left);
        short height = short(area->bottom - area->top);
        map.rowBytes = short(((width + 15) / 16) * 2);
        map.bounds = CRect(width, height);
        map.baseAddr = NewPtrClear(Size(map.rowBytes) * Size(height > 0 ? height : 0) + 2);
    }
    ~OneBitMask() { DisposePtr(map.baseAddr); }
    OneBitMask(const OneBitMask&) = delete;
    OneBitMask& operator=(const OneBitMask&) = delete;

    bool IsValid() const { return map.baseAddr != nullptr; }
    const BitMap* Bits() const { return &map; }

private:
    BitMap map = {};
};

// Makes a layer the one whose type the colour test reads, for the length of a fill: a layer deleted later is
// never left behind in the module's pointer.
class CurrentLayerScope {
public:
    explicit CurrentLayerScope(CLayer* layer) { gCurTopLayer = layer; }
    ~CurrentLayerScope() { gCurTopLayer = nullptr; }
    CurrentLayerScope(const CurrentLayerScope&) = delete;
    CurrentLayerScope& operator=(const CurrentLayerScope&) = delete;
};

// Installs the reference colour and tolerance for the length of a scope.
class WandMatchScope {
public:
    WandMatchScope(const RGBColor& reference, long tolerance)
    {
        gWandMatch.reference = reference;
        gWandMatch.data = SInt32(tolerance);
    }
    ~WandMatchScope() { gWandMatch = { { 0, 0, 0 }, 0 }; }
    WandMatchScope(const WandMatchScope&) = delete;
    WandMatchScope& operator=(const WandMatchScope&) = delete;
};

// Runs the fill of a 1-bit layer on a 1-bit copy of its image, matching exactly equal colours.
RgnHandle FillFromOneBitCopy(const CGWorld* image, const Rect* area, Point seed)
{
    OneBitMask copy(area);
    if (!copy.IsValid())
        Failure(memFullErr, 0);
    image->CopyOut(copy.Bits(), area, area, srcCopy, nullptr);
    return CWandFill(copy.Bits(), seed, 0, kImageLayer).Region(*area);
}

} // namespace

WandMatchRecord& GetWandMatchRecord()
{
    return gWandMatch;
}

bool WandComponentMatches(unsigned short component, unsigned short reference, unsigned short tolerance)
{
    long c = component;
    return long(reference) - long(tolerance) <= c && c <= long(reference) + long(tolerance);
}

bool WandChannelsMatch(bool red, bool green, bool blue, short layerType)
{
    switch (layerType) {
    case 4:
        return red;
    case 5:
        return green;
    case 6:
        return blue;
    case 7:
        return green || blue;
    case 8:
        return red || blue;
    case 9:
        return green || red;
    default:
        return red && green && blue;
    }
}

bool WandColourMatches(const RGBColor& colour, const RGBColor& reference, unsigned short tolerance, short layerType)
{
    return WandChannelsMatch(WandComponentMatches(colour.red, reference.red, tolerance),
        WandComponentMatches(colour.green, reference.green, tolerance),
        WandComponentMatches(colour.blue, reference.blue, tolerance), layerType);
}

Boolean WandSearchProc(RGBColor* colour, long* position)
{
    short type = gCurTopLayer ? gCurTopLayer->GetLayerType() : short(kImageLayer);
    bool matches = WandColourMatches(*colour, gWandMatch.reference, UInt16(gWandMatch.data & 0xFFFF), type);
    *position = matches ? 0 : 1;
    return true;
}

Boolean WandSearch1BitProc(RGBColor* colour, long* position)
{
    const RGBColor& reference = gWandMatch.reference;
    bool equal = colour->red == reference.red && colour->green == reference.green && colour->blue == reference.blue;
    *position = equal ? 0 : 1;
    return true;
}

RgnHandle WandFillRegion(CLayer* layer, const Rect* frame, Point seed, long tolerance)
{
    CRect area(short(frame->right - frame->left), short(frame->bottom - frame->top));
    RgnHandle region = nullptr;
    {
        CLayerLocker locker(layer, false);
        const CGWorld* srcGW = layer->GetImage();
        QX_ASSERT(srcGW);
        if (!area.Contains(seed))
            Failure(rgnTooBigErr, 0);
        if (srcGW->GetDepth() == 1) {
            region = FillFromOneBitCopy(srcGW, &area, seed);
        } else {
            const BitMap* bits = GetPortBitMapForCopyBits(srcGW->GetGWorldPort());
            region = CWandFill(bits, seed, UInt16(tolerance & 0xFFFF), layer->GetLayerType()).Region(area);
        }
    }
    if (EmptyRgn(region)) {
        DisposeRgn(region);
        Failure(rgnTooBigErr, 0);
    }
    return region;
}

bool ShrinkRegionAroundObject(CLayer* layer, const Rect* frame, RgnHandle region, Point start, long tolerance)
{
    toolbox::OwnedRegion copy;
    if (!copy)
        return false;
    CopyRgn(region, copy.get());
    CurrentLayerScope current(layer);
    Rect bounds;
    GetRegionBounds(copy.get(), &bounds);
    OffsetRgn(copy.get(), short(-bounds.left), short(-bounds.top));
    CRect maskArea(short(bounds.right - bounds.left), short(bounds.bottom - bounds.top));
    OneBitMask mask(&maskArea);
    bool changed = false;
    if (mask.IsValid() && !EmptyRgn(copy.get()) && layer->PrepareToDrawToImage()) {
        RGBColor reference = kWhite;
        if (CRect(frame).Contains(start))
            GetCPixel(start.h, start.v, &reference);
        else
            SysBeep(1);
        {
            WandMatchScope match(reference, tolerance);
            AddSearch(WandSearchProc);
            const BitMap* source = GetPortBitMapForCopyBits(layer->GetImage()->GetGWorldPort());
            CopyBits(source, mask.Bits(), &bounds, &maskArea, srcCopy, copy.get());
            DelSearch(WandSearchProc);
        }
        layer->FinishDrawing();
        toolbox::OwnedRegion result;
        if (result && BitMapToRegion(result.get(), mask.Bits()) == noErr) {
            OffsetRgn(result.get(), bounds.left, bounds.top);
            CopyRgn(result.get(), region);
            changed = QDError() == noErr;
        }
    }
    return changed;
}
