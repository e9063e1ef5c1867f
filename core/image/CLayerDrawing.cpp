// The layer operations that move pixels between layers, ports and frames.

#include "app/FailureReporting.h"
#include "foundation/Failure.h"
#include "foundation/GraphicsUtilities.h"
#include "image/CDeepGrayGWorld.h"
#include "image/CGWLocker.h"
#include "image/CLayer.h"
#include "image/CLayerLocker.h"
#include "toolbox/MacErrors.h"

#include <memory>

namespace {

const RGBColor kBlack = { 0, 0, 0 };
const RGBColor kWhite = { 0xFFFF, 0xFFFF, 0xFFFF };

[[noreturn]] void NotAvailableYet()
{
    Failure(unimpErr, 0);
}

// Re-locks a layer at the end of a scope when it was locked at the start; the scope unlocks it.
class RelockScope {
public:
    explicit RelockScope(CLayer* layer)
        : itsLayer(layer)
        , wasLocked(layer->IsLocked())
    {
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
    if (IsLocked())
        Failure(kErrLayerLocked, 0);
    if (!source || source == this)
        return;
    Rect to, from;
    GetLayerBounds(&to);
    source->GetLayerBounds(&from);
    CLayerLocker reading(source, false);
    CLayerLocker writing(this, true);
    itsImage->CopyIn(source->itsImage, &from, &to, 0, nullptr);
    auto* deep = dynamic_cast<CDeepGrayGWorld*>(itsImage);
    auto* sourceDeep = dynamic_cast<const CDeepGrayGWorld*>(source->itsImage);
    if (deep && sourceDeep) {
        deep->CopyDeepLUT(sourceDeep);
        deep->DeepBufferToGWorld();
    }
}

void CLayer::CopyTo(CLayer* target)
{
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
        Failure(-50, 0);
    // The lock comes back on every way out, a failed copy included.
    RelockScope relock(this);
    CGWorld* copy = nullptr;
    {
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
    if (!itsImage)
        Failure(-108, 0);
    switch (crop) {
    case kCropScale:
        itsImage->SetSize(frame, true);
        break;
    case kCropCentre:
        itsImage->SetSize(frame, false);
        break;
    case kCropFit: {
        std::unique_ptr<CGWorld> whole(itsImage->Clone(nullptr));
        FailIfNull(whole.get());
        itsImage->SetSize(frame, false);
        CGWLocker target(itsImage, false);
        CGWLocker source(whole.get(), false);
        itsImage->Clear();
        Rect from, to = *frame;
        whole->GetSize(&from);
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
    Rect frame = { 0, 0, height, width };
    Rect current;
    GetLayerBounds(&current);
    if (frame.right == current.right && frame.bottom == current.bottom && current.left == 0 && current.top == 0)
        return;
    RelockScope relock(this);
    GetDeferredImage();
    QX_ASSERT(itsImage);
    itsImage->SetSize(&frame, keepScale == 0);
}

void CLayer::UpdateThumbnail()
{
    Rect area = { 0, 0, 32, 32 };
    MakeThumbnail(&area);
    thumbnailStale = false;
}

PicHandle CLayer::GetThumbnail()
{
    if (itsThumbnail && !thumbnailStale)
        return itsThumbnail;
    bool hadImage = itsImage != nullptr;
    UpdateThumbnail();
    if (!hadImage)
        BroadcastChange(kLayerImageLoaded, this);
    return itsThumbnail;
}

// Not built yet: they fail with unimpErr until the drawing code arrives.

void CLayer::Render(Rect*, Rect*)
{
    NotAvailableYet();
}

void CLayer::MakePicture(PicHandle* picture)
{
    *picture = nullptr;
    NotAvailableYet();
}

void CLayer::RenderFrom(const CLayer*)
{
    NotAvailableYet();
}

short CLayer::CopyFromPixMap(PixMapHandle, Rect*, Rect*, short, RgnHandle)
{
    NotAvailableYet();
}

short CLayer::CopyToPixMap(PixMapHandle, Rect*, Rect*, short, RgnHandle)
{
    NotAvailableYet();
}

void CLayer::MakeThumbnail(Rect*)
{
    NotAvailableYet();
}

void CLayer::InstallPicture(PicHandle, Rect*, short, CTabHandle, Boolean, Boolean)
{
    NotAvailableYet();
}

CTabHandle CLayer::GetLayerColourTable() const
{
    NotAvailableYet();
}

CTabHandle CLayer::GetOptimumCTable(short)
{
    NotAvailableYet();
}

void CLayer::DoInvert(Boolean)
{
    NotAvailableYet();
}
