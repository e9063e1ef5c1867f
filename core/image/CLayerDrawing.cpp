// The layer operations that move pixels between layers, ports and frames.

#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "foundation/GraphicsUtilities.h"
#include "image/CDeepGrayGWorld.h"
#include "image/CGWLocker.h"
#include "image/CImageEditTask.h"
#include "image/CImageView.h"
#include "image/CLayer.h"
#include "image/CLayerLocker.h"
#include "image/PicParams.h"
#include "image/SeparationProcs.h"
#include "toolbox/base/MacErrors.h"
#include "toolbox/base/PixelComponents.h"
#include "toolbox/quickdraw/PixelAccess.h"
#include "toolbox/storage/MacMemory.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace {

const RGBColor kBlack = { 0, 0, 0 };
const RGBColor kWhite = { 0xFFFF, 0xFFFF, 0xFFFF };

// Transfer modes a layer is drawn with.
enum : short { kModeCopy = 0, kModeMask = 0x7F, kBlackOnWhiteFirst = 0x80 };

const short kSeparationTableBase = 196;
const short kLumaTable = 40;
const short kInvertNamesList = 150;

bool IsSeparationType(short type)
{
    // Both ends count: types 4 to 11 are separations.
    return type >= kFirstSeparationLayer && type <= kLastSeparationLayer;
}

short Width(const Rect& r)
{
    return short(r.right - r.left);
}

short Height(const Rect& r)
{
    return short(r.bottom - r.top);
}

void SetBlackOnWhite()
{
    RGBForeColor(&kBlack);
    RGBBackColor(&kWhite);
}

ColorSearchUPP SeparationProc(short type)
{
    // The table holds the addresses of the procedure variables, not their values, so a variable
    // set after the first call is still seen. The type is not checked here: type 4 picks the first
    // entry and type 11 the eighth.
    static const ColorSearchUPP* const procs[]
        = { &gRedSeparationProc, &gGreenSeparationProc, &gBlueSeparationProc, &gCyanSeparationProc,
              &gMagentaSeparationProc, &gYellowSeparationProc, &gBlackSeparationProc, &gLumaSeparationProc };
    return *procs[type - kFirstSeparationLayer];
}

// A separation table for when its resource is missing: the channel's full colour at index 0 running to black
// at index 255, the order in which the separation procedures pick their indices.
CTabHandle MakeSeparationTable(short type)
{
    static const RGBColor fullColours[] = { { 0xFFFF, 0, 0 }, { 0, 0xFFFF, 0 }, { 0, 0, 0xFFFF }, { 0, 0xFFFF, 0xFFFF },
        { 0xFFFF, 0, 0xFFFF }, { 0xFFFF, 0xFFFF, 0 }, { 0xFFFF, 0xFFFF, 0xFFFF } };
    const RGBColor& full = fullColours[type - kFirstSeparationLayer];
    // ColorTable already contains one ColorSpec, so 255 more make room for 256 entries. ctSize
    // holds the last index, not the count.
    auto table = reinterpret_cast<CTabHandle>(NewHandleClear(Size(sizeof(ColorTable) + 255 * sizeof(ColorSpec))));
    FailIfNull(table);
    (**table).ctSeed = GetCTSeed();
    (**table).ctSize = 255;
    for (short n = 0; n < 256; ++n) {
        ColorSpec& spec = (**table).ctTable[n];
        spec.value = n;
        // 0xFFFF / 255 is exactly 257, so a full component gives 65535 at index 0, 65278 at index
        // 1 and 0 at index 255.
        spec.rgb = { UInt16(full.red / 255 * (255 - n)), UInt16(full.green / 255 * (255 - n)),
            UInt16(full.blue / 255 * (255 - n)) };
    }
    return table;
}

// The 8-bit table a separation layer draws through: resource 196 + type, the grey table for luminance.
CTabHandle GetSeparationTable(short type)
{
    // Type 4 gives resource 200 and type 10 gives 206; type 11 leaves the run and takes 40.
    short id = type == kLastSeparationLayer ? kLumaTable : short(type + kSeparationTableBase);
    CTabHandle table = GetCTable(id);
    return table ? table : MakeSeparationTable(type);
}

// The 8-bit image a separation layer draws its channel into, made the current port while it exists.
class SeparationTarget {
public:
    SeparationTarget(short type, const Rect* source)
    {
        CTabHandle table = GetSeparationTable(type);
        // The table is disposed whether or not the image could be made, so the object never owns
        // it.
        try {
            image.reset(new CGWorld(source, 8, table, 0));
        } catch (...) {
            DisposeCTable(table);
            throw;
        }
        DisposeCTable(table);
        FailIfNull(image.get());
        GetGWorld(&savedPort, &savedDevice);
        image->Lock();
        CGrafPtr port;
        GDHandle device;
        // The port and device returned here are dropped; the ones to restore were saved by
        // GetGWorld just above.
        image->SetPortToGW(&port, &device);
        proc = SeparationProc(type);
        image->InstallSearchProc(proc);
    }
    ~SeparationTarget()
    {
        // Null once CopyOut has run, so the procedure is not removed twice. When drawing throws
        // before CopyOut, it is removed here.
        if (proc)
            image->RemoveSearchProc(proc);
        SetGWorld(savedPort, savedDevice);
        image->Unlock();
    }
    SeparationTarget(const SeparationTarget&) = delete;
    SeparationTarget& operator=(const SeparationTarget&) = delete;

    // The channel image drawn into the restored port.
    void CopyOut(const Rect* source, const Rect* destination, short mode)
    {
        image->RemoveSearchProc(proc);
        proc = nullptr;
        // The port has to be back before the colours are set, because RGBForeColor and
        // RGBBackColor act on the current port. Black on white keeps the copy from tinting the
        // channel.
        SetGWorld(savedPort, savedDevice);
        SetBlackOnWhite();
        image->CopyToCurrent(source, destination, mode, nullptr);
    }

private:
    std::unique_ptr<CGWorld> image;
    CGrafPtr savedPort = nullptr;
    GDHandle savedDevice = nullptr;
    ColorSearchUPP proc = nullptr;
};

// Finishes a drawing pass that is open when the scope ends.
class PassScope {
public:
    // Opens nothing itself: build one only after a PrepareToDraw call has returned true, or
    // FinishDrawing will have no matching open. The cast is needed because FinishDrawing is not
    // const.
    explicit PassScope(const CLayer* layer)
        : itsLayer(const_cast<CLayer*>(layer))
    {
    }
    ~PassScope() { itsLayer->FinishDrawing(); }
    PassScope(const PassScope&) = delete;
    PassScope& operator=(const PassScope&) = delete;

private:
    CLayer* itsLayer;
};

// A 15-bit colour bucket: five bits of each component.
UInt16 BucketOf(const RGBColor& c)
{
    return UInt16(toolbox::DirectPixelOf(16, c));
}

RGBColor ColourOfBucket(UInt16 bucket)
{
    return { toolbox::Expand5(toolbox::Red16(bucket)), toolbox::Expand5(toolbox::Green16(bucket)),
        toolbox::Expand5(toolbox::Blue16(bucket)) };
}

// The bucket of a direct pixel: the top five bits of each component.
UInt16 BucketOfDirect(int depth, UInt32 pixel)
{
    // The mask drops the bit that belongs to no component, so the result can index the 0x8000
    // buckets.
    if (depth == 16)
        return UInt16(pixel & toolbox::ComponentsMask(16));
    return toolbox::Pixel32To16(pixel);
}

// How many pixels of the map fall in each 15-bit colour bucket, rows read as they lie in memory.
std::vector<long> CountBuckets(const toolbox::PixelAccess& pixels)
{
    const Rect& bounds = pixels.Bounds();
    const int width = bounds.right - bounds.left;
    std::vector<long> buckets(0x8000, 0);
    if (pixels.IsDirect()) {
        for (int y = bounds.top; y < bounds.bottom; ++y) {
            const UInt8* row = pixels.RowAddress(y);
            if (pixels.Depth() == 32) {
                // x counts from the start of the row, not from bounds.left, because RowAddress is
                // given only y.
                for (int x = 0; x < width; ++x)
                    ++buckets[BucketOfDirect(32, reinterpret_cast<const UInt32*>(row)[x])];
            } else {
                for (int x = 0; x < width; ++x)
                    ++buckets[BucketOfDirect(16, reinterpret_cast<const UInt16*>(row)[x])];
            }
        }
        return buckets;
    }
    // Indexed maps count their indices first, then each index adds to its colour's bucket.
    std::vector<long> indices(size_t(pixels.PixelMask()) + 1, 0);
    std::vector<UInt32> values(static_cast<size_t>(width));
    for (int y = bounds.top; y < bounds.bottom; ++y) {
        pixels.ReadSpan(bounds.left, y, width, values.data());
        for (UInt32 value : values)
            ++indices[value];
    }
    // An 8-bit map needs at most 256 colour lookups this way, however many pixels it has. Indices
    // whose colours share a bucket add up there.
    for (size_t index = 0; index < indices.size(); ++index) {
        if (indices[index])
            buckets[BucketOf(pixels.ColorOf(UInt32(index)))] += indices[index];
    }
    return buckets;
}

// The most frequent colours of the image, black and white left out, most frequent first and equal counts in
// bucket order (the popular method). The pixel map is read as it is, whatever its depth.
std::vector<RGBColor> PickPopularColours(const CGWorld* image, size_t wanted)
{
    toolbox::PixelAccess pixels(image->GetPortBits());
    if (!pixels.IsValid())
        Failure(paramErr, 0);
    std::vector<long> buckets = CountBuckets(pixels);
    std::vector<std::pair<UInt16, long>> ranked;
    // Bucket 0 is black and 0x7FFF is white, so the loop stops short of both ends.
    // GetOptimumCTable puts those two colours into its table itself.
    for (UInt16 bucket = 1; bucket < 0x7FFF; ++bucket) {
        if (buckets[bucket])
            ranked.emplace_back(bucket, buckets[bucket]);
    }
    // An image with few colours can yield fewer than wanted, so callers must check the size of the
    // result. Only the part that is kept gets sorted.
    const size_t kept = std::min(wanted, ranked.size());
    std::partial_sort(ranked.begin(), ranked.begin() + long(kept), ranked.end(), [](const auto& a, const auto& b) {
        return a.second > b.second || (a.second == b.second && a.first < b.first);
    });
    std::vector<RGBColor> colours;
    for (size_t n = 0; n < kept; ++n)
        colours.push_back(ColourOfBucket(ranked[n].first));
    return colours;
}

// Re-locks a layer at the end of a scope when it was locked at the start; the scope unlocks it.
class RelockScope {
public:
    explicit RelockScope(CLayer* layer)
        : itsLayer(layer)
        , wasLocked(layer->IsLocked())
    {
        // Lets the enclosing method change a locked layer; the destructor locks it again even when
        // that method throws.
        if (wasLocked)
            itsLayer->Unlock();
    }
    ~RelockScope()
    {
        if (wasLocked)
            itsLayer->Lock();
    }
    RelockScope(const RelockScope&) = delete;
    RelockScope& operator=(const RelockScope&) = delete;

private:
    CLayer* itsLayer;
    Boolean wasLocked;
};

} // namespace

// QuickDraw's copy tints black source pixels with the fore colour and white ones with the back
// colour. A marker layer therefore shows its black pixels in the marker colour, while black on
// white leaves the other types as they are.
void CLayer::GetCopyBitsColours(RGBColor* fore, RGBColor* back) const
{
    *fore = layerType == kMarkerLayer ? markerColour : kBlack;
    *back = kWhite;
}

void CLayer::SetCopyBitsColoursToPort() const
{
    RGBColor fore, back;
    GetCopyBitsColours(&fore, &back);
    RGBForeColor(&fore);
    RGBBackColor(&back);
}

void CLayer::CopyFrom(const CLayer* source)
{
    // The lock is tested before the source, so a locked layer fails even when there would be
    // nothing to copy.
    if (IsLocked())
        Failure(kErrLayerLocked, 0);
    if (!source || source == this)
        return;
    Rect to, from;
    GetLayerBounds(&to);
    source->GetLayerBounds(&from);
    CLayerLocker reading(source, false);
    CLayerLocker writing(this, true);
    // The whole source is fitted to this layer's whole bounds, so layers of different sizes scale.
    // Mode 0 is a plain copy: opacity, transparency and marker colour play no part, unlike in
    // RenderFrom.
    itsImage->CopyIn(source->itsImage, &from, &to, 0, nullptr);
    auto* deep = dynamic_cast<CDeepGrayGWorld*>(itsImage);
    auto* sourceDeep = dynamic_cast<const CDeepGrayGWorld*>(source->itsImage);
    // Between two deep grey images the pixel copy is not enough: the source's lookup table comes
    // across too, ahead of the DeepBufferToGWorld call.
    if (deep && sourceDeep) {
        deep->CopyDeepLUT(sourceDeep);
        deep->DeepBufferToGWorld();
    }
}

void CLayer::CopyTo(CLayer* target)
{
    // Goes through the target's own CopyFrom, so the target's lock is the one that counts.
    if (target)
        target->CopyFrom(this);
}

void CLayer::RenderTo(CLayer* target)
{
    if (target)
        target->RenderFrom(this);
}

void CLayer::ClearLayer()
{
    if (IsLocked())
        Failure(kErrLayerLocked, 0);
    if (!itsImage)
        return;
    CGWLocker locker(itsImage, false);
    itsImage->Clear();
}

void CLayer::CropToRect(Rect* area)
{
    if (!area || area->right <= area->left || area->bottom <= area->top)
        Failure(paramErr, 0);
    // The lock comes back on every way out, a failed copy included.
    RelockScope relock(this);
    CGWorld* copy = nullptr;
    {
        // The inner scope ends the pass before the image is deleted below, because the pass was
        // opened on the old image. If cloning fails, the layer still has its old image.
        CLayerLocker locker(this, true);
        copy = itsImage->Clone(area);
        FailIfNull(copy);
    }
    delete itsImage;
    itsImage = copy;
}

void CLayer::CropLayer(CropParam crop, Rect* frame)
{
    GetDeferredImage();
    FailIfNull(itsImage);
    switch (crop) {
    // The second argument of SetSize decides between stretching the picture to the new frame
    // (true) and changing only the frame around it (false).
    case kCropScale:
        itsImage->SetSize(frame, true);
        break;
    case kCropCentre:
        itsImage->SetSize(frame, false);
        break;
    case kCropFit: {
        // SetSize changes the image in place, so the old picture is set aside first. The resized
        // image is then cleared, and the copy is drawn back into the fitted rectangle; what lies
        // outside that rectangle stays cleared.
        std::unique_ptr<CGWorld> whole(itsImage->Clone(nullptr));
        FailIfNull(whole.get());
        itsImage->SetSize(frame, false);
        CGWLocker target(itsImage, false);
        CGWLocker source(whole.get(), false);
        itsImage->Clear();
        Rect from, to = *frame;
        whole->GetSize(&from);
        // BetterScale2Rects gets a copy to work on, so from still covers the whole old image for
        // the CopyIn below.
        Rect shape = from;
        BetterScale2Rects(&shape, &to);
        itsImage->CopyIn(whole.get(), &from, &to, 0, nullptr);
        break;
    }
    default:
        break;
    }
}

void CLayer::SetImageSize(short width, short height, short keepScale)
{
    // A Rect lists top, left, bottom, right, hence height before width.
    Rect frame = { 0, 0, height, width };
    Rect current;
    GetLayerBounds(&current);
    if (frame.right == current.right && frame.bottom == current.bottom && current.left == 0 && current.top == 0)
        return;
    RelockScope relock(this);
    GetDeferredImage();
    QX_ASSERT(itsImage);
    // The sense flips here: a nonzero keepScale passes false, so the picture keeps its scale
    // instead of stretching.
    itsImage->SetSize(&frame, keepScale == 0);
}

void CLayer::UpdateThumbnail()
{
    Rect area = { 0, 0, 32, 32 };
    MakeThumbnail(&area);
    // Cleared only after MakeThumbnail returns, so a failure leaves the thumbnail stale and the
    // next GetThumbnail tries again.
    thumbnailStale = false;
}

// The layer keeps ownership of the picture, and MakeThumbnail kills it when a new one is made, so
// callers should not hold on to the handle.
PicHandle CLayer::GetThumbnail()
{
    if (itsThumbnail && !thumbnailStale)
        return itsThumbnail;
    // Noted beforehand because making the thumbnail opens a drawing pass, which can read a
    // deferred image. The broadcast then tells listeners that the image is now in memory.
    bool hadImage = itsImage != nullptr;
    UpdateThumbnail();
    if (!hadImage)
        BroadcastChange(kLayerImageLoaded, this);
    return itsThumbnail;
}

void CLayer::Render(Rect* source, Rect* destination)
{
    CDrawingEnvironment environment;
    SetCopyBitsColoursToPort();
    bool dither = true;
    if (!renderingThumbnail) {
        // True when either side gets smaller: 100 by 50 drawn into 100 by 40 counts as shrunk.
        bool shrunk = Width(*source) > Width(*destination)
            || (Width(*source) <= Width(*destination) && Height(*source) > Height(*destination));
        GrafPtr port = nullptr;
        GetPort(&port);
        QX_ASSERT(port);
        PixMapHandle pp = GetPortPixMap(port);
        QX_ASSERT(pp);
        // A 32-bit layer on an 8-bit port dithers even at full size. Marker layers do not dither
        // here.
        dither = layerType != kMarkerLayer && (shrunk || (**pp).pixelSize < depth);
    }
    RGBColor blendWeight;
    // Set on the port that is current now, before a separation target takes its place, so the
    // final blend in CopyOut finds the weight in the restored port.
    if (GetOpacityWeight(&blendWeight))
        OpColor(&blendWeight);
    short mode = transferMode;
    Rect target = *destination;
    std::unique_ptr<SeparationTarget> separation;
    // A separation is drawn in two steps. The image first goes unscaled, as a plain copy without
    // dither, into the 8-bit channel image, where the search procedure picks the indices. CopyOut
    // then does the scaling and applies the layer's transfer mode.
    if (IsSeparationType(layerType)) {
        separation = std::make_unique<SeparationTarget>(layerType, source);
        mode = kModeCopy;
        target = *source;
        dither = false;
    }
    if (PrepareToDrawFromImage()) {
        // Its scope is the if block, so the layer's pass is closed before CopyOut draws.
        PassScope pass(this);
        itsImage->CopyToCurrent(source, &target, short(mode + (dither ? kDitherCopyBit : 0)), nullptr);
    }
    if (separation)
        separation->CopyOut(source, destination, transferMode);
}

Boolean CLayer::RendersAsCopy() const
{
    // Separations need the extra channel image that Render makes, so CLayerCompositor turns down a
    // stack containing one.
    return !IsSeparationType(layerType) && layerType != kVideoLayer;
}

Boolean CLayer::GetOpacityWeight(RGBColor* weight) const
{
    // On false, weight is left untouched and the caller has to supply its own. Marker layers get
    // no weight, whatever their opacity.
    if (layerType == kMarkerLayer || opacity > 99)
        return false;
    // 50 percent gives 32767 and 99 percent gives 64879. The product is taken as long because it
    // does not fit in 16 bits.
    UInt16 component = UInt16(long(opacity) * 65535 / 100);
    *weight = { component, component, component };
    return true;
}

void CLayer::RenderFrom(const CLayer* source)
{
    if (IsLocked())
        Failure(kErrLayerLocked, 0);
    if (!source || source == this)
        return;
    CLayerLocker reading(source, false);
    // Render draws into the current port, so this pass is opened last, to make this layer's image
    // the target.
    CLayerLocker writing(this, true);
    auto* mutableSource = const_cast<CLayer*>(source);
    // CopyFrom opens its own passes inside these two, so passes on a layer must be able to nest.
    if (IsDeepGreyscaleLayer() && mutableSource->IsDeepGreyscaleLayer()) {
        CopyFrom(source);
        return;
    }
    Rect from, to;
    source->GetLayerBounds(&from);
    GetLayerBounds(&to);
    // Unlike CopyFrom, this draws the source as it looks: with its marker colour, opacity,
    // transfer mode or colour channel.
    mutableSource->Render(&from, &to);
}

short CLayer::CopyToPixMap(PixMapHandle map, Rect* source, Rect* destination, short mode, RgnHandle mask)
{
    if (!map)
        return paramErr;
    if (!PrepareToDrawFromImage())
        return noErr;
    PassScope pass(this);
    try {
        // Bit 0x80 is this method's own flag and is masked off before the copy. Mode 164, for
        // example, sets black on white and then copies with mode 36.
        if (mode & kBlackOnWhiteFirst)
            SetBlackOnWhite();
        // A PixMap may be passed as a BitMap because QuickDraw tells them apart by the high bits
        // of rowBytes, which lie at the same offset in both.
        itsImage->CopyOut(reinterpret_cast<const BitMap*>(*map), source, destination, short(mode & kModeMask), mask);
    } catch (...) {
        return kErrPixMapCopy;
    }
    return noErr;
}

short CLayer::CopyFromPixMap(PixMapHandle map, Rect* source, Rect* destination, short mode, RgnHandle mask)
{
    // A locked layer raises a failure outside the try below, so callers have to expect an
    // exception as well as a result code.
    if (IsLocked())
        Failure(kErrLayerLocked, 0);
    if (!map)
        return paramErr;
    if (!PrepareToDrawToImage())
        return noErr;
    PassScope pass(this);
    try {
        itsImage->CopyIn(reinterpret_cast<const BitMap*>(*map), source, destination, mode, mask);
    } catch (...) {
        return kErrPixMapCopy;
    }
    return noErr;
}

void CLayer::MakePicture(PicHandle* picture)
{
    *picture = nullptr;
    // The result was set to null first, so the caller finds null whenever no picture is made. The
    // layer keeps no reference to a picture it returns.
    if (!PrepareToDrawFromImage())
        return;
    PassScope pass(this);
    if (itsImage) {
        // Keeps colours left in the image's port from tinting the recorded picture.
        itsImage->SetPortColours(&kBlack, &kWhite);
        *picture = itsImage->MakePicture(nullptr);
    }
}

void CLayer::InstallPicture(
    PicHandle picture, Rect*, short newDepth, CTabHandle colours, Boolean replace, Boolean toFrame)
{
    if (!picture)
        return;
    // With replace, the picture decides size and depth, and newDepth, colours and toFrame are
    // ignored. Otherwise the present image stays, changes depth if needed, and has the picture
    // drawn into it.
    if (replace) {
        // The old image goes only once the picture has become the new one.
        std::unique_ptr<CGWorld> old(itsImage);
        const short oldDepth = depth;
        const UInt32 oldTypeCode = imageTypeCode;
        // Nulled so that whatever itsImage holds in the catch block is a half-made new image,
        // which can be deleted without touching the old one.
        itsImage = nullptr;
        try {
            MakeGWorld(picture);
        } catch (...) {
            delete itsImage;
            itsImage = old.release();
            // MakeGWorld may have changed the depth and type code before it threw, so both go back
            // together with the old image.
            depth = oldDepth;
            imageTypeCode = oldTypeCode;
            throw;
        }
        depth = itsImage->GetDepth();
        // An empty writing pass: it draws nothing, but takes the new image through the same open
        // and close as any other change of pixels.
        if (PrepareToDrawToImage())
            FinishDrawing();
        return;
    }
    CTabHandle pictureColours = nullptr;
    // Depth 0 means take both depth and colours from the picture, which overrides the caller's
    // table. Only pictureColours belongs to this method and is disposed on both ways out; a table
    // passed in stays the caller's.
    if (newDepth == 0) {
        Rect frame;
        GetPicParams(picture, &frame, &newDepth, &pictureColours);
        colours = pictureColours;
    }
    try {
        // The image changes its depth while no pass holds its pixels locked.
        GetDeferredImage();
        if (itsImage && depth != newDepth) {
            itsImage->SetDepth(newDepth, colours, false);
            depth = newDepth;
        }
        CLayerLocker writing(this, true);
        Rect where;
        // With toFrame the picture is scaled over the existing pixels, which are not cleared
        // first. Without it the image is cleared and the picture lands at its own picFrame.
        if (toFrame) {
            GetLayerBounds(&where);
        } else {
            itsImage->Clear();
            where = (**picture).picFrame;
        }
        itsImage->CopyPicture(picture, &where);
    } catch (...) {
        if (pictureColours)
            DisposeCTable(pictureColours);
        throw;
    }
    if (pictureColours)
        DisposeCTable(pictureColours);
}

void CLayer::MakeThumbnail(Rect* area)
{
    CDrawingEnvironment environment;
    // Reads a deferred image if needed. It is opened before the sketch's locker so that the
    // sketch, not this layer, is the port Render draws into.
    CLayerLocker reading(this, false);
    if (!itsImage)
        return;
    if (itsThumbnail) {
        KillPicture(itsThumbnail);
        // Nulled at once, since anything below can throw and the layer must not keep a handle to a
        // killed picture.
        itsThumbnail = nullptr;
    }
    std::unique_ptr<CGWorld> sketch(new CGWorld(area, layerType == kMarkerLayer ? 8 : 16, nullptr, 0));
    FailIfNull(sketch.get());
    Rect size, fitted = *area;
    itsImage->GetSize(&size);
    Rect shape = size;
    BetterScale2Rects(&shape, &fitted);
    {
        CGWLocker locker(sketch.get(), true);
        sketch->Clear();
        SetCopyBitsColoursToPort();
        // Makes Render dither without looking at the port's depth. It has to be reset on a throw
        // too, or later drawing on screen would dither as if for a thumbnail.
        renderingThumbnail = true;
        try {
            Render(&size, &fitted);
        } catch (...) {
            renderingThumbnail = false;
            throw;
        }
        renderingThumbnail = false;
    }
    // Only this picture outlives the call; the sketch is freed on return.
    itsThumbnail = sketch->MakePicture(nullptr);
}

CTabHandle CLayer::GetLayerColourTable() const
{
    CTabHandle table = itsImage ? itsImage->GetColours() : nullptr;
    if (!table)
        return nullptr;
    Handle copy = reinterpret_cast<Handle>(table);
    // HandToHand swaps the handle for a duplicate, so the changes below do not reach the image's
    // own table. The caller owns the result and must dispose of it.
    if (HandToHand(&copy) != noErr)
        Failure(memFullErr, 0);
    auto colours = reinterpret_cast<CTabHandle>(copy);
    // ctSize is the last index, so 1 means two entries: white at index 0 and the marker colour at
    // 1. The new seed stops QuickDraw from taking the altered table for the original.
    if (layerType == kMarkerLayer && (**colours).ctSize >= 1) {
        (**colours).ctSeed = 1;
        (**colours).ctTable[0].rgb = kWhite;
        (**colours).ctTable[1].rgb = markerColour;
    }
    return colours;
}

CTabHandle CLayer::GetOptimumCTable(short bits)
{
    // An image no deeper than the requested depth needs no reduced table. The pass is tried last,
    // so none is left open when an earlier test fails.
    if (bits >= 9 || bits < 1 || depth <= bits || !PrepareToDrawFromImage())
        return nullptr;
    PassScope pass(this);
    try {
        if (!itsImage)
            return nullptr;
        const short entries = short(1 << bits);
        // Two entries are reserved for white and black: 8 bits give 256 entries and 254 picked
        // colours, 1 bit gives 2 entries and none picked.
        std::vector<RGBColor> picked = PickPopularColours(itsImage, size_t(entries - 2));
        auto table = reinterpret_cast<CTabHandle>(
            NewHandleClear(Size(sizeof(ColorTable) + (entries - 1) * sizeof(ColorSpec))));
        if (!table)
            return nullptr;
        (**table).ctSeed = GetCTSeed();
        (**table).ctFlags = SInt16(0x8000);
        (**table).ctSize = SInt16(entries - 1);
        // Picked colours fill the places from 1 to entries - 2, and places without a colour stay
        // black. The 0x8000 flag marks a device table, where position gives the index, so both end
        // entries can carry value 0.
        for (short n = 0; n < entries; ++n) {
            ColorSpec& spec = (**table).ctTable[n];
            spec.value = n;
            spec.rgb = kBlack;
            if (n > 0 && n < entries - 1 && size_t(n - 1) < picked.size())
                spec.rgb = picked[size_t(n - 1)];
        }
        (**table).ctTable[0] = { 0, kWhite };
        (**table).ctTable[entries - 1] = { 0, kBlack };
        return table;
    } catch (...) {
        // Failures in here are swallowed, so the caller has to treat null as no table made. A
        // table that is returned belongs to the caller.
        return nullptr;
    }
}

void CLayer::DoInvert(Boolean byIntensity)
{
    if (IsLocked())
        Failure(kErrLayerLocked, 0);
    // 4- and 8-bit images invert their colour table instead of their pixels.
    bool tableOnly = byIntensity && imageTypeCode >= 3 && imageTypeCode <= 6;
    CImageEditTask* task = new (std::nothrow) CImageEditTask(kInvertNamesList, short(tableOnly ? 2 : 1), this);
    FailIfNull(task);
    try {
        CLayerLocker writing(this, true);
        itsImage->Invert(nullptr, tableOnly);
    } catch (...) {
        delete task;
        throw;
    }
    // Notify hands the task on to the supervisor, and it is not touched here afterwards. Without a
    // supervisor nobody would take it, so it is deleted.
    if (itsSupervisor)
        Notify(task);
    else
        delete task;
    if (itsPanorama)
        itsPanorama->RedrawVisiblePortion();
}
