/*
 * Shows live camera frames in a document layer and takes them only while they can be seen. Changes
 * of layer, active document and live switch lead to FollowVisibility, which subscribes to the
 * hub's broadcaster or unsubscribes; the frames come back through ProviderChanged to DrawPreview.
 * That fits the layer's pixel type and colour table to the frame, works out the part to show,
 * copies it and redraws. The layer stays locked by a flag that drawing and resizing lift for
 * themselves. Two remembered table seeds link one frame to the next and tell a user's table from a
 * frame's.
 */
#include "CGrabberPreviewLayer.h"

#include "CCaptureHub.h"
#include "CPreviewBroadcaster.h"
#include "CTestCard.h"
#include "app/CDoranthApp.h"
#include "documents/CBenchMainDocument.h"
#include "documents/CLayerPanorama.h"
#include "foundation/CRegion.h"
#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "foundation/ScopeGuard.h"
#include "image/CDeepGrayGWorld.h"
#include "image/CGWorld.h"
#include "image/CLayerLocker.h"
#include "image/CLayerManager.h"
#include "plugin-host/CFrameGrabber.h"
#include "plugin-host/CPlugLoader.h"
#include "toolbox/quickdraw/Pictures.h"
#include "toolbox/storage/Resources.h"
#include "views/CApplication.h"

namespace {

enum : short { kCaptureTexts = 1, kLiveLayerName = 4, kLiveThumbnail = 180 };
// The standard colour and grey tables' seeds.
enum : long { kStandardColourSeed = 8, kStandardGreySeed = 40 };
// Grabber controls: non-zero applies every frame's colour table; non-zero copies deep frames' LUT.
enum : long { kAlwaysApplyTable = 0x20000, kCopyDeepLUT = 0x20001 };
enum : unsigned long { kGreyType = 5, kIndexedType = 6, kDirect16Type = 7, kDirect32Type = 8 };
enum : long { kPixelInspectorFollow = 'VMpp' };

bool StandardSeed(long seed)
{
    return seed == kStandardColourSeed || seed == kStandardGreySeed;
}

long TableSeed(CTabHandle table)
{
    return table ? (**table).ctSeed : -1;
}

// None once the module has begun to go.
CPreviewBroadcaster* Broadcaster()
{
    return gCaptureHub ? gCaptureHub->GetPreviewBroadcaster() : nullptr;
}

} // namespace

CGrabberPreviewLayer::CGrabberPreviewLayer(CLayerManager* manager, short depth)
    : CLayer(manager, kVideoLayer, depth)
{
    CommonInit();
}

CGrabberPreviewLayer::~CGrabberPreviewLayer()
{
    if (CLayerManager* manager = GetManager())
        CancelDependency(manager);
    // The subscription ends before the test card is deleted, since a late kPreviewNoFrame would
    // still draw with it.
    if (subscribed)
        Unsubscribe();
    delete testCard;
}

void CGrabberPreviewLayer::CommonInit()
{
    layerType = kVideoLayer;
    if (gCaptureHub) {
        CPlugLoader own(gCaptureHub);
        Str255 name = { 0 };
        GetIndString(name, short(gRB + kCaptureTexts), kLiveLayerName);
        if (name[0])
            SetLayerName(name);
    }
    testCard = new CTestCard;
    subscribed = false;
    lastRequestedRect = Rect {};
    imageWritten = true;
    ClearLayer();
    Lock();
    if (CLayerManager* manager = GetManager())
        DependUpon(manager);
    if (gApplication)
        DependUpon(gApplication);
    if (gCaptureHub)
        DependUpon(gCaptureHub);
    UpdateThumbnail();
    lastFrameTableSeed = -1;
    lastLayerTableSeed = -1;
}

void CGrabberPreviewLayer::Subscribe()
{
    if (CPreviewBroadcaster* broadcaster = Broadcaster()) {
        broadcaster->SubscribePreview(this);
        subscribed = broadcaster->IsRunning();
    }
}

void CGrabberPreviewLayer::Unsubscribe()
{
    if (CPreviewBroadcaster* broadcaster = Broadcaster())
        broadcaster->UnsubscribePreview(this);
    subscribed = false;
}

void CGrabberPreviewLayer::StartLive()
{
    CLayerManager* manager = GetManager();
    if (!manager)
        return;
    // Only another layer is remembered, so a second StartLive while this layer is current doesn't
    // lose the layer to return to.
    if (CLayer* current = manager->GetTopLayer(); current && current != this)
        layerBeforeLive = current->GetLayerID();
    liveOn = true;
    manager->SelectLayerAndRefresh(this);
    FollowVisibility(InActiveWindow());
}

void CGrabberPreviewLayer::StopLive()
{
    // Cleared first, so that a notification set off by the reselection below can't subscribe
    // again.
    liveOn = false;
    FollowVisibility(false);
    CLayerManager* manager = GetManager();
    // Looked up by ID because the layer may have been deleted while live video ran. If the user
    // has meanwhile made another layer current, that choice stands.
    CLayer* before = manager ? manager->FindLayer(layerBeforeLive) : nullptr;
    if (before && before != this && manager->GetTopLayer() == this)
        manager->SelectLayerAndRefresh(before);
}

bool CGrabberPreviewLayer::InActiveWindow() const
{
    return documentActive || (itsPanorama && itsPanorama->IsActive());
}

void CGrabberPreviewLayer::FollowVisibility(bool windowActive)
{
    // Live video that goes out of sight is off: only the user's switch brings it back.
    if (!LayerVisible())
        liveOn = false;
    if (liveOn && windowActive) {
        if (!subscribed)
            Subscribe();
    } else if (subscribed) {
        Unsubscribe();
    }
}

void CGrabberPreviewLayer::ProviderChanged(CCollaborator*, long reason, void* info)
{
    switch (reason) {
    case kLayerSelectedAsCurrent:
    case kLayerImageChanged:
    case kLayersRemovedAll:
        FollowVisibility(InActiveWindow());
        break;
    case CBenchMainDocument::kDocumentActivated:
    case CBenchMainDocument::kDocumentDeactivated: {
        const auto* change = static_cast<const CDoranthApp::DocumentChange*>(info);
        CLayerManager* manager = GetManager();
        if (!change || !manager || change->document != reinterpret_cast<CDocument*>(CBenchMainDocument::Of(manager)))
            break;
        documentActive = reason == CBenchMainDocument::kDocumentActivated;
        // documentActive is passed instead of InActiveWindow(), so a deactivation unsubscribes
        // even if the panorama still reports itself active.
        FollowVisibility(documentActive);
        break;
    }
    case kPreviewFrame:
        DrawPreview(static_cast<CGWorld*>(info));
        break;
    case kPreviewNoFrame:
        DrawPreview(nullptr);
        break;
    case 'GRB[':
        if (auto* deep = dynamic_cast<CDeepGrayGWorld*>(itsImage))
            deep->SetLinearLUT(-1, -1);
        break;
    default:
        break;
    }
}

void CGrabberPreviewLayer::DrawPreview(CGWorld* frame)
{
    // Unlocked for the drawing, without telling anybody: nothing a user sees changes.
    flags = UInt16(flags & ~kLayerLockedFlag);
    // Sets the lock again on each way out, including the early return for the test card and an
    // exception.
    ScopeGuard relock([this] { flags = UInt16(flags | kLayerLockedFlag); });
    if (!frame) {
        if (testCard) {
            Rect bounds;
            GetLayerBounds(&bounds);
            {
                CLayerLocker drawing(this, true);
                testCard->DrawTestCard(&bounds);
            }
            Redraw();
        }
        return;
    }
    CFrameGrabber* grabber = gCaptureHub ? gCaptureHub->GetCurrentGrabber() : nullptr;
    QX_ASSERT(grabber);
    unsigned long type = (unsigned long)frame->GetQuorvexType();
    // Grey and indexed count as one type here, so a frame of the one kind doesn't convert a layer
    // of the other: with imageTypeCode taken over, Retype sees no change of type.
    if ((type == kIndexedType && imageTypeCode == kGreyType) || (type == kGreyType && imageTypeCode == kIndexedType))
        type = imageTypeCode;
    long frameSeed = 0;
    const bool applyTable = AppliesFrameTable(*frame, type, frameSeed);
    Retype(*frame, type, applyTable, frameSeed);
    // Read after Retype, so that at the next frame a different layer seed means the table was
    // changed in between by something other than a frame.
    lastLayerTableSeed = SInt32(TableSeed(itsImage ? itsImage->GetColours() : nullptr));
    auto* deepFrame = dynamic_cast<CDeepGrayGWorld*>(frame);
    auto* deepLayer = dynamic_cast<CDeepGrayGWorld*>(itsImage);
    if (deepFrame && deepLayer && grabber->GetControlValue(kCopyDeepLUT) != 0)
        deepLayer->CopyDeepLUT(deepFrame);

    Rect bounds, part;
    GetLayerBounds(&bounds);
    grabber->GetFrameRect(&part);
    gCaptureHub->CalculateVideoRect(&part, &bounds);
    if (CPreviewBroadcaster* broadcaster = Broadcaster())
        broadcaster->SetRequestedRect(&part);
    // Pixels of the old part could stay visible around a new one of another size or place, so the
    // image is erased once when the part changes.
    if (!EqualRect(&part, &lastRequestedRect)) {
        if (itsImage)
            itsImage->Clear();
        lastRequestedRect = part;
    }
    CopyFrame(*frame, part, bounds);
    Redraw();
    BroadcastChange(kPixelInspectorFollow, this);
}

// Decides by colour table seeds. Say a layer shows frames with seed 8 and the user gives it a
// table with seed 1234. At the next frame the layer's seed differs from the remembered 8 and isn't
// a standard one, so the frame's table is refused. DrawPreview then remembers 1234, and later
// frames are refused because neither seed has changed. A frame table with a non-standard seed that
// differs from the layer's is applied.
bool CGrabberPreviewLayer::AppliesFrameTable(CGWorld& frame, unsigned long type, long& frameSeed)
{
    // Direct pixels hold their colours themselves. The seed of 0 also makes Retype pass no table.
    if (type == kDirect16Type || type == kDirect32Type) {
        frameSeed = 0;
        return false;
    }
    CTabHandle frameTable = frame.GetColours();
    // A missing frame table counts as 0 and a missing layer table as -1, so two missing tables
    // don't compare as equal.
    frameSeed = frameTable ? (**frameTable).ctSeed : 0;
    const long layerSeed = TableSeed(itsImage ? itsImage->GetColours() : nullptr);
    CFrameGrabber* grabber = gCaptureHub->GetCurrentGrabber();
    if (grabber->GetControlValue(kAlwaysApplyTable) != 0) {
        lastFrameTableSeed = 0;
        return true;
    }
    bool apply = true;
    if (frameSeed == layerSeed)
        apply = false;
    else if (layerSeed == lastLayerTableSeed && StandardSeed(frameSeed) && frameSeed == lastFrameTableSeed)
        apply = false;
    else if (layerSeed != lastLayerTableSeed && !StandardSeed(layerSeed) && StandardSeed(frameSeed))
        apply = false; // a table the user put on the layer stays
    lastFrameTableSeed = SInt32(frameSeed);
    return apply;
}

void CGrabberPreviewLayer::Retype(CGWorld& frame, unsigned long type, bool applyTable, long frameSeed)
{
    if (type == imageTypeCode) {
        if (applyTable)
            SetLayerDepthFromQuorvexType(type, frame.GetColours(), false, false);
        return;
    }
    CTabHandle table = nullptr;
    if (applyTable) {
        table = frame.GetColours();
    } else if (frameSeed != 0) {
        // The type changes but the frame's table was refused, so the layer's own table is carried
        // over. ctSize is the number of entries less one: 0 means a table with a single entry,
        // which gives way to the frame's.
        table = itsImage ? itsImage->GetColours() : nullptr;
        if (!table || (**table).ctSize == 0)
            table = frame.GetColours();
    }
    SetLayerDepthFromQuorvexType(type, table, false, false);
}

void CGrabberPreviewLayer::CopyFrame(CGWorld& frame, const Rect& part, const Rect& shown)
{
    Rect bounds = shown, frameBounds;
    frame.GetSize(&frameBounds);
    CTabHandle frameTable = frame.GetColours();
    const bool indexed = frameTable && imageTypeCode != kDirect16Type && imageTypeCode != kDirect32Type
        && dynamic_cast<CDeepGrayGWorld*>(itsImage) == nullptr;
    const long savedSeed = frameTable ? (**frameTable).ctSeed : 0;
    // QuickDraw takes equal seeds as equal tables and then copies the indexes without matching
    // colours. The frame's seed is changed just for the copy, and the guard puts it back because
    // the table belongs to the frame.
    if (indexed)
        (**frameTable).ctSeed = SInt32(GetColourInfo());
    ScopeGuard restoreSeed([&] {
        if (indexed)
            (**frameTable).ctSeed = SInt32(savedSeed);
    });
    Rect inside;
    // SectRect alone would accept a partial overlap. Only if the intersection equals part does the
    // frame cover all of it, so that no mask is needed.
    const bool whole = SectRect(&part, &frameBounds, &inside) && EqualRect(&inside, &part);
    CLayerLocker drawing(this, true);
    if (whole) {
        frame.CopyOut(itsImage, &part, &bounds, srcCopy, nullptr);
        return;
    }
    ClearLayer();
    CRegion mask(frameBounds);
    CRegion wanted(part);
    mask &= wanted;
    // The mask is built in frame coordinates, but QuickDraw applies it in those of the
    // destination: with part.left 100 and bounds.left 0 it moves 100 to the left.
    mask.Offset(short(bounds.left - part.left), short(bounds.top - part.top));
    frame.CopyOut(itsImage, &part, &bounds, srcCopy, mask);
}

void CGrabberPreviewLayer::Redraw()
{
    if (!itsPanorama)
        return;
    itsPanorama->RedrawVisiblePortion();
}

void CGrabberPreviewLayer::FinishDrawing()
{
    if (!imageWritten || drawCount != 1) {
        CLayer::FinishDrawing();
        return;
    }
    // A frame: no thumbnail, no image type and no document-wide broadcast per frame.
    drawCount = 0;
    if (itsImage)
        itsImage->Unlock();
    if (savedPort)
        SetGWorld(savedPort, savedDevice);
    if (itsImage)
        itsImage->SetStatus(cleanNotCached);
    CView::ForceNextPrepare();
}

void CGrabberPreviewLayer::MakeThumbnail(Rect* area)
{
    PicHandle picture = nullptr;
    if (gCaptureHub) {
        CPlugLoader own(gCaptureHub);
        picture = GetPicture(kLiveThumbnail);
        if (picture) {
            // Once detached, the picture no longer belongs to its resource file, so the layer owns
            // it and KillPicture can dispose of it later. HNoPurge keeps the memory manager from
            // emptying the handle.
            DetachResource(Handle(picture));
            HNoPurge(Handle(picture));
        }
    }
    if (!picture) {
        CLayer::MakeThumbnail(area);
        return;
    }
    if (itsThumbnail)
        KillPicture(itsThumbnail);
    itsThumbnail = picture;
}

// Unsubscribes for the duration, so that no frame is drawn into an image that is being resized.
// The caller's third argument is ignored: CLayer gets 1 whatever was asked.
void CGrabberPreviewLayer::SetImageSize(short width, short height, short)
{
    const bool wasSubscribed = subscribed;
    if (subscribed)
        Unsubscribe();
    flags = UInt16(flags & ~kLayerLockedFlag);
    ClearLayer();
    CLayer::SetImageSize(width, height, 1);
    flags = UInt16(flags | kLayerLockedFlag);
    if (wasSubscribed)
        Subscribe();
}

void CGrabberPreviewLayer::SetLayerDepth(short depth, CTabHandle colours, Boolean remap, Boolean dither)
{
    // Only a lock that was set is put back, so a call made while DrawPreview holds the layer
    // unlocked leaves it unlocked.
    const UInt16 locked = UInt16(flags & kLayerLockedFlag);
    flags = UInt16(flags & ~kLayerLockedFlag);
    ScopeGuard relock([this, locked] { flags = UInt16(flags | locked); });
    CLayer::SetLayerDepth(depth, colours, remap, dither);
}

void CGrabberPreviewLayer::CropToRect(Rect* area)
{
    Rect old;
    // Read before the crop, since the hub is told both the old and the new bounds.
    GetLayerBounds(&old);
    CLayer::CropToRect(area);
    if (gCaptureHub && area)
        gCaptureHub->LayerSizeChanged(CRect(old), CRect(*area));
}
